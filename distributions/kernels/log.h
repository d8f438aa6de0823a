/* SPDX-License-Identifier: MIT */
// log(N / D) for a positive quotient of exact differences N = u - v and
// D = s - t of finite doubles, rounded once in a given mode, or its
// negation, with the exception flags that rounding raises (Rounded): the
// kernel of the log-space CDFs and density.
//
// The arithmetic runs to nearest, whatever the caller's mode, where
// two-sum and two-product are exact. N and D are two-sums n and d, scaled
// to [1, 2) by their exponents (K the difference); q = q1 + q2 = n / d in
// double-double from one reciprocal, within 2^-100 of it (q in (1/2, 2)).
// With x = q 2^K = 2^E m, m in [1, 2), or in [1/2, 1) from i = log_halved
// on, i the top eight bits of m's fraction (log_table.h):
//
//   log(N / D) = E log(2) + t_i + log1p(z),  z = m r_i - 1, |z| <= 2^-9,
//
// with log(2) = ln2_hi + ln2_lo (ln2_hi of 42 bits, so that E ln2_hi is
// exact for |E| < 2^11, the sum within 2^-102) and t_i = -log(r_i) to
// 2^-106. Within 2^-9 of 1 that would lose z to cancellation: there z =
// -C / D instead, C = D - N as the caller gives it, as a difference of two
// doubles (b - x for logP, x - a for logQ), or as it comes from n and d,
// and log1p(z) is all there is. Both keep log(N / D) to a relative 2^-69
// (the argument is beside log_bracket), so the result rounds as hi + lo
// does but within log_bracket |hi| of a rounding boundary, and in those
// cases, and where the arguments leave this range (any magnitude from
// 2^1022, N or D below 2^-1000, |C / D| below 2^-900), log_exact.cpp
// decides in integers.
//
// The common cases run without a look at the environment (log_plain_in),
// which on some processors costs more than all the arithmetic.
#ifndef VQR_DISTRIBUTIONS_LOG_H
#define VQR_DISTRIBUTIONS_LOG_H

#include <stdint.h>

#include "core/binary64.h"
#include "core/fma.h"
#include "environment/environment.h"
#include "exact/log_exact.h"
#include "kernels/cdf.h"
#include "kernels/log_table.h"

