#include <vqr/flat.h>

#include "cdf_array.h"
#include "export.h"

#if VQR_IFUNC
VQR_RESOLVER vqr::Array *vqr_resolve_P_array(unsigned long hwcap)
{
    return vqr::choose_elementwise<vqr::Cdf<true>>(hwcap);
}
extern "C" VQR_EXPORT void vqr_cdf_flat_P_array(const double *x, size_t n, double a, double b,
                                                double *out) noexcept
    __attribute__((ifunc("vqr_resolve_P_array")));
#else
extern "C" VQR_EXPORT void vqr_cdf_flat_P_array(const double *x, size_t n, double a, double b,
                                                double *out) noexcept
{
    vqr::each<vqr::Cdf<true>>(x, n, a, b, out);
}
#endif
