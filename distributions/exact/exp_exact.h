/* SPDX-License-Identifier: MIT */
// a + (b - a) e^l for finite doubles, l nonzero and a != b, rounded once in
// a given mode: by integer arithmetic on exact values, for the cases the
// floating-point path (exp.h) cannot round. No floating-point arithmetic,
// as in log_exact.h; the flags due come back with the result: always
// inexact (e^l is irrational), with underflow where the result is below
// 2^-1022 and overflow where it is beyond DBL_MAX.
#ifndef VQR_DISTRIBUTIONS_EXP_EXACT_H
#define VQR_DISTRIBUTIONS_EXP_EXACT_H

#include "core/mode.h"
#include "core/rounded.h"
#include "dispatch/platform.h"

namespace vqr {

VQR_COLD Rounded linear_exp_exact(double l, double a, double b, Mode mode) noexcept;

} // namespace vqr

#endif
