/* SPDX-License-Identifier: MIT */
// The flat distribution in log space: log P, log Q, the log of the density
// and the entropy, each the exact value rounded once (log.h), with the
// flags of that rounding. Where P or Q is exactly 0 (x at or beyond its
// bound), outside the closed interval for the density, and for a point
// mass's entropy, the value is an exact -inf from finite arguments, as
// log 0 is, and raises divide-by-zero; so does the density's +inf at a
// point mass's atom. An exact 1 gives +0, raising nothing.
#ifndef VQR_DISTRIBUTIONS_LOG_CDF_H
#define VQR_DISTRIBUTIONS_LOG_CDF_H

#include "kernels/cdf.h"
#include "kernels/log.h"
#include "kernels/log_lane.h"

namespace vqr {

// -inf or +inf by a division, which raises divide-by-zero (and traps where
// that is unmasked) as log 0 would.
VQR_KERNEL double log_of_zero(double sign) noexcept
{
    double zero = 0;
    keep(zero);
    return sign / zero;
}

constexpr double minus_infinity = -__builtin_huge_val(), plus_infinity = __builtin_huge_val();

// log P = log((x - a) / (b - a)), near b from its complement b - x; log Q
// likewise from (b - x) / (b - a) and x - a.
template <bool lower, Fma fma> VQR_KERNEL Rounded log_cdf(double x, double a, double b) noexcept
{
    if ((!ordinary_bounds(a, b) && (!finite(a) || !finite(b))) || x != x)
        return nan_result(x, a, b);
    double p;
    if (at_an_end<lower>(x, a, b, p))
        return p == 0 ? Rounded{minus_infinity, FE_DIVBYZERO} : Rounded{0.0, 0};
    return lower ? log_quotient<fma>(x, a, b, a, b, x, false) : log_quotient<fma>(b, x, b, a, x, a, false);
}

template <bool lower> struct LogCdf {
    // Without the fma instruction settled in line, the slow path out of
    // line (log.h): measured, a call costs its plain path some 8 %. With
    // it the one-lane path leaves few cases, and settling in line would
    // cost every call its registers' saving.
    static constexpr bool often_rounded = baseline_fma != Fma::instruction;
    template <Fma fma> static VQR_KERNEL Rounded elsewhere(double x, double a, double b) noexcept
    {
        return rounded_out_of_line<LogCdf, fma>(x, a, b);
    }
    // Where the fma is an instruction, arguments in a box take one lane of
    // the vector logarithm (log_lane.h), the others log.h's path, out of
    // line.
    template <Fma fma> static VQR_KERNEL Rounded plain(double x, double a, double b) noexcept
    {
        if constexpr (fma == Fma::instruction) {
            if (__builtin_expect(in_box(x, a, b) && inside(x, a, b), 1))
                return lower ? log_cdf_lane<fma>(x, a, a, b, b, x) : log_cdf_lane<fma>(b, x, a, b, x, a);
            return plain_out_of_line<fma>(x, a, b);
        }
        return plain_by_table<fma>(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded plain_by_table(double x, double a, double b) noexcept
    {
        double p;
        if (!moderate(x) || !moderate(a) || !moderate(b))
            return not_decided;
        if (at_an_end<lower>(x, a, b, p))
            return {p == 0 ? log_of_zero(-1) : 0.0, 0};
        return lower ? log_quotient_plain<fma>(x, a, b, a, b, x, false)
                     : log_quotient_plain<fma>(b, x, b, a, x, a, false);
    }
    template <Fma fma> static VQR_OUT_OF_LINE Rounded plain_out_of_line(double x, double a, double b) noexcept
    {
        return plain_by_table<fma>(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double x, double a, double b) noexcept
    {
        return log_cdf<lower, fma>(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL double eval(double x, double a, double b) noexcept
    {
        return correctly_rounded<LogCdf, fma>(x, a, b);
    }
};

// -log |b - a| between a and b, both included; -inf outside, +inf at a
// point mass. A width of 1 gives +0, the log of a density of 1.
template <Fma fma> VQR_KERNEL Rounded logpdf(double x, double a, double b) noexcept
{
    if (!finite(a) || !finite(b) || x != x)
        return nan_result(x, a, b);
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    if (x < lo || x > hi)
        return {minus_infinity, FE_DIVBYZERO};
    if (lo == hi)
        return {plus_infinity, FE_DIVBYZERO};
    // An exact 0 (a width of 1) is +0; a tiny one rounded to zero keeps its
    // sign.
    const Rounded r = log_quotient<fma>(hi, lo, 1, 0, true);
    return {r.value == 0 && !(r.flags & FE_INEXACT) ? 0.0 : r.value, r.flags};
}

struct LogPdf {
    template <Fma fma> static VQR_KERNEL Rounded plain(double x, double a, double b) noexcept
    {
        if (!moderate(x) || !moderate(a) || !moderate(b))
            return not_decided;
        const double lo = a < b ? a : b, hi = a < b ? b : a;
        if (x < lo || x > hi)
            return {log_of_zero(-1), 0};
        if (lo == hi)
            return {log_of_zero(1), 0};
        return log_quotient_plain<fma>(hi, lo, 1, 0, true);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double x, double a, double b) noexcept
    {
        return logpdf<fma>(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL double eval(double x, double a, double b) noexcept
    {
        return correctly_rounded<LogPdf, fma>(x, a, b);
    }
};

// log |b - a|, the differential entropy; -inf for a point mass.
template <Fma fma> VQR_KERNEL Rounded entropy(double a, double b) noexcept
{
    if (!finite(a) || !finite(b))
        return nan_result(a, a, b);
    if (a == b)
        return {minus_infinity, FE_DIVBYZERO};
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    return log_quotient<fma>(hi, lo, 1, 0, false);
}

// As correctly_rounded (cdf.h) takes the functions of the bounds.
struct Entropy {
    template <Fma fma> static VQR_KERNEL Rounded plain(double a, double b) noexcept
    {
        if constexpr (fma == Fma::instruction) {
            if (__builtin_expect(in_box(a, b, b) && a != b, 1))
                return a < b ? log_width_lane<fma>(b, a) : log_width_lane<fma>(a, b);
            return plain_out_of_line<fma>(a, b);
        }
        return plain_by_table<fma>(a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded plain_by_table(double a, double b) noexcept
    {
        if (!moderate(a) || !moderate(b))
            return not_decided;
        if (a == b)
            return {log_of_zero(-1), 0};
        const double lo = a < b ? a : b, hi = a < b ? b : a;
        return log_quotient_plain<fma>(hi, lo, 1, 0, false);
    }
    template <Fma fma> static VQR_OUT_OF_LINE Rounded plain_out_of_line(double a, double b) noexcept
    {
        return plain_by_table<fma>(a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double a, double b) noexcept
    {
        return entropy<fma>(a, b);
    }
};

} // namespace vqr

#endif