namespace vqr {

VQR_KERNEL Sum fast_two_sum(double a, double b) noexcept // |a| >= |b|, or a == 0
{
    const double s = a + b;
    return {s, b - (s - a)};
}

VQR_KERNEL Sum two_sum(double a, double b) noexcept
{
    return two_diff(a, -b);
}

// a b = hi + lo exactly, while nothing underflows: by the fused multiply-add
// where it is an instruction, by Veltkamp's splitting and Dekker's product
// elsewhere (the own fma would be a call).
template <Fma fma> VQR_KERNEL Sum two_product(double a, double b) noexcept
{
    const double p = a * b;
    if (fma == Fma::instruction)
        return {p, fused<fma>(a, b, -p)};
    const double ca = a * 134217729.0, cb = b * 134217729.0;
    const double ah = ca - (ca - a), al = a - ah, bh = cb - (cb - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

constexpr double ln2_hi = 0x1.62e42fefa38p-1, ln2_lo = 0x1.ef35793c7673p-45;

// The error bound, relative to |hi|: 2^-69, where the terms below come to
// 2^-69.74 (2^-69.96 with the fma), relative to |z|, and |z| <= 1.001
// |log x| in both paths (x at least 2^-9 from 1 in the table path).
//
// - log1p's tail T = z^3 P(z), |T| <= 2^-19.58 |z|, lies within 2^-50.54
//   T of the same steps done exactly (2^-50.83 T with the fma: Gappa,
//   tests/proofs/log_tail.py, for |zh| from 2^-300; below, T is too small
//   to matter), so 2^-70.12 |z|; and it is added last, rounded once,
//   2^-53 (T + 2^-51 |log x|) <= 2^-72.57 |z|.
// - The series to z^8 leaves |z|^9 / 9 <= 2^-75.17 |z|; c3 = RN(1/3),
//   2^-55.58 |z|^3 <= 2^-73.58 |z|.
// - The rest is below 2^-90 |log x|. q1 + q2 lies within 2^-100 of n / d:
//   q1 = n.hi RN(1 / d.hi) within two ulps of n.hi / d.hi, its remainder
//   rounded once (as in cdf.h); so does the near-one quotient -C / D,
//   relative to it; d's scaled low part and the terms underflowing add at
//   most 2^-1074 absolute, against 2^-901. E log(2): 2200 |E| 2^-102 +
//   |E ln2_lo| 2^-53 <= 2^-81 |E|, against |log x| >= 0.34 |E| where E !=
//   0; t_i, 2^-106. z in the table path (m r_i - 1 exact by a
//   two-product and Sterbenz's lemma) is exact but for q2 r_i (two
//   roundings, 2^-103), and two-sum leaves |zl| <= 2^-53 |zh|; z^2 is a
//   two-product with 2 zh zl added, zl z^2 goes into the tail, what is
//   left of zl, zl z^3, is below 2^-80 |z|. The low parts but the tail add
//   up within 2^-101 |log x|. With C from n and d, its test below keeps C
//   within 2^-97 of itself.
constexpr double log_bracket = 0x1p-69;

// x - q y for q within two ulps of x / y: rounded once, where it is not a
// double (within 2^-53 of itself).
template <Fma fma> VQR_KERNEL double remainder(double x, double q, double y) noexcept
{
    if (fma == Fma::instruction)
        return fused<fma>(-q, y, x);
    const Sum p = two_product<fma>(q, y);
    return (x - p.hi) - p.lo;
}

// a b + c, fused where the fma is an instruction.
template <Fma fma> VQR_KERNEL double mul_add(double a, double b, double c) noexcept
{
    return fma == Fma::instruction ? fused<fma>(a, b, c) : a * b + c;
}

// log1p(zh + zl) = hi + lo + tail for |zh + zl| <= 2^-9, |zl| <= 2^-53
// |zh|: z - z^2 / 2 as hi + lo, lo within 2^-52 |z|, and the tail z^3 P(z)
// apart (up to 2^-19.5 |z|), its polynomial by Estrin's scheme, so that
// the caller adds it last.
struct Log1p {
    double hi, lo, tail;
};

template <Fma fma> VQR_KERNEL Log1p log1p_near_zero(double zh, double zl) noexcept
{
    constexpr double c3 = 0x1.5555555555555p-2, c4 = -0x1p-2, c5 = 0x1.999999999999ap-3,
                     c6 = -0x1.5555555555555p-3, c7 = 0x1.2492492492492p-3, c8 = -0x1p-3;
    const Sum sq = two_product<fma>(zh, zh);
    const double sq_lo = sq.lo + 2 * zh * zl;
    const double high = mul_add<fma>(sq.hi, mul_add<fma>(c8, zh, c7), mul_add<fma>(c6, zh, c5));
    const double p = mul_add<fma>(sq.hi, high, mul_add<fma>(c4, zh, c3));
    const double tail = sq.hi * mul_add<fma>(zh, p, zl);
    const Sum a = fast_two_sum(zh, -0.5 * sq.hi);
    return {a.hi, a.lo + (zl - 0.5 * sq_lo), tail};
}

// The double that every value within err of r.hi + r.lo (a two-sum)
// rounds to in the mode, or 0 where that cannot be told; for |hi| from
// 2^-901 up and below 2^1021, err at most 2^-58 |hi|. Shared by the
// logarithm (below) and the exponential (exp.h). To nearest, where
// both ends of the bracket, rounded, agree (their own rounding, within
// 2^-105 |hi|, is inside the bracket's slack); in the directed modes by
// the sign of lo where |lo| > err: the value lies beyond hi on lo's side,
// short of the next double.
VQR_KERNEL double bracket_rounded(Sum r, double err, Mode mode) noexcept
{
    if (mode == Mode::nearest) {
        const double low = r.hi + (r.lo - err), high = r.hi + (r.lo + err);
        return low == high ? low : 0;
    }
    if (!(magnitude(r.lo) > err))
        return 0;
    const bool above = r.lo > 0;
    const bool step = mode == Mode::upward ? above : mode == Mode::downward ? !above : above != (r.hi > 0);
    if (!step)
        return r.hi;
    const bool away = above == (r.hi > 0);
    return double_of(away ? bits_of(r.hi) + 1 : bits_of(r.hi) - 1);
}

// The double hi + lo rounds to in the mode, or 0 where it is within
// log_bracket |hi| of a rounding boundary (|lo| <= 2^-19 |hi|, |hi| from
// 2^-901 up, so that neither it nor its neighbours is subnormal). To
// nearest, where both ends of the bracket, rounded, agree: lo +- err is
// within 2^-72 |hi| of itself, inside the 2^-70.3 |hi| the bracket leaves
// beyond the bound. In the directed modes, by the sign of what is left of
// lo once hi + lo is made a double and at most half an ulp.
VQR_KERNEL double log_rounded(Sum r, Mode mode) noexcept
{
    if (mode != Mode::nearest)
        r = fast_two_sum(r.hi, r.lo);
    return bracket_rounded(r, magnitude(r.hi) * log_bracket, mode);
}

// z = -(ch + cl) / D, D = dh + dl with dh in [1, 2) and inverse = 1 / dh.
template <Fma fma> VQR_KERNEL Sum near_one(Sum c, Sum d, double inverse) noexcept
{
    const double z1 = c.hi * inverse;
    const double z2 = (remainder<fma>(c.hi, z1, d.hi) + (c.lo - z1 * d.lo)) * inverse;
    return fast_two_sum(-z1, -z2);
}

// Scales x to [1, 2) by its exponent (x normal, below 2^1023).
VQR_KERNEL double scale_of(double x) noexcept
{
    return double_of(static_cast<uint64_t>(2046 - field_of(x)) << 52);
}

VQR_KERNEL bool log_fast_range(double x) noexcept
{
    return magnitude(x) < 0x1p1022;
}

// Whether lo is zero or within 2^k of hi, on the bits.
VQR_KERNEL bool within(double hi, double lo, int k) noexcept
{
    return lo == 0 || field_of(lo) + k >= field_of(hi);
}

// log(N / D) as r = hi + lo, within log_bracket |hi| (|lo| <= 2^-19 |hi|,
// |hi| from 2^-901 up), where the fast path applies; or that N == D. With
// given, C = w - y; without, from n and d.
//
// Where plain, the steps also stay clear of underflow, so that the flags
// they raise are inexact alone: for moderate arguments (cdf.h), n.lo and
// d.lo within 2^600 of n.hi and d.hi, C within 2^600 of its low part and
// 2^300 of D, and z zero or from 2^-300 up with its low part zero or from
// 2^-700, every product and quotient on the way is zero or above 2^-1010.
enum class Approximation { found, one, outside };

template <bool plain, Fma fma>
VQR_KERNEL Approximation log_approximation(bool given, double u, double v, double s, double t, double w,
                                           double y, Sum &r) noexcept
{
    Sum n = two_diff(u, v), d = two_diff(s, t);
    const bool negative = d.hi < 0;
    if (negative) {
        n = {-n.hi, -n.lo};
        d = {-d.hi, -d.lo};
    }
    if (!(n.hi >= 0x1p-1000 && d.hi >= 0x1p-1000))
        return Approximation::outside;
    if (plain && !(within(n.hi, n.lo, 600) && within(d.hi, d.lo, 600)))
        return Approximation::outside;
    const int K = field_of(n.hi) - field_of(d.hi);
    const double sn = scale_of(n.hi), sd = scale_of(d.hi);
    const Sum ns = {n.hi * sn, n.lo * sn}, ds = {d.hi * sd, d.lo * sd};
    const double inverse = 1 / ds.hi, q1 = ns.hi * inverse;
    const double q2 = (remainder<fma>(ns.hi, q1, ds.hi) + (ns.lo - q1 * ds.lo)) * inverse;

    const uint64_t fraction = bits_of(q1) & (implicit_bit - 1);
    const int E = K + field_of(q1) - 1023;
    const bool one = (E == 0 && fraction < uint64_t(1) << 43) ||
                     (E == -1 && fraction >= implicit_bit - (uint64_t(1) << 44));
    Sum z;
    LogEntry entry = {1, 0, 0};
    double e = 0;
    if (one) {
        Sum c;
        if (given) {
            c = two_diff(w, y);
            if (negative)
                c = {-c.hi, -c.lo};
        } else {
            // n.hi and d.hi lie within a factor of two: h is exact.
            const double h = d.hi - n.hi;
            const Sum g = two_diff(d.lo, n.lo);
            const Sum c1 = two_sum(h, g.hi);
            c = {c1.hi, c1.lo + g.lo};
            if (!(magnitude(c.lo) * 0x1p45 <= magnitude(c.hi)))
                return Approximation::outside;
        }
        if (c.hi == 0)
            return Approximation::one;
        if (plain && !(field_of(c.hi) + 300 >= field_of(d.hi) && within(c.hi, c.lo, 600)))
            return Approximation::outside;
        c = {c.hi * sd, c.lo * sd};
        if (!(magnitude(c.hi) >= 0x1p-900))
            return Approximation::outside;
        z = near_one<fma>(c, ds, inverse);
    } else {
        const int i = static_cast<int>(fraction >> 44);
        const bool halved = i >= log_halved;
        entry = log_table[i];
        e = E + halved;
        const double m = double_of(fraction | static_cast<uint64_t>(halved ? 1022 : 1023) << 52);
        const double tail = q2 * double_of(static_cast<uint64_t>(2046 - field_of(q1) - halved) << 52);
        const Sum mr = two_product<fma>(m, entry.r);
        z = two_sum(mr.hi - 1, mr.lo + tail * entry.r);
    }
    if (plain &&
        !(z.hi == 0 || (field_of(z.hi) >= 1023 - 300 && (z.lo == 0 || field_of(z.lo) >= 1023 - 700))))
        return Approximation::outside;
    const Log1p l = log1p_near_zero<fma>(z.hi, z.lo);
    if (one) {
        r = {l.hi, l.lo + l.tail};
    } else {
        const Sum b = fast_two_sum(e * ln2_hi, entry.t_hi);
        const Sum h = fast_two_sum(b.hi, l.hi);
        r = {h.hi, ((h.lo + b.lo) + ((e * ln2_lo + entry.t_lo) + l.lo)) + l.tail};
    }
    return Approximation::found;
}

// The fast path: the correctly rounded log, negated where asked, or
// not_decided.
template <Fma fma>
VQR_KERNEL Rounded log_fast(bool given, double u, double v, double s, double t, double w, double y, Mode mode,
                            bool negated) noexcept
{
    Sum r;
    switch (log_approximation<false, fma>(given, u, v, s, t, w, y, r)) {
    case Approximation::one:
        return {negated ? -0.0 : 0.0, 0};
    case Approximation::outside:
        return not_decided;
    default: {
        // log_rounded gives 0 where it cannot tell; 0 is no result here.
        const double value = log_rounded(negated ? Sum{-r.hi, -r.lo} : r, mode);
        return value != 0 ? Rounded{value, FE_INEXACT} : not_decided;
    }
    }
}

// Whether the caller rounds to nearest, told by two additions (which
// raise inexact): 1 + 3/4 ulp and 1 + 1/2 ulp round apart only there
// (upward both to 1 + ulp, downward and toward zero both to 1).
VQR_KERNEL bool rounds_to_nearest() noexcept
{
    double one = 1;
    keep(one);
    return one + 0x1.8p-53 != one + 0x1p-53;
}

// The common cases without a look at the environment, as cdf_plain has
// them: moderate arguments, a quotient known from the bits not to be 1
// (so that inexact is due), the caller rounding to nearest, and the plain
// fast path; then its steps raise exactly the flags due. {value, 0}, or
// not_decided.
template <bool given, Fma fma>
VQR_KERNEL Rounded log_plain_in(double u, double v, double s, double t, double w, double y,
                                bool negated) noexcept
{
    const Rounded no = not_decided;
    if (!(moderate(u) && moderate(v) && moderate(s) && moderate(t) &&
          (!given || (moderate(w) && moderate(y)))))
        return no;
    if (given) {
        if (w == y)
            return no;
    } else {
        // The bits tell only that a difference is a double, not that it is
        // not one (2^53 - (2^53 - 1) is): N == D unless one difference is
        // known to be a double, and then the other, computed, differs from
        // it. Where N == D both are doubles and the subtractions exact, so
        // this raises inexact only where the log is inexact.
        if (!difference_is_double(u, v) && !difference_is_double(s, t))
            return no;
        if (u - v == s - t)
            return no;
    }
    if (!rounds_to_nearest())
        return no;
    Sum r;
    if (log_approximation<true, fma>(given, u, v, s, t, w, y, r) != Approximation::found)
        return no;
    const double value = log_rounded(negated ? Sum{-r.hi, -r.lo} : r, Mode::nearest);
    return value != 0 ? Rounded{value, 0} : no;
}

// Runs the fast path to nearest, then the exact one where it gave up.
// Rare: out of line, once for the four functions.
template <Fma fma>
VQR_COLD Rounded log_quotient_in(bool given, double u, double v, double s, double t, double w, double y,
                                 Mode mode, bool negated) noexcept
{
    if (log_fast_range(u) && log_fast_range(v) && log_fast_range(s) && log_fast_range(t) &&
        (!given || (log_fast_range(w) && log_fast_range(y)))) {
        Rounded r;
        {
            const ToNearest scope;
            keep(u);
            keep(v);
            keep(s);
            keep(t);
            keep(w);
            keep(y);
            r = log_fast<fma>(given, u, v, s, t, w, y, mode, negated);
            keep(r.value);
        }
        if (decided(r))
            return r;
    }
    return log_exact(u, v, s, t, mode, negated);
}

// log((u - v) / (s - t)), the quotient positive, with w - y == (s - t) -
// (u - v) exactly; negated where asked (-log: rounding -L in a mode is
// negating L rounded in the mirrored one); in the mode given or the
// caller's. The flags are those due, not those the steps raised.
template <Fma fma>
VQR_KERNEL Rounded log_quotient(double u, double v, double s, double t, double w, double y, bool negated,
                                Mode mode = rounding_mode()) noexcept
{
    return log_quotient_in<fma>(true, u, v, s, t, w, y, mode, negated);
}

// The same where the caller has no complement at hand.
template <Fma fma>
VQR_KERNEL Rounded log_quotient(double u, double v, double s, double t, bool negated,
                                Mode mode = rounding_mode()) noexcept
{
    return log_quotient_in<fma>(false, u, v, s, t, 0, 0, mode, negated);
}

// The common cases of each, without a look at the environment.
template <Fma fma>
VQR_KERNEL Rounded log_quotient_plain(double u, double v, double s, double t, double w, double y,
                                      bool negated) noexcept
{
    return log_plain_in<true, fma>(u, v, s, t, w, y, negated);
}

template <Fma fma>
VQR_KERNEL Rounded log_quotient_plain(double u, double v, double s, double t, bool negated) noexcept
{
    return log_plain_in<false, fma>(u, v, s, t, 0, 0, negated);
}

} // namespace vqr

#endif
