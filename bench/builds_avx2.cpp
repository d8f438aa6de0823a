// The library's Avx2 build of the CDFs' array loop, called directly by
// vqr-bench whatever the processor would choose (this file is compiled
// with that target's options).
#include <stddef.h>

#include "cdf_array.h"
#include "simd/avx2.h"

extern "C" void vqr_bench_P_array_avx2(const double *x, size_t n, double a, double b, double *out) noexcept
{
    vqr::array_of<vqr::simd::Avx2, vqr::Cdf<true>>(x, n, a, b, out);
}
