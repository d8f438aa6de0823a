// SPDX-License-Identifier: MIT
// One build of the array forms (builds.h): each kernel with a vector form
// (forms.h), over the vector helpers of the instruction set this build is
// compiled for (simd.h). The others are loops over the scalar form of their
// kind of fma, in the builds that have scalar forms (VQR_SCALAR_FORMS,
// cmake/Builds.cmake); in the rest their slots stay empty, and the choice
// falls through to the next build that runs.
#include "builds/forms.h"

namespace {
namespace vqr {

template <class F> struct ArrayForm {
    static VQR_KERNEL void run(const double *x, size_t n, double a, double b, double *out) noexcept
    {
        array_of<simd::Native, F>(x, n, a, b, out);
    }
};

template <bool lower> struct ArrayForm<Quantile<lower>> {
    static VQR_KERNEL void run(const double *p, size_t n, double a, double b, double *x) noexcept
    {
        quantile_array<simd::Native, lower>(p, n, a, b, x);
    }
};

template <bool lower> struct ArrayForm<LogQuantile<lower>> {
    static VQR_KERNEL void run(const double *l, size_t n, double a, double b, double *x) noexcept
    {
        log_quantile_array<simd::Native, lower>(l, n, a, b, x);
    }
};

} // namespace vqr
} // namespace

#define VQR_ARRAY_vector(name, kernel)                                                                       \
    extern "C" void VQR_ENTRY(name##_array)(const double *x, size_t n, double a, double b,                   \
                                            double *out) noexcept                                            \
    {                                                                                                        \
        kernels::ArrayForm<kernels::kernel>::run(x, n, a, b, out);                                           \
    }
#define VQR_SLOT_vector(name, kernel) VQR_ENTRY(name##_array),

#if defined(VQR_SCALAR_FORMS) && VQR_HAS_FMA_BUILD
// In scalar.cpp, beside the scalar forms.
#define VQR_ARRAY_scalar(name, kernel) extern "C" vqr_array VQR_ENTRY(name##_array);
#define VQR_SLOT_scalar(name, kernel) VQR_ENTRY(name##_array),
#elif defined(VQR_SCALAR_FORMS)
#define VQR_ARRAY_scalar(name, kernel) VQR_EACH_ELEMENT(name, kernel, nullptr)
#define VQR_SLOT_scalar(name, kernel) VQR_ENTRY(name##_array),
#else
#define VQR_ARRAY_scalar(name, kernel)
#define VQR_SLOT_scalar(name, kernel) nullptr,
#endif

#define VQR_ARRAY(name, command, arg, kernel, version, summary) VQR_BY_FORM(ARRAY, name, kernel)
VQR_FUNCTIONS(VQR_ARRAY)

#define VQR_SLOT(name, command, arg, kernel, version, summary) VQR_BY_FORM(SLOT, name, kernel)
extern "C" vqr_array *const VQR_TABLE(array)[vqr_function_count] = {VQR_FUNCTIONS(VQR_SLOT)};

// The functions of an interval, likewise; a vector form is given the
// build's scalar form, for helpers without the fast loop (interval_array.h).
#if defined(VQR_SCALAR_FORMS) && VQR_HAS_FMA_BUILD
#define VQR_INTERVAL_ARRAY_scalar(name, kernel) extern "C" vqr_interval_array VQR_ENTRY(name##_array);
#define VQR_OWN_SCALAR(name) VQR_ENTRY(name)
#define VQR_OWN_SCALAR_DECLARED(name) extern "C" vqr_interval VQR_ENTRY(name);
#elif defined(VQR_SCALAR_FORMS)
#define VQR_INTERVAL_ARRAY_scalar(name, kernel) VQR_EACH_INTERVAL(name, kernel, nullptr)
#define VQR_OWN_SCALAR(name) vqr_##name
#define VQR_OWN_SCALAR_DECLARED(name) extern "C" vqr_interval vqr_##name;
#else
#define VQR_INTERVAL_ARRAY_scalar(name, kernel)
#define VQR_OWN_SCALAR(name) nullptr
#define VQR_OWN_SCALAR_DECLARED(name)
#endif
#define VQR_INTERVAL_ARRAY_vector(name, kernel)                                                              \
    VQR_OWN_SCALAR_DECLARED(name)                                                                            \
    extern "C" void VQR_ENTRY(name##_array)(const double *x0, const double *x1, size_t n, double a,          \
                                            double b, double *out) noexcept                                  \
    {                                                                                                        \
        kernels::interval_array<kernels::simd::Native>(x0, x1, n, a, b, out, VQR_OWN_SCALAR(name));          \
    }
#define VQR_INTERVAL_ARRAY(name, command, kernel, version, summary) VQR_BY_FORM(INTERVAL_ARRAY, name, kernel)
VQR_INTERVALS(VQR_INTERVAL_ARRAY)

#define VQR_INTERVAL_SLOT(name, command, kernel, version, summary) VQR_BY_FORM(SLOT, name, kernel)
extern "C" vqr_interval_array *const VQR_TABLE(interval_array)[vqr_interval_count] = {
    VQR_INTERVALS(VQR_INTERVAL_SLOT)};
