#include <vqr/flat.h>

#include "export.h"
#include "quantile_array.h"

#if VQR_IFUNC
// Hidden like everything not exported; Clang would mangle a static one.
VQR_RESOLVER vqr::Array *vqr_resolve_Qinv_array(unsigned long hwcap)
{
    return vqr::choose_array<false>(hwcap);
}
extern "C" VQR_EXPORT void vqr_cdf_flat_Qinv_array(const double *Q, size_t n, double a, double b,
                                                   double *x) noexcept
    __attribute__((ifunc("vqr_resolve_Qinv_array")));
#else
extern "C" VQR_EXPORT void vqr_cdf_flat_Qinv_array(const double *Q, size_t n, double a, double b,
                                                   double *x) noexcept
{
    vqr::array<false>(Q, n, a, b, x);
}
#endif
