// The AVX2 builds of the array functions (this file is compiled with
// -mavx2 -mfma), for the run-time choice in cdf_array.h and
// quantile_array.h.
#include "cdf_array.h"
#include "quantile_array.h"
#include "simd/avx2.h"

#if defined(__AVX2__) && defined(__FMA__)
namespace vqr {

template <bool lower> void array_avx2(const double *p, size_t n, double a, double b, double *x) noexcept
{
    quantile_array<simd::Avx2, lower>(p, n, a, b, x);
}
template void array_avx2<true>(const double *, size_t, double, double, double *) noexcept;
template void array_avx2<false>(const double *, size_t, double, double, double *) noexcept;

template <class F> void elementwise_avx2(const double *x, size_t n, double a, double b, double *out) noexcept
{
    array_of<simd::Avx2, F>(x, n, a, b, out);
}
template void elementwise_avx2<Cdf<true>>(const double *, size_t, double, double, double *) noexcept;
template void elementwise_avx2<Cdf<false>>(const double *, size_t, double, double, double *) noexcept;
template void elementwise_avx2<Pdf>(const double *, size_t, double, double, double *) noexcept;

} // namespace vqr
#endif
