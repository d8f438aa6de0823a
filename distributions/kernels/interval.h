/* SPDX-License-Identifier: MIT */
// The probability of an interval, P(x0 < X <= x1) = (c(x1) - c(x0)) /
// (hi - lo) for the flat distribution on [lo, hi] (the smaller and the
// larger of a and b), c clamping to [lo, hi], and its logarithm; each
// rounded once from its exact value, with the flags of that rounding.
//
// Clamped, the ends are doubles of the support, and the probability is a
// quotient of two exact differences, as the CDFs' are: cdf.h's quotient
// rounds it (its single division where both differences are doubles, its
// bracket, its exact sign, exact_quotient.cpp), and log.h's log_quotient
// its logarithm. Next to 1 the logarithm is as small as the probability
// outside the interval, (c0 - lo) + (hi - c1), which is exact: log.h's
// plain path forms it from the exact two-sums of N and D (or gives up);
// behind it, with one end clamped it is given as one difference of
// doubles, hi - c1 or c0 - lo, as logP gives b - x, and with both inside
// formed again, or left to log_exact.cpp.
#ifndef VQR_DISTRIBUTIONS_INTERVAL_H
#define VQR_DISTRIBUTIONS_INTERVAL_H

#include "kernels/cdf.h"
#include "kernels/log.h"
#include "kernels/log_cdf.h"

