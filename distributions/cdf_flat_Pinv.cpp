#include <vqr/flat.h>

#include "export.h"
#include "flat_scalar.h"

#if VQR_IFUNC
// Hidden like everything not exported; Clang would mangle a static one.
VQR_RESOLVER vqr::Scalar *vqr_resolve_Pinv(unsigned long hwcap)
{
    return vqr::choose_scalar<vqr::Quantile<true>>(hwcap);
}
extern "C" VQR_EXPORT double vqr_cdf_flat_Pinv(double P, double a, double b) noexcept
    __attribute__((ifunc("vqr_resolve_Pinv")));
#else
extern "C" VQR_EXPORT double vqr_cdf_flat_Pinv(double P, double a, double b) noexcept
{
    return vqr::scalar<vqr::Quantile<true>>(P, a, b);
}
#endif
