#include <vqr/cdf.h>

#include "dispatch.h"
#include "export.h"
#include "flat_kernel.h"

#if VQR_DISPATCH
// Hidden like everything not exported; Clang would mangle a static one.
VQR_RESOLVER vqr::Scalar *vqr_resolve_Qinv()
{
    return vqr::pick_scalar<vqr::qinv>();
}
extern "C" VQR_EXPORT double vqr_cdf_flat_Qinv(double Q, double a, double b) noexcept
    __attribute__((ifunc("vqr_resolve_Qinv")));
#else
extern "C" VQR_EXPORT double vqr_cdf_flat_Qinv(double Q, double a, double b) noexcept
{
    return vqr::qinv(Q, a, b);
}
#endif
