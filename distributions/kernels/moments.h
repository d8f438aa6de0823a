/* SPDX-License-Identifier: MIT */
// The moments of the flat distribution on [a, b] (or [b, a]): the mean
// (a + b) / 2, the variance (b - a)^2 / 12 and the standard deviation
// |b - a| / sqrt(12), each rounded once from its exact value, with the
// flags of that rounding (Rounded). As in cdf.h, a NaN argument or an
// infinite bound gives NaN; a point mass has variance and standard
// deviation +0.
//
// The mean needs one rounding, which the processor does in the caller's
// mode: halvings are exact but below 2^-1021, and where one is not, the
// sum is rounded before it, or the small bound stands for its half. The
// variance and the standard deviation take the width as hi + lo, its
// square or its magnitude times a double-double constant, and a bracket
// around that, which decides the rounding but within 2^-37 ulp of a
// boundary (the argument is beside the constants). There the variance of
// a width that is a double is settled by exact products; the rest, and
// widths below 2^-450 or from 2^511 and bounds from 2^1022, are rounded in
// integers (moments_exact.cpp).
//
// As with the CDFs, the common cases are decided first without a look at
// the environment (mean_plain, variance_plain, sd_plain); the others run
// in the caller's mode, given, in an environment that neither flushes nor
// traps, and say which flags are due, as_raised where their steps raised
// exactly those. correctly_rounded (cdf.h) puts the two together, as it
// does for the CDFs.
#ifndef VQR_DISTRIBUTIONS_MOMENTS_H
#define VQR_DISTRIBUTIONS_MOMENTS_H

#include <stdint.h>

#include "core/binary64.h"
#include "core/fma.h"
#include "environment/environment.h"
#include "exact/moments_exact.h"
#include "kernels/cdf.h"

