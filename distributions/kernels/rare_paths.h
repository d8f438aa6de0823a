/* SPDX-License-Identifier: MIT */
// The CDFs' rare paths, out of line: the exact sign of a residual, the
// rounding of a quotient that lies within a hair of a rounding boundary,
// the quotient whole, the CDFs, the density and the interval's
// probability whole where their plain path could not decide (cdf.h,
// interval.h; the three share the quotient's copy), log P and log Q whole
// for their vector lanes (log_array.h), the log of the density whole for
// its array form, and the quantiles of log-probabilities (exp.h), one by
// one and over an array whose bounds the vectors do not take
// (exp_array.h). rare_paths.cpp defines them in each build with scalar
// forms, or the one build there is, with its kind of fma: the baseline's,
// and where the processors of the family may have one the baseline lacks,
// the fma build's (the log of the density there beside the scalar forms,
// in scalar.cpp). The builds without scalar forms call those of their kind.
#ifndef VQR_DISTRIBUTIONS_RARE_PATHS_H
#define VQR_DISTRIBUTIONS_RARE_PATHS_H

#include <stddef.h>

#include "core/rounded.h"
#include "dispatch/platform.h"

#define VQR_RARE_PATHS(build)                                                                                \
    extern "C" int vqr_##build##_residual_sign(double u, double v, double s, double t, double c,             \
                                               double half) noexcept;                                        \
    extern "C" vqr::Rounded vqr_##build##_near_boundary(double u, double v, double s, double t, double low,  \
                                                        double high) noexcept;                               \
    extern "C" vqr::Rounded vqr_##build##_quotient_rounded(double u, double v, double s, double t,           \
                                                           bool finite_differences) noexcept;                \
    extern "C" vqr::Rounded vqr_##build##_cdf_rounded(double x, double a, double b, bool lower) noexcept;    \
    extern "C" vqr::Rounded vqr_##build##_pdf_rounded(double x, double a, double b) noexcept;                \
    extern "C" vqr::Rounded vqr_##build##_interval_rounded(double x0, double x1, double a,                   \
                                                           double b) noexcept;                               \
    extern "C" vqr::Rounded vqr_##build##_log_cdf_rounded(double x, double a, double b,                      \
                                                          bool lower) noexcept;                              \
    extern "C" vqr::Rounded vqr_##build##_log_quantile_rounded(double l, double a, double b,                 \
                                                               bool lower) noexcept;                         \
    extern "C" vqr::Rounded vqr_##build##_logpdf_rounded(double x, double a, double b) noexcept;             \
    extern "C" int vqr_##build##_log_quantile_each(const double *l, size_t n, double a, double b, double *x, \
                                                   bool lower) noexcept;
// Whether the library carries an fma build beside the baseline; in the
// builds with the instruction, platform.h cannot tell, and VQR_FMA_BUILD
// says so (cmake/Builds.cmake).
#if VQR_RUN_TIME_CHOICE || defined(VQR_FMA_BUILD)
#define VQR_HAS_FMA_BUILD 1
#else
#define VQR_HAS_FMA_BUILD 0
#endif

VQR_RARE_PATHS(baseline)
#if VQR_HAS_FMA_BUILD
VQR_RARE_PATHS(fma)
#endif
#undef VQR_RARE_PATHS

// The rare path NAME of the kind of fma given (a vqr::Fma): the fma
// build's for the instruction wherever there is one, the baseline's else.
#if VQR_HAS_FMA_BUILD
#define VQR_RARE(fma, name) ((fma) == Fma::instruction ? vqr_fma_##name : vqr_baseline_##name)
#else
#define VQR_RARE(fma, name) vqr_baseline_##name
#endif

#endif
