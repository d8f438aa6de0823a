// SPDX-License-Identifier: MIT
// One build of the scalar functions and the functions of the bounds
// (builds.h), with the fused multiply-add of the instruction set it is
// compiled for: the processor's where that has one, else the library's
// own; once per kind of fma. Beside them, the array forms without a vector
// kernel (forms.h), loops over them that share their paths out of line.
#include "builds/forms.h"

#define VQR_SCALAR(name, command, arg, kernel, version, summary)                                             \
    extern "C" double VQR_ENTRY(name)(double arg, double a, double b) noexcept                               \
    {                                                                                                        \
        return kernels::kernel::eval<kernels::baseline_fma>(arg, a, b);                                      \
    }
VQR_FUNCTIONS(VQR_SCALAR)

// The log of the density whole, for its array form (rare_paths.h): the
// path that settles the scalar form's.
extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(logpdf_rounded)(double x, double a, double b) noexcept
{
    return kernels::rounded_out_of_line<kernels::LogPdf, kernels::baseline_fma>(x, a, b);
}

#define VQR_ARRAY_vector(name, kernel)
#define VQR_ARRAY_scalar(name, kernel) VQR_EACH_ELEMENT(name, kernel, VQR_ENTRY(name))
#define VQR_ARRAY(name, command, arg, kernel, version, summary) VQR_BY_FORM(ARRAY, name, kernel)
VQR_FUNCTIONS(VQR_ARRAY)

#define VQR_SLOT(name, command, arg, kernel, version, summary) VQR_ENTRY(name),
extern "C" vqr_scalar *const VQR_TABLE(scalar)[vqr_function_count] = {VQR_FUNCTIONS(VQR_SLOT)};

#define VQR_STATISTIC(name, command, kernel, version, summary)                                               \
    extern "C" double VQR_ENTRY(name)(double a, double b) noexcept                                           \
    {                                                                                                        \
        return kernels::correctly_rounded<kernels::kernel, kernels::baseline_fma>(a, b);                     \
    }
VQR_STATISTICS(VQR_STATISTIC)

#define VQR_STATISTIC_SLOT(name, command, kernel, version, summary) VQR_ENTRY(name),
extern "C" vqr_statistic *const VQR_TABLE(statistic)[vqr_statistic_count] = {
    VQR_STATISTICS(VQR_STATISTIC_SLOT)};

// log P's and log Q's rare path (rare_paths.h), beside their scalar forms.
VQR_LOG_CDF_ROUNDED

#define VQR_INTERVAL(name, command, kernel, version, summary)                                                \
    extern "C" double VQR_ENTRY(name)(double x0, double x1, double a, double b) noexcept                     \
    {                                                                                                        \
        return kernels::kernel::eval<kernels::baseline_fma>(x0, x1, a, b);                                   \
    }
VQR_INTERVALS(VQR_INTERVAL)

#define VQR_INTERVAL_ARRAY_vector(name, kernel)
#define VQR_INTERVAL_ARRAY_scalar(name, kernel) VQR_EACH_INTERVAL(name, kernel, VQR_ENTRY(name))
#define VQR_INTERVAL_ARRAY(name, command, kernel, version, summary) VQR_BY_FORM(INTERVAL_ARRAY, name, kernel)
VQR_INTERVALS(VQR_INTERVAL_ARRAY)

#define VQR_INTERVAL_SLOT(name, command, kernel, version, summary) VQR_ENTRY(name),
extern "C" vqr_interval *const VQR_TABLE(interval)[vqr_interval_count] = {VQR_INTERVALS(VQR_INTERVAL_SLOT)};
