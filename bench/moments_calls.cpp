// The moments' kernels called as exported functions would call them, one
// call an element, for the benchmark: compiled once per build with scalar
// forms (VQR_BENCH_BUILD, its flags given), under the library's
// floating-point contract.
#include "moments.h"

#define VQR_BENCH_PASTE(build, name) vqr_bench_##build##_##name
#define VQR_BENCH_NAMED(build, name) VQR_BENCH_PASTE(build, name)
#define VQR_BENCH_ENTRY(name) VQR_BENCH_NAMED(VQR_BENCH_BUILD, name)

extern "C" double VQR_BENCH_ENTRY(mean)(double a, double b) noexcept
{
    return vqr::moment<vqr::Mean, vqr::baseline_fma>(a, b);
}

extern "C" double VQR_BENCH_ENTRY(variance)(double a, double b) noexcept
{
    return vqr::moment<vqr::Variance, vqr::baseline_fma>(a, b);
}

extern "C" double VQR_BENCH_ENTRY(sd)(double a, double b) noexcept
{
    return vqr::moment<vqr::Sd, vqr::baseline_fma>(a, b);
}
