/* SPDX-License-Identifier: MIT */
// The arithmetic of the flat CDFs and density: (x - a) / (b - a),
// (b - x) / (b - a) and 1 / |b - a|, each rounded once from its exact value.
//
// Floating point gets close: the differences as unevaluated sums hi + lo
// (exact to nearest, and within a few units of lo's last place in the
// directed modes), a first quotient q1 from a reciprocal, its remainder by
// a fused multiply-add, and a correction q2, which decide the rounding but
// near a rounding boundary (the argument is below, with its constants).
// Within 2^-38 ulp of one (ties and exact quotients among them), an exact
// sign taken to nearest decides (rare_paths.h, out of line). The rest
// (results below 2^-450, widths below 2^-450, bounds whose differences
// could overflow, signs left unsettled) is rounded exactly, in integers
// (exact_quotient.cpp).
//
// Each path says which exception flags its result is due (Rounded), and
// correctly_rounded makes the caller's flags say exactly that; the common
// cases are decided first by a single division (cdf_plain, pdf_plain),
// which needs no look at the environment.
#ifndef VQR_DISTRIBUTIONS_CDF_H
#define VQR_DISTRIBUTIONS_CDF_H

#include <stdint.h>

#include "core/binary64.h"
#include "core/fma.h"
#include "environment/environment.h"
#include "exact/exact_quotient.h"
#include "kernels/rare_paths.h"
#include "kernels/rounding.h"

