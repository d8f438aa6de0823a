#include <vqr/flat.h>

#include "export.h"
#include "quantile_array.h"

#if VQR_IFUNC
// Hidden like everything not exported; Clang would mangle a static one.
VQR_RESOLVER vqr::Array *vqr_resolve_Pinv_array(unsigned long hwcap)
{
    return vqr::choose_array<true>(hwcap);
}
extern "C" VQR_EXPORT void vqr_cdf_flat_Pinv_array(const double *P, size_t n, double a, double b,
                                                   double *x) noexcept
    __attribute__((ifunc("vqr_resolve_Pinv_array")));
#else
extern "C" VQR_EXPORT void vqr_cdf_flat_Pinv_array(const double *P, size_t n, double a, double b,
                                                   double *x) noexcept
{
    vqr::array<true>(P, n, a, b, x);
}
#endif
