/* SPDX-License-Identifier: MIT */
// The quantiles of log-probabilities: x = a + (b - a) e^l for the lower
// tail (logPinv) and b + (a - b) e^l for the upper (logQinv, the same with
// the bounds swapped), the exact value rounded once in the caller's mode,
// with the flags of that rounding.
//
// e^l runs to nearest: l = k log(2)/64 + r, k the integer nearest l
// 64/log(2), r = l - k c_hi - k c_lo (c_hi of 37 bits, so that k c_hi is
// exact for |k| < 2^16, the subtraction exact by Sterbenz's lemma), |r| <=
// 0.00542 + 2^-28, kept as a two-sum; then
//
//   e^l = 2^q t_j (1 + r + r^2 / 2 + r^3 P(r)),  k = 64 q + j,
//
// t_j = 2^(j/64) as t_hi + t_lo (exp_table.h), P of degree 4 with the
// Taylor coefficients rounded, by Estrin's scheme. The sum comes out as
// hi + lo within 2^-72 of e^l, relative (the argument is beside
// exp_bracket). With d = b - a as a two-sum and its product with hi as a
// two-product, a + d e^l is a two-sum hi + lo within err = 2^-69 |d hi| +
// 2^-100 |a| of the exact value, which decides the rounding but within err
// of a boundary; there, and where the arguments leave this range, the
// integers decide (exp_exact.cpp).
#ifndef VQR_DISTRIBUTIONS_EXP_H
#define VQR_DISTRIBUTIONS_EXP_H

#include <stdint.h>

#include "core/binary64.h"
#include "core/fma.h"
#include "environment/environment.h"
#include "exact/exp_exact.h"
#include "kernels/exp_table.h"
#include "kernels/log_cdf.h"

