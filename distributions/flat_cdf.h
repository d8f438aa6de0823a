// The arithmetic of the flat CDFs and density: (x - a) / (b - a),
// (b - x) / (b - a) and 1 / |b - a|, each rounded once from its exact value.
//
// Floating point gets close: the differences as unevaluated sums hi + lo
// (exact to nearest, and within a few units of lo's last place in the
// directed modes), then q1 = nh / dh, its remainder by a fused multiply-add
// (exact: q1 is within an ulp of nh / dh), and the correction q2. The
// exact quotient is within 2^-46 ulp(q1) of q1 + q2 in every rounding mode;
// the rounding boundaries of every mode (doubles, and midpoints between
// them, in q1's binade and the ones beside it) are multiples of a quarter
// ulp of q1. Where q1 + q2 lies more than 2^-20 quarter ulps from any such
// multiple, the exact quotient and q1 + q2 round alike in every mode, and
// the one addition q1 + q2 rounds it in the caller's. Near a boundary, or
// on one, a quotient of exact differences is decided to nearest by the
// sign of its exact remainder. Everything else (near a boundary with inexact
// differences, results outside [2^-960, 2^960], operands that could
// overflow a difference) is rounded exactly, in integers
// (exact_quotient.cpp).
#ifndef VQR_DISTRIBUTIONS_FLAT_CDF_H
#define VQR_DISTRIBUTIONS_FLAT_CDF_H

#include <stdint.h>
#include <string.h>

#include "exact_quotient.h"
#include "flat_kernel.h"
#include "rounding_mode.h"

namespace vqr {

VQR_KERNEL uint64_t bits_of(double x) noexcept
{
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

VQR_KERNEL double double_of(uint64_t u) noexcept
{
    double x;
    memcpy(&x, &u, sizeof x);
    return x;
}

VQR_KERNEL double magnitude(double x) noexcept
{
    return double_of(bits_of(x) & 0x7fffffffffffffff);
}

// True for finite x, without a comparison that a NaN would make signal.
VQR_KERNEL bool finite(double x) noexcept
{
    return (bits_of(x) & 0x7ff0000000000000) != 0x7ff0000000000000;
}

// x - y as hi + lo (Knuth's two-sum).
struct Sum {
    double hi, lo;
};
VQR_KERNEL Sum difference(double x, double y) noexcept
{
    const double s = x - y;
    const double y1 = s - x;
    return {s, (x - (s - y1)) - (y + y1)};
}

// (u - v) / (s - t), positive, rounded once.
template <Fma fma> VQR_KERNEL double quotient(double u, double v, double s, double t) noexcept
{
    const double limit = 0x1p1022;
    if (magnitude(u) < limit && magnitude(v) < limit && magnitude(s) < limit && magnitude(t) < limit) {
        const Sum n = difference(u, v), d = difference(s, t);
        const double q1 = n.hi / d.hi;
        if (magnitude(n.hi) > 0x1p-960 && q1 > 0x1p-960 && q1 < 0x1p960) {
            const double r = fused<fma>(-q1, d.hi, n.hi);
            const double q2 = (r + (n.lo - q1 * d.lo)) / d.hi;
            // q2 in quarter ulps of q1, and the nearest whole number of them.
            const double quarter = double_of((bits_of(q1) & 0x7ff0000000000000) - (uint64_t(54) << 52));
            const double y = q2 / quarter;
            if (magnitude(y) < 64) {
                const double k = static_cast<double>(static_cast<int>(y)), f = y - k;
                const double nearest = f > 0.5 ? k + 1 : f < -0.5 ? k - 1 : k;
                if (magnitude(y - nearest) > 0x1p-20)
                    return q1 + q2;
                // Near q1 + nearest quarters. With both differences exact,
                // r is N - q1 D exactly, and one more fused multiply-add
                // gives the sign of N - (q1 + nearest quarters) D: the
                // quotient is q1 itself, or lies on a known side, where half
                // a quarter more or less stands for it. Only to nearest does
                // lo == 0 prove a difference exact.
                if (n.lo == 0 && d.lo == 0 && rounding_mode() == Mode::nearest) {
                    const double side = fused<fma>(-nearest * quarter, d.hi, r);
                    if (side == 0 && nearest == 0)
                        return q1;
                    if (side != 0)
                        return q1 + (nearest + (side > 0 ? 0.5 : -0.5)) * quarter;
                }
            }
        }
    }
    return exact_quotient(u, v, s, t);
}

// P = (x - a) / (b - a) and Q = (b - x) / (b - a), clamped to [0, 1]; a
// point mass where a == b.
template <bool lower, Fma fma> VQR_KERNEL double cdf(double x, double a, double b) noexcept
{
    if (!finite(a) || !finite(b))
        return (a - a) + (b - b);
    if (x != x)
        return x + a;
    const double below = lower ? 0 : 1, above = lower ? 1 : 0;
    if (a == b)
        return x < a ? below : above;
    if (a < b ? x <= a : x >= a)
        return below;
    if (a < b ? x >= b : x <= b)
        return above;
    return lower ? quotient<fma>(x, a, b, a) : quotient<fma>(b, x, b, a);
}

// 1 / |b - a| between a and b, both included; +inf at a point mass.
template <Fma fma> VQR_KERNEL double pdf(double x, double a, double b) noexcept
{
    if (!finite(a) || !finite(b))
        return (a - a) + (b - b);
    if (x != x)
        return x + a;
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    if (x < lo || x > hi)
        return 0;
    if (lo == hi)
        return 1 / magnitude(hi - lo);
    return quotient<fma>(1, 0, hi, lo);
}

template <bool lower> struct Cdf {
    template <Fma fma> static VQR_KERNEL double eval(double x, double a, double b) noexcept
    {
        return cdf<lower, fma>(x, a, b);
    }
};

struct Pdf {
    template <Fma fma> static VQR_KERNEL double eval(double x, double a, double b) noexcept
    {
        return pdf<fma>(x, a, b);
    }
};

} // namespace vqr

#endif