namespace vqr {

VQR_KERNEL double magnitude(double x) noexcept
{
    return double_of(bits_of(x) & 0x7fffffffffffffff);
}

// x - y as hi + lo (Knuth's two-sum).
struct Sum {
    double hi, lo;
};
VQR_KERNEL Sum two_diff(double x, double y) noexcept
{
    const double s = x - y;
    const double y1 = s - x;
    return {s, (x - (s - y1)) - (y + y1)};
}

// The floating-point path's error argument, and its constants. With n the
// two-sum of N = u - v and d that of D = s - t, q1 = n.hi * RN(1 / d.hi)
// is within two ulps of N / D, and q2 = (fma(-q1, d.hi, n.hi) + (n.lo -
// q1 d.lo)) / d.hi corrects it: the exact quotient lies within 2^-46
// ulp(q1) of q1 + q2. Rounded in the caller's mode, low = q1 + (q2 - e) and
// high = q1 + (q2 + e) with e = bracket * q1 (2^-38 ulps) bracket it; where
// they round alike, so does every value between them, the exact quotient
// among them. They differ only within e of a rounding boundary: on a double
// in the directed modes, which is where exact quotients lie, and near
// midpoints to nearest, where ties lie. Where they agree on q, N / D == q
// only if q1 + q2 lies within 2^-97 q of q (exact_slack leaves room for
// the rounding of that test). q1 and |d.hi| above least_fast keep every
// step, and the fused multiply-adds of the exact signs, clear of underflow.
constexpr double bracket = 0x1p-90;
constexpr double exact_slack = 0x1p-95;
constexpr double least_fast = 0x1p-450;

// Whether q1 + q2, close to N / D, may be the double q itself: false where
// N / D is certainly not q.
VQR_KERNEL bool may_be_exact(double q1, double q2, double q) noexcept
{
    return magnitude((q1 - q) + q2) <= q * exact_slack;
}

// Bounds this far inside the finite range leave every difference finite.
constexpr double ordinary = 0x1p1022;

VQR_KERNEL bool ordinary_bounds(double a, double b) noexcept
{
    return a < ordinary && a > -ordinary && b < ordinary && b > -ordinary;
}

VQR_KERNEL bool ordinary_width(double w) noexcept
{
    return w > least_fast || w < -least_fast;
}

// Whether x lies at or beyond a bound, or a == b (a point mass), and then
// P or Q there, exactly, in p.
template <bool lower> VQR_KERNEL bool at_an_end(double x, double a, double b, double &p) noexcept
{
    const double at_a = lower ? 0 : 1, at_b = lower ? 1 : 0;
    if (a == b)
        p = x < a ? at_a : at_b;
    else if (a < b ? x <= a : x >= a)
        p = at_a;
    else if (a < b ? x >= b : x <= b)
        p = at_b;
    else
        return false;
    return true;
}

VQR_KERNEL int field_of(double x) noexcept
{
    return static_cast<int>(bits_of(x) >> 52 & 0x7ff);
}

// Zero, or normal from 2^-969 up and below 2^(top - 1023) in magnitude,
// on the bits.
template <int top> VQR_KERNEL bool moderate_below(double x) noexcept
{
    return (bits_of(x) << 1) == 0 || (field_of(x) >= 54 && field_of(x) < top);
}

// Below 2^1022: differences of such doubles are finite, and zero or normal.
VQR_KERNEL bool moderate(double x) noexcept
{
    return moderate_below<2045>(x);
}

// Whether u - v is a double, for moderate u and v, on the bits alone: it
// is where its bits, from the higher leading bit (one higher for opposite
// signs) down to the lower last set bit, span at most 53 places. (Not
// only there: a borrow or a carry can shorten a span of 54, as in
// 2^53 - (2^53 - 1).)
VQR_KERNEL bool difference_is_double(double u, double v) noexcept
{
    const uint64_t bu = bits_of(u), bv = bits_of(v), implicit = uint64_t(1) << 52;
    if ((bu << 1) == 0 || (bv << 1) == 0)
        return true;
    const int eu = field_of(u), ev = field_of(v);
    const int lu = eu + __builtin_ctzll(bu | implicit), lv = ev + __builtin_ctzll(bv | implicit);
    return (eu > ev ? eu : ev) + static_cast<int>((bu ^ bv) >> 63) <= (lu < lv ? lu : lv);
}

// The common cases, without looking at the environment: moderate
// arguments, differences that are doubles, a normal quotient. Then the
// clamped ends, and a single division, correctly rounded in the caller's
// mode, raise exactly what they should (nothing is subnormal, so flushing
// changes nothing, and an unmasked trap is taken where it is due).
template <bool lower> VQR_KERNEL Rounded cdf_plain(double x, double a, double b) noexcept
{
    if (!(moderate(x) && moderate(a) && moderate(b)))
        return not_decided;
    double p;
    if (at_an_end<lower>(x, a, b, p))
        return {p, 0};
    const double u = lower ? x : b, v = lower ? a : x;
    if (!difference_is_double(u, v) || !difference_is_double(b, a))
        return not_decided;
    const double n = u - v, d = b - a;
    if (field_of(n) < field_of(d) - 1000)
        return not_decided;
    return {n / d, 0};
}

// Moderate, and below 2^1021 in magnitude: the width between two such is
// below 2^1022, so that its reciprocal is normal (and flushing cannot
// change it).
VQR_KERNEL bool moderate_half(double x) noexcept
{
    return moderate_below<2044>(x);
}

VQR_KERNEL Rounded pdf_plain(double x, double a, double b) noexcept
{
    if (!(moderate(x) && moderate_half(a) && moderate_half(b)))
        return not_decided;
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    if (x < lo || x > hi)
        return {0, 0};
    if (lo == hi || !difference_is_double(hi, lo))
        return not_decided;
    return {1 / (hi - lo), 0};
}

// A NaN result and its flags: "invalid" for a signalling NaN argument, and
// for an infinite bound, which makes the arithmetic invalid.
VQR_KERNEL Rounded nan_result(double x, double a, double b) noexcept
{
    const bool invalid = is_signalling(x) || is_signalling(a) || is_signalling(b) ||
                         (!finite(a) && !is_nan(a)) || (!finite(b) && !is_nan(b));
    return {first_nan(x, a, b, (a - a) + (b - b)), invalid ? FE_INVALID : 0};
}

// Whether the exact sum of t[0..k) is positive (1), negative (-1) or zero
// (0), or 2 where that is not settled. To nearest, two-sum is exact, so
// sweeps of it keep the sum and gather it into the last term, until that
// term outweighs the others (by twice their sum of magnitudes, far beyond
// the rounding of that sum).
template <int k> VQR_KERNEL int exact_sign(double (&t)[k]) noexcept
{
    // Most signs settle in the first sweep: the sweeps stay a loop.
#if defined(__GNUC__)
#pragma GCC unroll 1
#endif
    for (int sweep = 0; sweep < 4; ++sweep) {
        for (int i = 1; i < k; ++i) {
            const Sum s = two_diff(t[i], -t[i - 1]);
            t[i] = s.hi;
            t[i - 1] = s.lo;
        }
        double rest = 0;
        for (int i = 0; i < k - 1; ++i)
            rest += magnitude(t[i]);
        if (rest == 0)
            return t[k - 1] > 0 ? 1 : t[k - 1] < 0 ? -1 : 0;
        if (magnitude(t[k - 1]) > 2 * rest)
            return t[k - 1] > 0 ? 1 : -1;
    }
    return 2;
}

// The sign of N - c D, exactly (N = u - v, D = s - t), for c near N / D;
// with half, of N - (c + half) D. It is computed to nearest, where two-sum
// is exact, so that N and D are exact sums; the products' errors come from
// fused multiply-adds, exact while nothing underflows: c and |d.hi| above
// 2^-450, d.lo zero or above 2^-500. 2 where this does not apply or the
// sign is not settled.
template <Fma fma>
VQR_KERNEL int residual_sign(double u, double v, double s, double t, double c, double half) noexcept
{
    if (!(c > least_fast))
        return 2;
    int sign;
    {
        const ToNearest scope;
        keep(u);
        keep(v);
        keep(s);
        keep(t);
        const Sum n = two_diff(u, v), d = two_diff(s, t);
        const double p1 = c * d.hi;
        if (d.lo == 0) {
            double terms[5] = {n.lo, -fused<fma>(c, d.hi, -p1), -half * d.hi, -p1, n.hi};
            sign = exact_sign(terms);
        } else if (magnitude(d.lo) > 0x1p-500) {
            const double p2 = c * d.lo;
            double terms[8] = {-half * d.lo,
                               -fused<fma>(c, d.lo, -p2),
                               -p2,
                               n.lo,
                               -fused<fma>(c, d.hi, -p1),
                               -half * d.hi,
                               -p1,
                               n.hi};
            sign = exact_sign(terms);
        } else {
            sign = 2;
        }
        // N / D > c where N - c D has the sign of D.
        if (d.hi < 0 && sign != 2)
            sign = -sign;
        keep(sign);
    }
    return sign;
}

// Where the quotient lies within a hair of a rounding boundary between the
// adjacent doubles low and high (their midpoint to nearest; low
// upward, high downward and toward zero, the quotient being positive):
// the sign of N minus the boundary times D decides; not_decided where
// that is not settled.
template <Fma fma>
VQR_KERNEL Rounded quotient_near_boundary(double u, double v, double s, double t, double low,
                                          double high) noexcept
{
    if (bits_of(high) != bits_of(low) + 1)
        return not_decided;
    const Mode mode = rounding_mode();
    const bool nearest = mode == Mode::nearest;
    const double c = nearest || mode == Mode::upward ? low : high;
    const int sign = residual_sign<fma>(u, v, s, t, c, nearest ? (high - low) * 0.5 : 0);
    if (sign == 2)
        return not_decided;
    // To nearest the boundary is a midpoint, never the quotient itself.
    const int inexact = sign == 0 && !nearest ? 0 : FE_INEXACT;
    switch (mode) {
    case Mode::nearest:
        return {sign == 1 || (sign == 0 && (bits_of(low) & 1)) ? high : low, inexact};
    case Mode::upward:
        return {sign == 1 ? high : low, inexact};
    default:
        return {sign == -1 ? low : high, inexact};
    }
}

// The two above, out of line once per kind of fma (rare_paths.h).
template <Fma fma>
VQR_KERNEL int residual_sign_out_of_line(double u, double v, double s, double t, double c,
                                         double half) noexcept
{
    return VQR_RARE(fma, residual_sign)(u, v, s, t, c, half);
}

template <Fma fma>
VQR_KERNEL Rounded near_boundary_out_of_line(double u, double v, double s, double t, double low,
                                             double high) noexcept
{
    return VQR_RARE(fma, near_boundary)(u, v, s, t, low, high);
}

// The floating-point path for (N = u - v) / (D = s - t), given d, the
// two-sum of s - t, and inverse ~ 1 / d.hi, with least_fast < |d.hi| <
// 2^1023: the correctly rounded quotient where it can tell (the argument is
// above, beside its constants), or not_decided. Where low and high agree on q
// but q1 + q2 lies within exact_slack q of q, the sign of N - q D says
// whether q is exact.
template <Fma fma>
VQR_KERNEL Rounded quotient_fast(double u, double v, double s, double t, Sum d, double inverse) noexcept
{
    const Sum n = two_diff(u, v);
    const double q1 = n.hi * inverse;
    const double r = fused<fma>(-q1, d.hi, n.hi);
    const double q2 = (r + (n.lo - q1 * d.lo)) * inverse;
    const double e = q1 * bracket;
    const double low = q1 + (q2 - e), high = q1 + (q2 + e);
    if (!(q1 > least_fast))
        return not_decided;
    if (low != high)
        return near_boundary_out_of_line<fma>(u, v, s, t, low, high);
    if (!may_be_exact(q1, q2, low)) {
        // Every step stays clear of underflow unless one of these is small.
        const bool tiny_steps = (magnitude(q2) < 0x1p-960 && q2 != 0) ||
                                (magnitude(q1 * d.lo) < 0x1p-960 && d.lo != 0) || magnitude(d.hi) > 0x1p1021;
        return {low, tiny_steps ? FE_INEXACT : FE_INEXACT | as_raised};
    }
    const int sign = residual_sign_out_of_line<fma>(u, v, s, t, low, 0);
    return sign == 2 ? not_decided : Rounded{low, sign == 0 ? 0 : FE_INEXACT};
}

template <Fma fma>
VQR_KERNEL Rounded quotient(double u, double v, double s, double t, bool finite_differences) noexcept
{
    if (finite_differences) {
        const Sum d = two_diff(s, t);
        if (ordinary_width(d.hi)) {
            const Rounded q = quotient_fast<fma>(u, v, s, t, d, 1 / d.hi);
            if (decided(q))
                return q;
        }
    }
    return exact_quotient(u, v, s, t);
}

// The quotient in line, or where shared, out of line once per kind of fma
// (rare_paths.h): the rare paths of the CDFs, the density and the interval
// share that copy.
template <Fma fma, bool shared>
VQR_KERNEL Rounded quotient_of(double u, double v, double s, double t, bool finite_differences) noexcept
{
    if constexpr (shared)
        return VQR_RARE(fma, quotient_rounded)(u, v, s, t, finite_differences);
    else
        return quotient<fma>(u, v, s, t, finite_differences);
}

// P = (x - a) / (b - a) and Q = (b - x) / (b - a), clamped to [0, 1]; a
// point mass where a == b. NaN for a NaN argument or an infinite bound.
// One body for both, lower a constant or not: the out-of-line path has one
// for the two.
template <Fma fma, bool shared = false>
VQR_KERNEL Rounded cdf_either(double x, double a, double b, bool lower) noexcept
{
    const bool ordinary_ab = ordinary_bounds(a, b);
    if ((!ordinary_ab && (!finite(a) || !finite(b))) || x != x)
        return nan_result(x, a, b);
    double p;
    if (lower ? at_an_end<true>(x, a, b, p) : at_an_end<false>(x, a, b, p))
        return {p, as_raised};
    return quotient_of<fma, shared>(lower ? x : b, lower ? a : x, b, a, ordinary_ab);
}

template <bool lower, Fma fma> VQR_KERNEL Rounded cdf(double x, double a, double b) noexcept
{
    return cdf_either<fma>(x, a, b, lower);
}

// 1 / |b - a| between a and b, both included; +inf at a point mass.
template <Fma fma, bool shared = false> VQR_KERNEL Rounded pdf(double x, double a, double b) noexcept
{
    if (!finite(a) || !finite(b) || x != x)
        return nan_result(x, a, b);
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    if (x < lo || x > hi)
        return {0, as_raised};
    if (lo == hi)
        return {double_of(0x7ff0000000000000), FE_DIVBYZERO};
    return quotient_of<fma, shared>(1, 0, hi, lo, hi < ordinary && lo > -ordinary);
}

template <bool lower> struct Cdf {
    static constexpr bool often_rounded = true;
    template <Fma> static VQR_KERNEL Rounded plain(double x, double a, double b) noexcept
    {
        return cdf_plain<lower>(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double x, double a, double b) noexcept
    {
        return cdf<lower, fma>(x, a, b);
    }
    // The same, out of line once per kind of fma (rare_paths.h), for the
    // vector builds.
    template <Fma fma> static VQR_KERNEL Rounded elsewhere(double x, double a, double b) noexcept
    {
        return VQR_RARE(fma, cdf_rounded)(x, a, b, lower);
    }
    template <Fma fma> static VQR_KERNEL double eval(double x, double a, double b) noexcept
    {
        return correctly_rounded<Cdf, fma>(x, a, b);
    }
};

struct Pdf {
    static constexpr bool often_rounded = true;
    template <Fma> static VQR_KERNEL Rounded plain(double x, double a, double b) noexcept
    {
        return pdf_plain(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double x, double a, double b) noexcept
    {
        return pdf<fma>(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded elsewhere(double x, double a, double b) noexcept
    {
        return VQR_RARE(fma, pdf_rounded)(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL double eval(double x, double a, double b) noexcept
    {
        return correctly_rounded<Pdf, fma>(x, a, b);
    }
};

} // namespace vqr

#endif
