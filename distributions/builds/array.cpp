// SPDX-License-Identifier: MIT
// One build of the array forms (builds.h): each kernel over the vector
// helpers of the instruction set this build is compiled for (simd.h).
#include "builds/build.h"

namespace {
namespace vqr {

template <class F> struct ArrayForm {
    static VQR_KERNEL void run(const double *x, size_t n, double a, double b, double *out) noexcept
    {
        array_of<simd::Native, F>(x, n, a, b, out);
    }
};

// The log-space functions, element by element: each element's arithmetic
// stays inside its own call's look at the flags (the compiler would hoist
// the bounds' differences out of the loop, raising what no element does).
template <class F> struct ElementWise {
    static VQR_KERNEL void run(const double *x, size_t n, double a, double b, double *out) noexcept
    {
        for (size_t i = 0; i < n; ++i) {
            double ai = a, bi = b;
            keep(ai);
            keep(bi);
            out[i] = F::template eval<baseline_fma>(x[i], ai, bi);
        }
    }
};
template <bool lower> struct ArrayForm<LogCdf<lower>> : ElementWise<LogCdf<lower>> {
};
template <> struct ArrayForm<LogPdf> : ElementWise<LogPdf> {
};

template <bool lower> struct ArrayForm<Quantile<lower>> {
    static VQR_KERNEL void run(const double *p, size_t n, double a, double b, double *x) noexcept
    {
        quantile_array<simd::Native, lower>(p, n, a, b, x);
    }
};

} // namespace vqr
} // namespace

#define VQR_ARRAY(name, command, arg, kernel, version, summary)                                              \
    extern "C" void VQR_ENTRY(name##_array)(const double *x, size_t n, double a, double b,                   \
                                            double *out) noexcept                                            \
    {                                                                                                        \
        kernels::ArrayForm<kernels::kernel>::run(x, n, a, b, out);                                           \
    }
VQR_FUNCTIONS(VQR_ARRAY)

#define VQR_SLOT(name, command, arg, kernel, version, summary) VQR_ENTRY(name##_array),
extern "C" vqr_array *const VQR_TABLE(array)[vqr_function_count] = {VQR_FUNCTIONS(VQR_SLOT)};
