#include <vqr/cdf.h>

#include "dispatch.h"
#include "export.h"
#include "flat_kernel.h"

#if VQR_DISPATCH
// Hidden like everything not exported; Clang would mangle a static one.
VQR_RESOLVER vqr::Scalar *vqr_resolve_Pinv()
{
    return vqr::pick_scalar<vqr::pinv>();
}
extern "C" VQR_EXPORT double vqr_cdf_flat_Pinv(double P, double a, double b) noexcept
    __attribute__((ifunc("vqr_resolve_Pinv")));
#else
extern "C" VQR_EXPORT double vqr_cdf_flat_Pinv(double P, double a, double b) noexcept
{
    return vqr::pinv(P, a, b);
}
#endif
