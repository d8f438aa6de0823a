// SPDX-License-Identifier: MIT
// The CDFs' rare paths (rare_paths.h), for the build this is compiled in.
#include "builds/build.h"

extern "C" VQR_OUT_OF_LINE int VQR_ENTRY(residual_sign)(double u, double v, double s, double t, double c,
                                                        double half) noexcept
{
    return kernels::residual_sign<kernels::baseline_fma>(u, v, s, t, c, half);
}

extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(near_boundary)(double u, double v, double s, double t,
                                                                   double low, double high) noexcept
{
    return kernels::quotient_near_boundary<kernels::baseline_fma>(u, v, s, t, low, high);
}

// The quotient (c1 - c0) / (hi - lo) rounded, which the three below share
// (cdf.h).
extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(quotient_rounded)(double u, double v, double s, double t,
                                                                      bool finite_differences) noexcept
{
    return kernels::quotient<kernels::baseline_fma>(u, v, s, t, finite_differences);
}

// P's and Q's in one (cdf.h).
extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(cdf_rounded)(double x, double a, double b,
                                                                 bool lower) noexcept
{
    return kernels::cdf_either<kernels::baseline_fma, true>(x, a, b, lower);
}

// logPinv's and logQinv's in one (exp.h).
extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(log_quantile_rounded)(double l, double a, double b,
                                                                          bool lower) noexcept
{
    return kernels::log_quantile_rounded<kernels::baseline_fma>(l, a, b, lower);
}

// Their array forms element by element, the flags' union returned
// (exp_array.h).
extern "C" VQR_OUT_OF_LINE int VQR_ENTRY(log_quantile_each)(const double *l, size_t n, double a, double b,
                                                            double *x, bool lower) noexcept
{
    return kernels::each_log_quantile<kernels::baseline_fma>(l, n, a, b, x, lower);
}

extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(pdf_rounded)(double x, double a, double b) noexcept
{
    return kernels::pdf<kernels::baseline_fma, true>(x, a, b);
}

// log P's and log Q's, for the lanes their vector loops leave
// (log_array.h); where the build has scalar forms of its own, beside them
// (scalar.cpp).
#if !VQR_HAS_FMA_BUILD
VQR_LOG_CDF_ROUNDED
#endif

// Where the scalar forms are built apart (scalar.cpp), the log of the
// density is theirs, which shares their logarithm.
#if !VQR_HAS_FMA_BUILD
extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(logpdf_rounded)(double x, double a, double b) noexcept
{
    return kernels::logpdf<kernels::baseline_fma>(x, a, b);
}
#endif

extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(interval_rounded)(double x0, double x1, double a,
                                                                      double b) noexcept
{
    return kernels::interval<kernels::baseline_fma, true>(x0, x1, a, b);
}
