/* SPDX-License-Identifier: MIT */
// The CDFs and the density, one call at a time, with AVX-512F (the avx512
// build's scalar forms). AVX-512F rounds a scalar operation by its own
// encoding ({rn-sae}, {rd-sae}), whatever the caller's mode, and such an
// operation raises nothing: every step but the last is one of those, and
// the last, in the caller's mode, rounds its exact value as the quotient
// would and raises exactly its flags (traps included). So nothing is raised
// that is not due, nothing is cleared, and the environment is never read.
// What these paths cannot decide goes to the fma build's scalar form.
//
// With lo = min(a, b) and hi = max(a, b), the width is D = hi - lo and the
// numerator N = x - lo or hi - x, both positive for x inside; their
// two-sums n and d are exact, and their low parts zero exactly where the
// difference is a double. Then q = N / D, for quotients above 2^-450 and
// widths in [2^-450, 2^450]:
//
//   D a double     y = RN(q), and the fused multiply-add
//                  y + RN(N - y D) RN(1 / D) / 2 in the caller's mode,
//                  whose exact value lies strictly between y and q, or is
//                  y where q is (FastCdf's argument, cdf_array.h): no
//                  double and no midpoint lies there, so it rounds as q;
//   otherwise      quotient_fast's bracket (cdf.h) around q1 + q2, its
//                  ends rounded to nearest and downward: where both
//                  agree, the bracket holds no double and no midpoint, and
//                  q1 + q2, inside it, rounded in the caller's mode gives
//                  q (inexact: no double is there, q among them);
//
// and n.hi / d.hi in the caller's mode where both are doubles and that is
// normal: first for the density, whose numerator is 1; for the CDFs only
// beyond that range, as on most data a branch between an exact and an
// inexact numerator would go either way at random.
//
// Subnormals never matter: the arguments are moderate (cdf.h), every
// difference of them is zero or normal, and within that range a step
// whose result may be subnormal (a product of the low parts, or of a
// tail) is a term whose flushing moves what it adds to by less than
// 2^-1022, far inside the margins of the arguments above. So flushing and
// treating subnormals as zero change nothing.
#ifndef VQR_DISTRIBUTIONS_CDF_AVX512_H
#define VQR_DISTRIBUTIONS_CDF_AVX512_H

#include "kernels/cdf.h"

namespace vqr {
namespace encoded {

// Each operation rounded by its encoding, written out: the intrinsics
// would clear the upper half of each operand first.
#define VQR_ENCODED(name, op, rounding)                                                                      \
    VQR_KERNEL double name(double x, double y) noexcept                                                      \
    {                                                                                                        \
        double r;                                                                                            \
        __asm__(op " %{" rounding "-sae%}, %2, %1, %0" : "=v"(r) : "v"(x), "v"(y));                          \
        return r;                                                                                            \
    }
VQR_ENCODED(add, "vaddsd", "rn")
VQR_ENCODED(add_down, "vaddsd", "rd")
VQR_ENCODED(sub, "vsubsd", "rn")
VQR_ENCODED(mul, "vmulsd", "rn")
VQR_ENCODED(div, "vdivsd", "rn")
#undef VQR_ENCODED

// x y + z and z - x y.
VQR_KERNEL double fma(double x, double y, double z) noexcept
{
    __asm__("vfmadd231sd %{rn-sae%}, %2, %1, %0" : "+v"(z) : "v"(x), "v"(y));
    return z;
}
VQR_KERNEL double fnma(double x, double y, double z) noexcept
{
    __asm__("vfnmadd231sd %{rn-sae%}, %2, %1, %0" : "+v"(z) : "v"(x), "v"(y));
    return z;
}

VQR_KERNEL Sum two_diff(double x, double y) noexcept
{
    const double s = sub(x, y);
    const double y1 = sub(s, x);
    return {s, sub(sub(x, sub(s, y1)), add(y, y1))};
}

// Whether d lies in [2^-450, 2^450) and n / d above 2^-449, on the fields.
VQR_KERNEL bool moderate_quotient(double n, double d) noexcept
{
    const int fn = field_of(n), fd = field_of(d);
    return fd >= 1023 - 450 && fd < 1023 + 450 && fn - fd > -449;
}

VQR_KERNEL bool zero(double x) noexcept
{
    return (bits_of(x) << 1) == 0;
}

// N / D for positive differences N and D of moderate doubles, given as
// their two-sums n and d, correctly rounded in the caller's mode with its
// flags, or not_decided where the paths above cannot tell; the division
// of doubles first where divide_first.
template <bool divide_first> VQR_KERNEL Rounded quotient(Sum n, Sum d) noexcept
{
    // A normal quotient of doubles, as in cdf_plain.
    const auto divide = [n, d]() VQR_LAMBDA {
        return zero(n.lo) && zero(d.lo) && field_of(n.hi) >= field_of(d.hi) - 1000;
    };
    if (divide_first && divide())
        return {n.hi / d.hi, 0};
    if (!moderate_quotient(n.hi, d.hi))
        return divide() ? Rounded{n.hi / d.hi, 0} : not_decided;
    if (zero(d.lo)) {
        // rh + rl' with rl' = rl -+ 2^-94 rh brackets 1 / D (FastCdf).
        const double rh = div(1, d.hi);
        const double rl = mul(fnma(rh, d.hi, 1), rh);
        const double shift = mul(rh, 0x1p-94);
        const double y0 = fma(n.hi, rh, fma(n.lo, rh, mul(n.hi, sub(rl, shift))));
        const double y1 = fma(n.hi, rh, fma(n.lo, rh, mul(n.hi, add(rl, shift))));
        if (y0 != y1)
            return not_decided;
        const double r = fnma(y0, d.hi, n.hi);
        return {__builtin_fma(add(r, n.lo), rh * 0.5, y0), 0};
    }
    const double inverse = div(1, d.hi);
    const double q1 = mul(n.hi, inverse);
    const double r = fnma(q1, d.hi, n.hi);
    const double q2 = mul(add(r, fnma(q1, d.lo, n.lo)), inverse);
    const double e = mul(q1, bracket);
    const double below = sub(q2, e), above = add(q2, e);
    if (add(q1, below) != add(q1, above) || add_down(q1, below) != add_down(q1, above))
        return not_decided;
    return {q1 + q2, 0};
}

// P or Q, lower a constant or not.
VQR_KERNEL Rounded cdf(double x, double a, double b, bool lower) noexcept
{
    if (!(moderate(x) && moderate(a) && moderate(b)))
        return not_decided;
    double p;
    if (lower ? at_an_end<true>(x, a, b, p) : at_an_end<false>(x, a, b, p))
        return {p, 0};
    const bool rising = a < b;
    const double lo = rising ? a : b, hi = rising ? b : a;
    const bool from_lo = lower == rising;
    return quotient<false>(two_diff(from_lo ? x : hi, from_lo ? lo : x), two_diff(hi, lo));
}

VQR_KERNEL Rounded pdf(double x, double a, double b) noexcept
{
    if (!(moderate(x) && moderate(a) && moderate(b)))
        return not_decided;
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    if (x < lo || x > hi)
        return {0, 0};
    if (lo == hi)
        return not_decided;
    return quotient<true>({1, 0}, two_diff(hi, lo));
}

} // namespace encoded
} // namespace vqr

#endif
