/* SPDX-License-Identifier: MIT */
// The arithmetic of the flat quantiles, shared by the scalar and the array
// entry points so that both give the same bits.
#ifndef VQR_DISTRIBUTIONS_QUANTILE_H
#define VQR_DISTRIBUTIONS_QUANTILE_H

#include <float.h>
#include <stdint.h>

#include "core/binary64.h"
#include "core/fma.h"
#include "dispatch/platform.h"
#include "environment/environment.h"

namespace vqr {

// The weighted sum, from the rounded product t it adds. It never forms
// b - a, so bounds of opposite sign near the largest double cannot
// overflow. Q is weighted as given: forming P = 1 - Q first would round
// it, and for Q near 0 lose most of its digits.
template <bool lower> VQR_KERNEL double weighted_product(double p, double b) noexcept
{
    return lower ? p * b : (1 - p) * b;
}

template <bool lower, Fma fma> VQR_KERNEL double weighted_sum(double p, double a, double t) noexcept
{
    return lower ? fused<fma>(1 - p, a, t) : fused<fma>(p, a, t);
}

// A NaN comes out as first_nan says, not as the instructions' operand
// order would have it.
template <bool lower, Fma fma> VQR_KERNEL double interior(double p, double a, double b) noexcept
{
    const double r = weighted_sum<lower, fma>(p, a, weighted_product<lower>(p, b));
    return r == r ? r : first_nan(p, a, b, r);
}

// IEEE equality with 1 and with 0. On x86-64 the test is on the encoding
// (1 has one, 0 two, differing in the sign, and a NaN matches neither),
// which needs no constant in a vector register and no unordered branch.
// Elsewhere moving a double to integer registers costs more than comparing.
#if defined(__x86_64__) || defined(_M_X64)
VQR_KERNEL bool is_one(double x) noexcept
{
    return bits_of(x) == 0x3ff0000000000000;
}
VQR_KERNEL bool is_zero(double x) noexcept
{
    return (bits_of(x) << 1) == 0;
}
#else
VQR_KERNEL bool is_one(double x) noexcept
{
    return x == 1;
}
VQR_KERNEL bool is_zero(double x) noexcept
{
    return x == 0;
}
#endif

// The endpoints return a bound untouched, without arithmetic. Lower tail:
// p == 1 gives b, p == 0 gives a; upper tail the reverse. The barrier keeps
// the arithmetic off the endpoints' paths where the compiler may speculate
// (the array loops are built without trapping math).
template <bool lower, Fma fma> VQR_KERNEL double quantile(double p, double a, double b) noexcept
{
    if (lower ? is_one(p) : is_zero(p))
        return b;
    if (lower ? is_zero(p) : is_one(p))
        return a;
    keep(p);
    return interior<lower, fma>(p, a, b);
}

// Subnormal, on the bits, which flushing to zero does not change.
VQR_KERNEL bool subnormal(double x) noexcept
{
    return (bits_of(x) << 1) - 1 < (uint64_t(1) << 53) - 1;
}

// Normal, on the bits: neither zero, subnormal, infinite nor NaN. Adding
// 2^53 to the doubled bits wraps those of the infinities and NaNs round
// below 2^53 and leaves those of zero and the subnormals below 2^54: one
// unsigned comparison.
VQR_KERNEL bool normal(double x) noexcept
{
    return (bits_of(x) << 1) + (uint64_t(1) << 53) >= uint64_t(1) << 54;
}

// Below the least double whose arithmetic is untouched by flushing, in
// magnitude: zero, subnormal, flushed to zero, or NaN. The own fma finishes
// with the floating-point unit, adding a quarter ulp of the result, which
// must itself be normal.
template <Fma fma> VQR_KERNEL bool below_least(double x) noexcept
{
    constexpr double least = fma == Fma::own ? 0x1p-968 : 0x1p-1022;
    // A quiet comparison: a quiet NaN raises nothing.
#if defined(__GNUC__)
    return !__builtin_isgreaterequal(__builtin_fabs(x), least);
#else
    return !(x >= least || x <= -least);
#endif
}

// The arithmetic without flushing to zero, where the caller's environment
// flushes (inputs, results or both): the same bits either way. Out of
// line, once a kind of fma and tail: a flushing caller is rare, and each
// scalar form reaches it from four places.
template <bool lower, Fma fma> VQR_COLD double unflushed_quantile(double p, double a, double b) noexcept
{
    const Environment caller = Environment::read();
    if (!caller.flushes())
        return quantile<lower, fma>(p, a, b);
    const Unflushed scope(caller);
    keep(p);
    keep(a);
    keep(b);
    double x = quantile<lower, fma>(p, a, b);
    keep(x);
    return x;
}

// Reading the environment costs more than the arithmetic, so the scalar
// functions look at it only where flushing could have changed something,
// and before the arithmetic it could change has raised a flag: a subnormal
// a; a P that is not normal and not an endpoint (a subnormal read as zero
// changes 1 - P, or with an infinite b makes P * b an invalid infinity
// times zero; an infinite P, with a subnormal b, likewise); then a product
// below the normal range (flushed, it may carry the sum across the
// overflow threshold), and a result there. With P normal and the product
// not below the normal range, the sum's operands are as the plain
// environment has them. A product or result flushed on the way raises
// "underflow" and "inexact", which then stay raised; nothing else is
// raised before the test that catches it. NaN results take that path too.
template <bool lower> struct Quantile {
    template <Fma fma> static VQR_KERNEL double eval(double p, double a, double b) noexcept
    {
        if (__builtin_expect(subnormal(a), 0))
            return unflushed_quantile<lower, fma>(p, a, b);
        if (is_one(p))
            return lower ? b : a;
        if (__builtin_expect(!normal(p), 0)) {
            if ((bits_of(p) << 1) == 0)
                return lower ? a : b;
            return unflushed_quantile<lower, fma>(p, a, b);
        }
        const double t = weighted_product<lower>(p, b);
        if (__builtin_expect(below_least<Fma::instruction>(t) && (bits_of(b) << 1) != 0, 0))
            return unflushed_quantile<lower, fma>(p, a, b);
        const double r = weighted_sum<lower, fma>(p, a, t);
        if (__builtin_expect(below_least<fma>(r), 0))
            return unflushed_quantile<lower, fma>(p, a, b);
        return r;
    }
};

} // namespace vqr

#endif
