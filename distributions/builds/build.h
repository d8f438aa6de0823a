/* SPDX-License-Identifier: MIT */
// What a build's sources share (builds.h), and what is per build and what
// is not, said here. Per build: the kernels (kernels/, header-only),
// compiled for the build's instruction set at internal linkage, so that a
// copy of an inline function that one build's object holds out of line
// never stands in for another's at link time: they go into an unnamed
// namespace, where the kernels' namespace vqr becomes one of each build's
// own, reached as kernels:: from the entries. Once for the whole library,
// outside it and included first, like the C library's headers, so that
// the kernels find them there: the data (the result type, the logarithm's
// table), the exact paths (exact/), the own fma, and the rare paths, which
// the builds of each kind of fma define and the others call (rare_paths.h).
#ifndef VQR_DISTRIBUTIONS_BUILD_H
#define VQR_DISTRIBUTIONS_BUILD_H

#include <fenv.h>
#include <float.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "core/own_fma.h"
#include "dispatch/builds.h"
#include "dispatch/platform.h"
#include "exact/exact_quotient.h"
#include "exact/exp_exact.h"
#include "exact/log_exact.h"
#include "exact/moments_exact.h"
#include "kernels/exp_table.h"
#include "kernels/log_cells.h"
#include "kernels/log_table.h"
#include "kernels/rare_paths.h"

#if VQR_X86
#include <immintrin.h>
#endif

namespace {
namespace vqr {
using namespace ::vqr;
}
#include "kernels/cdf_array.h"
#include "kernels/exp_array.h"
#include "kernels/interval_array.h"
#include "kernels/log_array.h"
#include "kernels/log_cdf.h"
#include "kernels/moments.h"
#include "kernels/quantile_array.h"
namespace kernels = vqr;
} // namespace

// vqr_B_NAME for this build B, and its tables vqr_scalar_B and vqr_array_B.
#define VQR_PASTE(a, b, c) a##b##c
#define VQR_NAMED(a, b, c) VQR_PASTE(a, b, c)
#define VQR_ENTRY(name) VQR_NAMED(vqr_, VQR_BUILD, _##name)
#define VQR_TABLE(form) VQR_NAMED(vqr_##form, _, VQR_BUILD)

// The rare path of log P and log Q (rare_paths.h), where their scalar
// forms' out-of-line paths are.
#define VQR_LOG_CDF_ROUNDED                                                                                  \
    extern "C" VQR_OUT_OF_LINE ::vqr::Rounded VQR_ENTRY(log_cdf_rounded)(double x, double a, double b,       \
                                                                         bool lower) noexcept                \
    {                                                                                                        \
        return lower ? kernels::LogCdf<true>::elsewhere<kernels::baseline_fma>(x, a, b)                      \
                     : kernels::LogCdf<false>::elsewhere<kernels::baseline_fma>(x, a, b);                    \
    }

#endif
