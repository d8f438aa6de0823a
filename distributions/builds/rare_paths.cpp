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

// P's and Q's in one (cdf.h).
extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(cdf_rounded)(double x, double a, double b,
                                                                 bool lower) noexcept
{
    return kernels::cdf_either<kernels::baseline_fma>(x, a, b, lower);
}

extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(pdf_rounded)(double x, double a, double b) noexcept
{
    return kernels::pdf<kernels::baseline_fma>(x, a, b);
}

// Where the scalar forms are built apart (scalar.cpp), the log of the
// density is theirs, which shares their logarithm.
#if !VQR_HAS_FMA_BUILD
extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(logpdf_rounded)(double x, double a, double b) noexcept
{
    return kernels::logpdf<kernels::baseline_fma>(x, a, b);
}
#endif
