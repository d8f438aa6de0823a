/* SPDX-License-Identifier: MIT */
// The variance (b - a)^2 / 12 and the standard deviation |b - a| / sqrt(12)
// of the flat distribution, for finite bounds, rounded once in the given
// mode by integer arithmetic on the exact width: the slow path of
// moments.h, for the widths that floating point cannot round reliably
// (tiny, huge, or a hair from a rounding boundary). A result above DBL_MAX
// overflows as the mode says. No floating-point arithmetic: the caller's
// environment cannot flush or trap anything here, and the flags due come
// back with the result.
#ifndef VQR_DISTRIBUTIONS_MOMENTS_EXACT_H
#define VQR_DISTRIBUTIONS_MOMENTS_EXACT_H

#include "core/mode.h"
#include "core/rounded.h"
#include "dispatch/platform.h"

namespace vqr {

VQR_COLD Rounded exact_variance(double a, double b, Mode mode) noexcept;
VQR_COLD Rounded exact_sd(double a, double b, Mode mode) noexcept;

} // namespace vqr

#endif
