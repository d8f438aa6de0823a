/* SPDX-License-Identifier: MIT */
// The defined arithmetic, modelled with MPFR: each operation exact, then
// rounded once to binary64 (53 bits, binary64's exponent range, gradual
// underflow, overflow by the rounding mode). Shares no code with the library.
#ifndef VQR_TESTS_ORACLE_MODEL_H
#define VQR_TESTS_ORACLE_MODEL_H

#include <cstdint>

#include "../rounding.h"

namespace oracle {

// The rounding modes, numbered as in modes[].
enum Rounding { nearest, downward, upward, toward_zero };

// A result: its bits, or "some NaN" where the arithmetic makes a NaN (its
// sign and payload are the processor's). A bound returned untouched is
// never "some NaN": its exact bits are the result.
struct Result {
    std::uint64_t bits;
    bool any_nan;
};

Result Pinv(double P, double a, double b, Rounding r);
Result Qinv(double Q, double a, double b, Rounding r);

// The CDFs and the density: the exact (x - a) / (b - a), (b - x) / (b - a)
// or 1 / |b - a| rounded once, clamped or zero outside the interval.
Result P(double x, double a, double b, Rounding r);
Result Q(double x, double a, double b, Rounding r);
Result pdf(double x, double a, double b, Rounding r);

// The log-space functions: log P and log Q (-inf where P or Q is 0, +0
// where it is 1), -log |b - a| between a and b (-inf outside, +inf at a
// point mass), and the entropy log |b - a|; each from the exact quotient
// or difference, rounded once.
Result logP(double x, double a, double b, Rounding r);
Result logQ(double x, double a, double b, Rounding r);
Result logpdf(double x, double a, double b, Rounding r);
Result entropy(double a, double b, Rounding r);

// The probability of x0 < X <= x1 on [min(a, b), max(a, b)], the exact
// (c(x1) - c(x0)) / |b - a| with c clamping to the support, rounded once
// (a point mass: 1 where x0 < a <= x1, else 0), and its log.
Result interval(double x0, double x1, double a, double b, Rounding r);
Result loginterval(double x0, double x1, double a, double b, Rounding r);
// The quantiles of log-probabilities: the exact a + (b - a) e^lp and b +
// (a - b) e^lq rounded once; the bound as passed at 0 and -inf; with an
// infinite bound, Pinv's arithmetic for a probability in (0, 1), above 1
// or infinite.
Result logPinv(double lp, double a, double b, Rounding r);
Result logQinv(double lq, double a, double b, Rounding r);

// The moments: (a + b) / 2, (b - a)^2 / 12 and |b - a| / sqrt(12), each
// exact, rounded once.
Result mean(double a, double b, Rounding r);
Result variance(double a, double b, Rounding r);
Result sd(double a, double b, Rounding r);

// x * y + z rounded once: IEEE 754 fusedMultiplyAdd.
Result fma(double x, double y, double z, Rounding r);

} // namespace oracle

#endif
