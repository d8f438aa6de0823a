/* Compiled as every C and C++ standard, with warnings as errors. */
#include <vqr/flat.h>
#include <vqr/flat.h> /* the include guard holds */

#if defined(__cplusplus) && __cplusplus >= 201103L
static_assert(noexcept(vqr_cdf_flat_Pinv(0, 0, 0)), "Pinv is noexcept");
static_assert(noexcept(vqr_cdf_flat_Qinv(0, 0, 0)), "Qinv is noexcept");
#endif

#ifdef VQR_NOEXCEPT_
#error "the header leaks its helper macro"
#endif

typedef double (*quantile)(double, double, double);

quantile header_check_functions(int upper);
quantile header_check_functions(int upper)
{
    return upper ? vqr_cdf_flat_Qinv : vqr_cdf_flat_Pinv;
}
