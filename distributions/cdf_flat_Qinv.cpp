#include <vqr/flat.h>

#include "export.h"
#include "flat_scalar.h"

#if VQR_IFUNC
// Hidden like everything not exported; Clang would mangle a static one.
VQR_RESOLVER vqr::Scalar *vqr_resolve_Qinv(unsigned long hwcap)
{
    return vqr::choose_scalar<vqr::Quantile<false>>(hwcap);
}
extern "C" VQR_EXPORT double vqr_cdf_flat_Qinv(double Q, double a, double b) noexcept
    __attribute__((ifunc("vqr_resolve_Qinv")));
#else
extern "C" VQR_EXPORT double vqr_cdf_flat_Qinv(double Q, double a, double b) noexcept
{
    return vqr::scalar<vqr::Quantile<false>>(Q, a, b);
}
#endif
