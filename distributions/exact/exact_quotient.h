/* SPDX-License-Identifier: MIT */
// (u - v) / (s - t) for finite doubles, rounded once in the caller's
// rounding mode, by integer arithmetic on the exact differences: the slow
// path for the quotients that floating-point arithmetic cannot round
// reliably (near a rounding boundary, exact, subnormal, or from operands
// whose differences could overflow). The exact quotient must be positive;
// a result above DBL_MAX overflows as the rounding mode says. No
// floating-point arithmetic: the caller's environment cannot flush or trap
// anything here, and the flags due come back with the result.
#ifndef VQR_DISTRIBUTIONS_EXACT_QUOTIENT_H
#define VQR_DISTRIBUTIONS_EXACT_QUOTIENT_H

#include "core/rounded.h"
#include "dispatch/platform.h"

namespace vqr {

VQR_COLD Rounded exact_quotient(double u, double v, double s, double t) noexcept;

} // namespace vqr

#endif