namespace vqr {

constexpr double exp_inverse_step = 0x1.71547652b82fep+6, exp_shifter = 0x1.8p52;
constexpr double exp_step_hi = 0x1.62e42fefa0000p-7, exp_step_lo = 0x1.cf79abc9e3b3ap-46;
constexpr double exp_c3 = 0x1.5555555555555p-3, exp_c4 = 0x1.5555555555555p-5, exp_c5 = 0x1.1111111111111p-7,
                 exp_c6 = 0x1.6c16c16c16c17p-10, exp_c7 = 0x1.a01a01a01a01ap-13;

// The error bound of e^l = (hi + lo) 2^q, relative: 2^-72, where the terms
// come to 2^-74.4.
// - The series stops at r^7: r^8 / 8! <= 2^-75.3 for |r| <= 2^-7.52.
// - The tail r^3 P(r) (below 2^-25.1) lies within 2^-50.83 of the same
//   steps done exactly (Gappa, tests/proofs/exp_tail.py, with and without
//   the fma, for |r| from 2^-200; below, the tail is too small to matter),
//   2^-75.9; c3 = RN(1/6) and the others rounded add 2^-80.
// - r: k c_lo rounded, 2^-81; c_hi + c_lo within 2^-98 of log(2)/64,
//   2^-82 for |k| < 2^16; r^2 / 2 leaves out r_lo r^2 / 2, 2^-76.5, and
//   r_lo^2.
// - The rest is below 2^-100: t_hi + t_lo within 2^-106, the two-product
//   and two-sums exact, the low parts' sums rounded once each.
constexpr double exp_bracket = 0x1p-72;

// e^l = (hi + lo) 2^q, |lo| <= 2^-51 |hi|, for |l| <= 650; r is r's high
// part, for the plain path's test.
struct Exp {
    double hi, lo;
    int q;
    double r;
};

template <Fma fma> VQR_KERNEL Exp exp_approximation(double l) noexcept
{
    const double kd = (l * exp_inverse_step + exp_shifter) - exp_shifter;
    const int k = static_cast<int>(kd);
    const Sum r = two_sum(l - kd * exp_step_hi, -kd * exp_step_lo);
    const Sum sq = two_product<fma>(r.hi, r.hi);
    const double A = mul_add<fma>(exp_c4, r.hi, exp_c3), B = mul_add<fma>(exp_c6, r.hi, exp_c5);
    const double poly = mul_add<fma>(sq.hi, mul_add<fma>(exp_c7, sq.hi, B), A);
    const double tail = sq.hi * (r.hi * poly);
    const Sum m = fast_two_sum(r.hi, 0.5 * sq.hi);
    const double m_lo = m.lo + ((0.5 * sq.lo + mul_add<fma>(r.lo, r.hi, r.lo)) + tail);
    const ExpEntry t = exp_table[k & 63];
    const Sum p = two_product<fma>(t.t_hi, m.hi);
    const Sum e = fast_two_sum(t.t_hi, p.hi);
    const double lo = e.lo + (p.lo + (t.t_lo + mul_add<fma>(t.t_hi, m_lo, t.t_lo * m.hi)));
    return {e.hi, lo, (k - (k & 63)) / 64, r.hi};
}

// a + d e^l, d = b - a, as a two-sum x within err of it: the two-sum of
// a and d.hi hi' (hi' = hi 2^q) and the low parts, |d.lo lo'| left out.
struct Linear {
    Sum x;
    double err, product;
};

template <Fma fma> VQR_KERNEL Linear linear_approximation(double a, double b, const Exp &e) noexcept
{
    const double scale = power_of_two(e.q), eh = e.hi * scale, el = e.lo * scale;
    const Sum d = two_diff(b, a);
    const Sum p = two_product<fma>(d.hi, eh);
    const double c = mul_add<fma>(d.hi, el, d.lo * eh);
    const Sum s = two_sum(a, p.hi);
    const Sum x = two_sum(s.hi, s.lo + (p.lo + c));
    return {x, magnitude(p.hi) * 0x1p-69 + magnitude(a) * 0x1p-100, p.hi};
}

// Whether x fits bracket_rounded (log.h) with its bracket.
VQR_KERNEL bool bracket_fits(const Linear &x) noexcept
{
    const double h = magnitude(x.x.hi);
    return h >= 0x1p-900 && h < 0x1p1021 && x.err <= h * 0x1p-58 && magnitude(x.product) < 0x1p1021;
}

// The fast path: the correctly rounded a + (b - a) e^l, or 0 where it
// cannot tell (0 is never the value: it lies at least 2^-900 from 0).
template <Fma fma> VQR_KERNEL double linear_exp_fast(double l, double a, double b, Mode mode) noexcept
{
    const Linear x = linear_approximation<fma>(a, b, exp_approximation<fma>(l));
    return bracket_fits(x) ? bracket_rounded(x.x, x.err, mode) : 0;
}

// Zero, or from 2^-200 up and below 2^200 in magnitude, on the bits.
VQR_KERNEL bool plain_magnitude(double x) noexcept
{
    return (bits_of(x) << 1) == 0 || (field_of(x) >= 1023 - 200 && field_of(x) < 1023 + 200);
}

// A low part that is zero or from 2^-700 up.
VQR_KERNEL bool plain_low(double x) noexcept
{
    return (bits_of(x) << 1) == 0 || field_of(x) >= 1023 - 700;
}

// Every case but NaN arguments. Where e^l is irrational, the result is
// inexact; where its exact value is a double, that is a bound, as passed.
// With infinite bounds the arithmetic is Pinv's: (1 - w) a + w b with w
// standing for e^l (any value in (0, 1), or above 1, or +inf), each
// infinity as IEEE 754 takes it and the finite terms exact.
template <Fma fma> VQR_KERNEL Rounded linear_exp(double l, double a, double b) noexcept
{
    if ((bits_of(l) << 1) == 0)
        return {b, 0};
    if (l == minus_infinity)
        return {a, 0};
    if (!finite(a) || !finite(b)) {
        // A finite bound stands as its sign (or its zero), so that no finite
        // term overflows and every mode gives the same infinity.
        double w = l < 0 ? 0.5 : l == plus_infinity ? plus_infinity : 2;
        double u = finite(a) && a != 0 ? (a < 0 ? -1 : 1) : a, v = finite(b) && b != 0 ? (b < 0 ? -1 : 1) : b;
        keep(w);
        keep(u);
        keep(v);
        const double r = (1 - w) * u + w * v;
        return {r, r != r ? FE_INVALID : 0};
    }
    if (l == plus_infinity) {
        if (a == b) {
            double zero = 0;
            keep(zero);
            const double r = zero * l;
            return {r, FE_INVALID};
        }
        return {b < a ? minus_infinity : plus_infinity, 0};
    }
    if (a == b)
        return {a, 0};
    const Mode mode = rounding_mode();
    if (magnitude(l) <= 650 && moderate(a) && moderate(b)) {
        double value;
        {
            const ToNearest scope;
            keep(l);
            keep(a);
            keep(b);
            value = linear_exp_fast<fma>(l, a, b, mode);
            keep(value);
        }
        if (value != 0)
            return {value, FE_INEXACT};
    }
    return linear_exp_exact(l, a, b, mode);
}

// The common cases without a look at the environment: an l and bounds of
// moderate magnitude (every step then stays clear of underflow and
// overflow, so that its flags are inexact alone, due here), the caller
// rounding to nearest, and the fast path decided. {value, 0}, or
// not_decided.
template <Fma fma> VQR_KERNEL Rounded linear_exp_plain(double l, double a, double b) noexcept
{
    if ((bits_of(l) << 1) == 0)
        return {b, 0};
    if (l == minus_infinity)
        return {a, 0};
    const Rounded no = not_decided;
    // On the bits: |l| in [2^-200, 256), no NaN (whose ordered comparison
    // would raise "invalid").
    if (!(field_of(l) >= 1023 - 200 && field_of(l) < 1023 + 8 && plain_magnitude(a) && plain_magnitude(b)))
        return no;
    if (a == b)
        return {a, 0};
    if (!rounds_to_nearest())
        return no;
    const Exp e = exp_approximation<fma>(l);
    if (!(field_of(e.r) >= 1023 - 200 && plain_low(e.lo)))
        return no;
    const Linear x = linear_approximation<fma>(a, b, e);
    if (!bracket_fits(x))
        return no;
    const double value = bracket_rounded(x.x, x.err, Mode::nearest);
    return value != 0 ? Rounded{value, 0} : no;
}

// Every case, for both tails: out of line once per kind of fma, as the
// rare path log_quantile_rounded (rare_paths.h).
template <Fma fma> VQR_KERNEL Rounded log_quantile_rounded(double l, double a, double b, bool lower) noexcept
{
    const bool end = (bits_of(l) << 1) == 0 || l == minus_infinity;
    if (!end && (is_nan(l) || is_nan(a) || is_nan(b))) {
        const bool invalid = is_signalling(l) || is_signalling(a) || is_signalling(b);
        return {first_nan(l, a, b, 0), invalid ? FE_INVALID : 0};
    }
    return linear_exp<fma>(l, lower ? a : b, lower ? b : a);
}

// Both tails in one, the tail an argument: the scalar forms share one
// copy (log_quantile) and one settle, a select apart.
struct LogQuantileEither {
    template <Fma fma> static VQR_KERNEL Rounded plain(double l, double a, double b, bool lower) noexcept
    {
        return linear_exp_plain<fma>(l, lower ? a : b, lower ? b : a);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double l, double a, double b, bool lower) noexcept
    {
        return VQR_RARE(fma, log_quantile_rounded)(l, a, b, lower);
    }
};

template <Fma fma>
__attribute__((noinline)) double log_quantile(double l, double a, double b, bool lower) noexcept
{
    return correctly_rounded<LogQuantileEither, fma>(l, a, b, lower);
}

// logPinv (lower) and logQinv.
template <bool lower> struct LogQuantile {
    template <Fma fma> static VQR_KERNEL double eval(double l, double a, double b) noexcept
    {
        return log_quantile<fma>(l, a, b, lower);
    }
};

} // namespace vqr

#endif
