/* SPDX-License-Identifier: MIT */
// log((u - v) / (s - t)) for finite doubles, the quotient positive, negated
// where asked, rounded once in the mode: by integer arithmetic on the exact
// differences, for the cases the floating-point path (log.h) cannot round.
// No floating-point arithmetic, as in exact_quotient.h; the flags due come
// back with the result: inexact, with underflow where |log| < 2^-1022; none
// for log(1) = +0 (-0 negated).
#ifndef VQR_DISTRIBUTIONS_LOG_EXACT_H
#define VQR_DISTRIBUTIONS_LOG_EXACT_H

#include "core/mode.h"
#include "core/rounded.h"
#include "dispatch/platform.h"

namespace vqr {

VQR_COLD Rounded log_exact(double u, double v, double s, double t, Mode mode, bool negated) noexcept;

} // namespace vqr

#endif
