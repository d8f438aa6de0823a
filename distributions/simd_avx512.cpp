// The AVX-512 builds of the array functions (this file is compiled with
// -mavx512f), for the run-time choice in cdf_array.h and
// quantile_array.h.
#include "cdf_array.h"
#include "quantile_array.h"
#include "simd/avx512.h"

#if defined(__AVX512F__)
namespace vqr {

template <bool lower> void array_avx512(const double *p, size_t n, double a, double b, double *x) noexcept
{
    quantile_array<simd::Avx512, lower>(p, n, a, b, x);
}
template void array_avx512<true>(const double *, size_t, double, double, double *) noexcept;
template void array_avx512<false>(const double *, size_t, double, double, double *) noexcept;

template <class F>
void elementwise_avx512(const double *x, size_t n, double a, double b, double *out) noexcept
{
    array_of<simd::Avx512, F>(x, n, a, b, out);
}
template void elementwise_avx512<Cdf<true>>(const double *, size_t, double, double, double *) noexcept;
template void elementwise_avx512<Cdf<false>>(const double *, size_t, double, double, double *) noexcept;
template void elementwise_avx512<Pdf>(const double *, size_t, double, double, double *) noexcept;

} // namespace vqr
#endif