namespace vqr {

// Whether x / 2 is a double: from 2^-1021 up, or with an even last bit.
VQR_KERNEL bool halves_exactly(double x) noexcept
{
    return field_of(x) >= 2 || !(bits_of(x) & 1);
}

// x + y, and whether it is exact: with |x| >= |y|, s - x is exact in every
// mode (Fast2Sum's first step), and is y only where the sum was exact.
struct Added {
    double sum;
    bool inexact;
};
VQR_KERNEL Added added(double x, double y) noexcept
{
    const double s = x + y;
    return {s, magnitude(x) >= magnitude(y) ? s - x != y : s - y != x};
}

// Moderate bounds are multiples of 2^-1021 below 2^1022: their sum, rounded
// in the caller's mode, is zero or from 2^-1021 on and finite, and halving
// it is exact. Nothing is subnormal, so flushing changes nothing.
VQR_KERNEL Rounded mean_plain(double a, double b) noexcept
{
    if (!(moderate(a) && moderate(b)))
        return not_decided;
    return {(a + b) * 0.5, 0};
}

// Halved, the bounds add in one rounding where both halve exactly (a tiny
// sum of doubles is exact). Otherwise one is below 2^-1021, and a + b is
// rounded first: from 2^-1021 on halving it is exact and commutes with the
// rounding; below, the sum is exact and its halving the one rounding. With
// the other bound from 2^1023 on, where a + b might overflow, the small
// bound stands for its half: both lie below a millionth of an ulp of the
// large half, so either rounds the sum alike.
VQR_KERNEL Rounded mean(double a, double b) noexcept
{
    if (!finite(a) || !finite(b))
        return nan_result(a, a, b);
    const bool a_halves = halves_exactly(a);
    if (a_halves && halves_exactly(b)) {
        const Added s = added(a * 0.5, b * 0.5);
        return {s.sum, (s.inexact ? FE_INEXACT : 0) | as_raised};
    }
    const double large = a_halves ? a : b, small = a_halves ? b : a;
    if (magnitude(large) >= 0x1p1023)
        return {large * 0.5 + small, FE_INEXACT | as_raised};
    const Added s = added(large, small);
    if (magnitude(s.sum) >= 0x1p-1021)
        return {s.sum * 0.5, (s.inexact ? FE_INEXACT : 0) | as_raised};
    return {s.sum * 0.5, bits_of(s.sum) & 1 ? FE_INEXACT | FE_UNDERFLOW : 0};
}

// x - y as hi + lo by Fast2Sum, the larger magnitude first. In every mode
// z = s - u is exact, so lo is the error of s rounded once: exact to
// nearest, else within 2^-52 |err| of it, and |err| < ulp(s).
VQR_KERNEL Sum ordered_diff(double x, double y) noexcept
{
    const bool larger = magnitude(x) >= magnitude(y);
    const double u = larger ? x : -y, v = larger ? -y : x;
    const double s = u + v, z = s - u;
    return {s, v - z};
}

// The error argument, for |hi| in (2^-450, 2^511) and in any rounding
// mode (relative error at most 2^-52 an operation). The width is D = hi +
// lo + t with |lo| <= 2^-52 |hi| and |t| <= 2^-104 |hi|; u stands for
// 2^-104 times hi^2 for the variance, |hi| for the standard deviation,
// then q1.
//
// Variance: hi^2 = p + pe exactly (a fused multiply-add; nothing
// underflows), pl = pe + 2 hi lo rounded (3u), lo^2 and t left out (3u):
// D^2 = p + pl within 6u. Times 1/12 = twelfth_hi + twelfth_lo (within
// 2^-108): q1 + q1e exactly, the two roundings of q2 (1.25u and 4.3u)
// and pl twelfth_lo left out (0.75u): v = D^2 / 12 lies within 13u <
// 2^-100 q1 of q1 + q2.
//
// Standard deviation: |D| = h + l + t, times 1/sqrt(12) = root_hi +
// root_lo (within 2^-107.4): q1 + q1e exactly, q2's two roundings (1.55u,
// 2.6u), l root_lo and t left out (1.4u): within 5.6u < 2^-101 q1.
//
// Then, as in cdf.h, low = q1 + (q2 - e) and high = q1 + (q2 + e) with e
// = bracket q1 (2^-90) lie on either side of the exact value, their inner
// roundings (4.3u) included; where they round alike, so does the value.
// In the directed modes an exact value makes them differ, so agreement
// there means inexact; to nearest, where q1 + q2 lies within exact_slack
// q1 of the result, the variance may be exact, which needs a width that is
// a double, lo == 0. Gappa checks both bounds and the bracket in every
// mode (tests/proofs/moments_*.g.in).
constexpr double twelfth_hi = 0x1.5555555555555p-4, twelfth_lo = 0x1.5555555555555p-58;
constexpr double root_hi = 0x1.279a74590331cp-2, root_lo = 0x1.34863e0792bedp-56;

// The sign of w^2 - 12 c, exactly, for a double w (w^2 = p + pe, its exact
// product) and c in [2^-904, 2^1019]: 12 c = r + re exactly, and rounding
// being monotone, p > r means w^2 > 12 c; where p == r, pe - re is the
// difference.
template <Fma fma> VQR_KERNEL int square_sign(double p, double pe, double c) noexcept
{
    const double r = 12 * c, re = fused<fma>(12, c, -r);
    if (p != r)
        return p > r ? 1 : -1;
    return pe > re ? 1 : pe < re ? -1 : 0;
}

// q1 + q2 about the moment, and the bracket low, high around it.
struct Bracket {
    double q1, q2, low, high;
};
VQR_KERNEL Bracket bracketed(double q1, double q2) noexcept
{
    const double e = q1 * bracket;
    return {q1, q2, q1 + (q2 - e), q1 + (q2 + e)};
}

// The variance's, with w^2 = p + pe, w = d.hi.
template <Fma fma> VQR_KERNEL Bracket variance_bracket(Sum d, double &p, double &pe) noexcept
{
    p = d.hi * d.hi;
    pe = fused<fma>(d.hi, d.hi, -p);
    const double pl = fused<fma>(2 * d.hi, d.lo, pe);
    const double q1 = p * twelfth_hi, q1e = fused<fma>(p, twelfth_hi, -q1);
    return bracketed(q1, fused<fma>(pl, twelfth_hi, fused<fma>(p, twelfth_lo, q1e)));
}

template <Fma fma> VQR_KERNEL Bracket sd_bracket(Sum d) noexcept
{
    const double h = magnitude(d.hi), l = d.hi < 0 ? -d.lo : d.lo;
    const double q1 = h * root_hi, q1e = fused<fma>(h, root_hi, -q1);
    return bracketed(q1, fused<fma>(l, root_hi, fused<fma>(h, root_lo, q1e)));
}

// The common cases, without looking at the environment: bounds zero or
// from 2^-500 up and below 2^1022, and |hi| from 2^-300 on. The bounds are
// then multiples of 2^-552, hi of 2^-352, the constants of 2^-110, and
// every exact value the steps round a multiple of 2^-1011: nothing
// underflows, nothing is subnormal, and flushing changes nothing.
// The steps raise inexact, and only where the result is inexact: the
// standard deviation always is, and the variance where the width is not a
// double (lo != 0) or its significand has 29 bits or more (v = M^2 2^k / 3
// needs M below 2^27.3). Up to 26 bits its square is exact, and one
// division rounds it.
VQR_KERNEL bool plain_bounds(double a, double b) noexcept
{
    // On the bits without the sign: zero wraps round to the top.
    const uint64_t low = (uint64_t(523) << 53) - 1, high = uint64_t(2045) << 53;
    const uint64_t ua = bits_of(a) << 1, ub = bits_of(b) << 1;
    return ua - 1 >= low && ub - 1 >= low && ua < high && ub < high;
}

// ordered_diff for plain bounds, its sum first: s is x - y however the
// two are ordered, so it need not wait for the order.
VQR_KERNEL Sum plain_diff(double x, double y) noexcept
{
    const double s = x - y;
    const bool larger = __builtin_fabs(x) >= __builtin_fabs(y);
    const double u = larger ? x : -y, v = larger ? -y : x;
    return {s, v - (s - u)};
}

template <Fma fma> VQR_KERNEL Rounded variance_plain(double a, double b) noexcept
{
    if (!plain_bounds(a, b))
        return not_decided;
    const Sum d = plain_diff(b, a);
    // |hi| in [2^-300, 2^511), on its exponent's field.
    if (static_cast<unsigned>(field_of(d.hi) - 723) >= 1534 - 723)
        return not_decided;
    if ((bits_of(d.hi) & 0x1ffffff) == 0 && d.lo == 0) {
        if ((bits_of(d.hi) & 0x7ffffff) == 0)
            return {d.hi * d.hi / 12, 0};
        return not_decided;
    }
    // A shorter bracket than variance_bracket's: with hi^2 = p + pe exactly,
    // y = (pe th + p tl) + (2 th hi) lo, each step rounded, about v - p th,
    // and e = p th 2^-90, the sums p th + rnd(y -+ e) lie below and above v,
    // and a fused multiply-add rounds each once, in the caller's mode
    // (tests/proofs/moments_variance_plain.g.in checks it in every mode).
    // Where they agree, so does v, which is inexact here, and so is one of
    // them at least: they differ.
    const double p = d.hi * d.hi, pe = fused<fma>(d.hi, d.hi, -p);
    const double y = fused<fma>(d.hi * (2 * twelfth_hi), d.lo, fused<fma>(pe, twelfth_hi, p * twelfth_lo));
    const double e = p * (twelfth_hi * bracket);
    const double low = fused<fma>(p, twelfth_hi, y - e), high = fused<fma>(p, twelfth_hi, y + e);
    return low == high ? Rounded{low, 0} : not_decided;
}

template <Fma fma> VQR_KERNEL Rounded sd_plain(double a, double b) noexcept
{
    if (!plain_bounds(a, b))
        return not_decided;
    // The larger bound first, so that hi > 0 (max and min, no branch).
    const double larger = b > a ? b : a, smaller = b < a ? b : a;
    const Sum d = plain_diff(larger, smaller);
    if (field_of(d.hi) < 723)
        return not_decided;
    // As the variance's plain bracket: y = l kh + h kl, each step rounded,
    // about sd - h kh (kh + kl = root_hi + root_lo), e = h kh 2^-90, and
    // h kh + rnd(y -+ e) below and above the standard deviation, each
    // rounded once (tests/proofs/moments_sd_plain.g.in).
    const double h = d.hi, l = d.lo;
    const double y = fused<fma>(l, root_hi, h * root_lo), e = h * (root_hi * bracket);
    const double low = fused<fma>(h, root_hi, y - e), high = fused<fma>(h, root_hi, y + e);
    return low == high ? Rounded{low, 0} : not_decided;
}

template <Fma fma> VQR_KERNEL Rounded variance(double a, double b, Mode mode) noexcept
{
    if (!finite(a) || !finite(b))
        return nan_result(a, a, b);
    if (!ordinary_bounds(a, b))
        return exact_variance(a, b, mode);
    const Sum d = ordered_diff(b, a);
    const double h = magnitude(d.hi);
    if (!(h > least_fast && h < 0x1p511)) {
        if (h == 0)
            return {0, 0};
        // From 2^514 on, v > 2^1028 / 12.
        if (h >= 0x1p514)
            return {overflowed(mode, false), FE_OVERFLOW | FE_INEXACT};
        return exact_variance(a, b, mode);
    }
    double p, pe;
    const Bracket v = variance_bracket<fma>(d, p, pe);
    if (v.low == v.high) {
        const bool exact = mode == Mode::nearest && d.lo == 0 && may_be_exact(v.q1, v.q2, v.low) &&
                           square_sign<fma>(p, pe, v.low) == 0;
        return {v.low, exact ? 0 : FE_INEXACT};
    }
    // A double between low and high, the boundary of the directed modes,
    // against the exact square of a width that is a double.
    if (mode != Mode::nearest && d.lo == 0 && bits_of(v.high) == bits_of(v.low) + 1) {
        const bool upward = mode == Mode::upward;
        const int sign = square_sign<fma>(p, pe, upward ? v.low : v.high);
        return {(upward ? sign > 0 : sign >= 0) ? v.high : v.low, sign != 0 ? FE_INEXACT : 0};
    }
    return exact_variance(a, b, mode);
}

template <Fma fma> VQR_KERNEL Rounded sd(double a, double b, Mode mode) noexcept
{
    if (!finite(a) || !finite(b))
        return nan_result(a, a, b);
    if (!ordinary_bounds(a, b))
        return exact_sd(a, b, mode);
    const Sum d = ordered_diff(b, a);
    const double h = magnitude(d.hi);
    if (!(h > least_fast))
        return h == 0 ? Rounded{0, 0} : exact_sd(a, b, mode);
    const Bracket s = sd_bracket<fma>(d);
    if (s.low == s.high)
        return {s.low, FE_INEXACT};
    return exact_sd(a, b, mode);
}

// In the caller's mode.
template <Fma fma> VQR_KERNEL Rounded variance(double a, double b) noexcept
{
    return variance<fma>(a, b, rounding_mode());
}

template <Fma fma> VQR_KERNEL Rounded sd(double a, double b) noexcept
{
    return sd<fma>(a, b, rounding_mode());
}

// What correctly_rounded (cdf.h) takes, for functions of the bounds alone.
struct Mean {
    template <Fma> static VQR_KERNEL Rounded plain(double a, double b) noexcept { return mean_plain(a, b); }
    template <Fma> static VQR_KERNEL Rounded rounded(double a, double b) noexcept { return mean(a, b); }
};

struct Variance {
    template <Fma fma> static VQR_KERNEL Rounded plain(double a, double b) noexcept
    {
        return variance_plain<fma>(a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double a, double b) noexcept
    {
        return variance<fma>(a, b);
    }
};

struct Sd {
    template <Fma fma> static VQR_KERNEL Rounded plain(double a, double b) noexcept
    {
        return sd_plain<fma>(a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double a, double b) noexcept
    {
        return sd<fma>(a, b);
    }
};

} // namespace vqr

#endif
