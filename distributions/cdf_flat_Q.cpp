#include <vqr/flat.h>

#include "cdf.h"
#include "export.h"
#include "flat_scalar.h"

#if VQR_IFUNC
VQR_RESOLVER vqr::Scalar *vqr_resolve_Q(unsigned long hwcap)
{
    return vqr::choose_scalar<vqr::Cdf<false>>(hwcap);
}
extern "C" VQR_EXPORT double vqr_cdf_flat_Q(double x, double a, double b) noexcept
    __attribute__((ifunc("vqr_resolve_Q")));
#else
extern "C" VQR_EXPORT double vqr_cdf_flat_Q(double x, double a, double b) noexcept
{
    return vqr::scalar<vqr::Cdf<false>>(x, a, b);
}
#endif