namespace vqr {

// The interval clamped to the support, lo <= c0 < c1 <= hi, lo < hi.
struct Clamped {
    double c0, c1, lo, hi;
};

// Whether the probability is 0 or 1 without arithmetic, and then it in p:
// a point mass's (1 where x0 < a <= x1), 0 where x0 >= x1 or both ends
// clamp to one bound, 1 where they clamp to both. Else the clamped ends.
VQR_KERNEL bool interval_at_an_end(double x0, double x1, double a, double b, Clamped &c, double &p) noexcept
{
    if (a == b) {
        p = x0 < a && a <= x1 ? 1.0 : 0.0;
        return true;
    }
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    // Selects that compile to minimum and maximum instructions, without
    // branches (neither x is NaN here).
    double c0 = x0 > lo ? x0 : lo, c1 = x1 > lo ? x1 : lo;
    c0 = c0 < hi ? c0 : hi;
    c1 = c1 < hi ? c1 : hi;
    c = {c0, c1, lo, hi};
    if (!(c0 < c1))
        p = 0.0;
    else if (c0 == lo && c1 == hi)
        p = 1.0;
    else
        return false;
    return true;
}

// NaN for a NaN argument (the first, quieted) or an infinite bound, as
// nan_result has it.
VQR_KERNEL bool interval_nan(double x0, double x1, double a, double b, Rounded &r) noexcept
{
    if ((ordinary_bounds(a, b) || (finite(a) && finite(b))) && x0 == x0 && x1 == x1)
        return false;
    r = nan_result(x0 != x0 ? x0 : x1, a, b);
    if (is_signalling(x0) || is_signalling(x1))
        r.flags |= FE_INVALID;
    return true;
}

template <Fma fma, bool shared = false>
VQR_KERNEL Rounded interval(double x0, double x1, double a, double b) noexcept
{
    Rounded r;
    if (interval_nan(x0, x1, a, b, r))
        return r;
    Clamped c;
    double p;
    if (interval_at_an_end(x0, x1, a, b, c, p))
        return {p, as_raised};
    return quotient_of<fma, shared>(c.c1, c.c0, c.hi, c.lo, ordinary_bounds(a, b));
}

// The clamped ends' quotient (c1 - c0) / (hi - lo) for moderate arguments,
// whose differences are finite: settled in line, as the CDFs' is, out of
// line where the caller's environment flushes or traps (its ends are their
// own clamps there).
struct ClampedQuotient {
    static constexpr bool often_rounded = true;
    template <Fma fma> static VQR_KERNEL Rounded rounded(double c1, double c0, double hi, double lo) noexcept
    {
        return quotient<fma>(c1, c0, hi, lo, true);
    }
    template <Fma fma>
    static VQR_KERNEL Rounded elsewhere(double c1, double c0, double hi, double lo) noexcept
    {
        return VQR_RARE(fma, interval_rounded)(c0, c1, lo, hi);
    }
};

// The common cases as cdf_plain has them (moderate arguments, differences
// that are doubles and a normal quotient: one division), the rest of the
// moderate ones by the clamped quotient, clamped once; the others (NaN,
// infinite or huge arguments) out of line.
struct Interval {
    template <Fma fma> static VQR_KERNEL Rounded rounded(double x0, double x1, double a, double b) noexcept
    {
        return VQR_RARE(fma, interval_rounded)(x0, x1, a, b);
    }
    template <Fma fma> static VQR_KERNEL double eval(double x0, double x1, double a, double b) noexcept
    {
        if (__builtin_expect(!(moderate(x0) && moderate(x1) && moderate(a) && moderate(b)), 0))
            return settle<Interval, fma>(x0, x1, a, b);
        Clamped c;
        double p;
        if (interval_at_an_end(x0, x1, a, b, c, p))
            return p;
        if (difference_is_double(c.c1, c.c0) && difference_is_double(c.hi, c.lo)) {
            const double n = c.c1 - c.c0, d = c.hi - c.lo;
            if (field_of(n) >= field_of(d) - 1000)
                return n / d;
        }
        return settle_in_line<ClampedQuotient, fma, true>(c.c1, c.c0, c.hi, c.lo);
    }
};

// The complement D - N as w - y where one end is clamped to its bound
// (then N = c1 - c0 is c1 - lo or hi - c0); false where both lie inside.
VQR_KERNEL bool clamped_complement(const Clamped &c, double &w, double &y) noexcept
{
    const bool from_lo = c.c0 == c.lo;
    w = from_lo ? c.hi : c.c0;
    y = from_lo ? c.c1 : c.lo;
    return from_lo || c.c1 == c.hi;
}

template <Fma fma> VQR_KERNEL Rounded log_interval(double x0, double x1, double a, double b) noexcept
{
    Rounded r;
    if (interval_nan(x0, x1, a, b, r))
        return r;
    Clamped c;
    double p, w, y;
    if (interval_at_an_end(x0, x1, a, b, c, p))
        return p == 0 ? Rounded{minus_infinity, FE_DIVBYZERO} : Rounded{0.0, 0};
    if (clamped_complement(c, w, y))
        return log_quotient<fma>(c.c1, c.c0, c.hi, c.lo, w, y, false);
    return log_quotient<fma>(c.c1, c.c0, c.hi, c.lo, false);
}

struct LogInterval {
    static constexpr bool often_rounded = true;
    template <Fma fma> static VQR_KERNEL Rounded elsewhere(double x0, double x1, double a, double b) noexcept
    {
        return rounded_out_of_line<LogInterval, fma>(x0, x1, a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded plain(double x0, double x1, double a, double b) noexcept
    {
        if (!(moderate(x0) && moderate(x1) && moderate(a) && moderate(b)))
            return not_decided;
        Clamped c;
        double p;
        if (interval_at_an_end(x0, x1, a, b, c, p))
            return {p == 0 ? log_of_zero(-1) : 0.0, 0};
        // One inlined path: the complement from n and d (log.h).
        return log_quotient_plain<fma>(c.c1, c.c0, c.hi, c.lo, false);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double x0, double x1, double a, double b) noexcept
    {
        return log_interval<fma>(x0, x1, a, b);
    }
    template <Fma fma> static VQR_KERNEL double eval(double x0, double x1, double a, double b) noexcept
    {
        return correctly_rounded<LogInterval, fma>(x0, x1, a, b);
    }
};

} // namespace vqr

#endif
