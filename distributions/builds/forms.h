/* SPDX-License-Identifier: MIT */
// Which array forms have a vector kernel, compiled in every build
// (array.cpp), and which are loops over the scalar form of their kind of
// fma, compiled once per kind beside it (scalar.cpp; array.cpp in the one
// build, whose scalar forms are the exported functions). Each entry of the
// function table names its form here, vector or scalar.
#ifndef VQR_DISTRIBUTIONS_FORMS_H
#define VQR_DISTRIBUTIONS_FORMS_H

#include "builds/build.h"

#define VQR_FORM_cdf_flat_Pinv vector
#define VQR_FORM_cdf_flat_Qinv vector
#define VQR_FORM_cdf_flat_P vector
#define VQR_FORM_cdf_flat_Q vector
#define VQR_FORM_pdf_flat vector
// log P and log Q in vectors where the build has the fused multiply-add
// and a helper with the logarithm's steps (kernels/log_array.h).
#if defined(__AVX512F__) || (defined(__AVX2__) && defined(__FMA__)) ||                                       \
    (defined(__aarch64__) && defined(__ARM_NEON)) || (defined(__VSX__) && defined(__LITTLE_ENDIAN__))
#define VQR_FORM_cdf_flat_logP vector
#define VQR_FORM_cdf_flat_logQ vector
#else
#define VQR_FORM_cdf_flat_logP scalar
#define VQR_FORM_cdf_flat_logQ scalar
#endif
#define VQR_FORM_logpdf_flat vector
#define VQR_FORM_cdf_flat_interval vector
#define VQR_FORM_cdf_flat_loginterval scalar
#define VQR_FORM_cdf_flat_logPinv vector
#define VQR_FORM_cdf_flat_logQinv vector

// X(NAME, KERNEL) expanded as VQR_<what>_vector or VQR_<what>_scalar.
#define VQR_BY_FORM(what, name, kernel) VQR_NAMED(VQR_##what##_, VQR_NAMED(VQR_FORM_, name, ), )(name, kernel)

namespace {
namespace vqr {

// Element by element: each element's arithmetic stays inside its own
// call's look at the flags (the compiler would hoist the bounds'
// differences out of the loop, raising what no element does). A call of
// the scalar form where it is given.
template <class F, vqr_scalar *scalar>
VQR_KERNEL void each_element(const double *x, size_t n, double a, double b, double *out) noexcept
{
    for (size_t i = 0; i < n; ++i) {
        if constexpr (scalar == nullptr) {
            double ai = a, bi = b;
            keep(ai);
            keep(bi);
            out[i] = F::template eval<baseline_fma>(x[i], ai, bi);
        } else {
            out[i] = scalar(x[i], a, b);
        }
    }
}

// The same for the functions of an interval.
template <class F, vqr_interval *scalar>
VQR_KERNEL void each_interval(const double *x0, const double *x1, size_t n, double a, double b,
                              double *out) noexcept
{
    for (size_t i = 0; i < n; ++i) {
        if constexpr (scalar == nullptr) {
            double ai = a, bi = b;
            keep(ai);
            keep(bi);
            out[i] = F::template eval<baseline_fma>(x0[i], x1[i], ai, bi);
        } else {
            out[i] = scalar(x0[i], x1[i], a, b);
        }
    }
}

} // namespace vqr
} // namespace

// A loop over the scalar form SCALAR, as vqr_B_NAME_array.
#define VQR_EACH_ELEMENT(name, kernel, scalar)                                                               \
    extern "C" void VQR_ENTRY(name##_array)(const double *x, size_t n, double a, double b,                   \
                                            double *out) noexcept                                            \
    {                                                                                                        \
        kernels::each_element<kernels::kernel, scalar>(x, n, a, b, out);                                     \
    }
#define VQR_EACH_INTERVAL(name, kernel, scalar)                                                              \
    extern "C" void VQR_ENTRY(name##_array)(const double *x0, const double *x1, size_t n, double a,          \
                                            double b, double *out) noexcept                                  \
    {                                                                                                        \
        kernels::each_interval<kernels::kernel, scalar>(x0, x1, n, a, b, out);                               \
    }

#endif
