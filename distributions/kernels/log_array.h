/* SPDX-License-Identifier: MIT */
// The array forms of log P and log Q: each element as the scalar function
// gives it, with the union of the scalar calls' flags, by the vector
// logarithm (log_vector.h).
//
// With x' = x, lo' = a, hi' = b for P and x' = -x, lo' = -b, hi' = -a for
// Q, N = x' - lo', C = hi' - x' and D = hi' - lo' = b - a, and the value
// is log(N / D) between the bounds. Per call: D = dh + dl by two-sum, rh =
// 1 / dh (in the caller's mode: faithful, so that e = 1 - rh dh is exact),
// and c = -log(rh D) = -log(1 + d), d = rh dl - e, |d| < 2^-51, as d^2 / 2
// - d, within 2^-100.5 in any mode. Per element: N = nh + nl by two-sum,
// ph + pl = N rh by two fused multiply-adds, then log_lanes; near 1, C by
// two-sum and z = -C / D. Lanes that the bracket leaves undecided, NaN x,
// and ph or |C| below 2^-960 or |z| below 2^-900 go to the scalar
// function: otherwise each remainder that the fused multiply-adds take
// (ph - nh rh, C - z1 dh) is a multiple of at least 2^-105 ph, or 2^-105
// |C|, and so exact, and what underflows elsewhere is below 2^-1074
// against 2^-960. Between the bounds the value is inexact; at and beyond
// them an exact -inf (divide-by-zero) or +0.
#ifndef VQR_DISTRIBUTIONS_LOG_ARRAY_H
#define VQR_DISTRIBUTIONS_LOG_ARRAY_H

#include "kernels/cdf_array.h"
#include "kernels/log_cdf.h"
#include "kernels/log_vector.h"

namespace vqr {

template <class H> struct LogCdfVector {
    using V = typename H::V;
    using M = typename H::M;
    V sign, lo, hi, minus_lo, low, high, at_low, at_high, dh, dl, rh, c;
    double pad;
    bool near_zero;

    VQR_KERNEL bool setup(double a, double b, bool lower) noexcept
    {
        if (!block_bounds(a, b))
            return false;
        const Sum d = two_diff(b, a);
        if (!(magnitude(d.hi) >= 0x1p-900 && magnitude(d.hi) <= 0x1p900))
            return false;
        const double inverse = 1 / d.hi;
        const double e = fused<H::fma_kind>(-inverse, d.hi, 1);
        const double delta = inverse * d.lo - e;
        const double l = lower ? a : -b, h = lower ? b : -a;
        const bool rising = a < b;
        sign = H::splat(lower ? 0.0 : -0.0);
        lo = H::splat(l);
        hi = H::splat(h);
        minus_lo = H::splat(-l);
        low = H::splat(rising ? l : h);
        high = H::splat(rising ? h : l);
        at_low = H::splat(rising ? minus_infinity : 0.0);
        at_high = H::splat(rising ? 0.0 : minus_infinity);
        dh = H::splat(d.hi);
        dl = H::splat(d.lo);
        rh = H::splat(inverse);
        c = H::splat(delta * (0.5 * delta) - delta);
        // The end whose value is +0: no flag.
        pad = lower ? b : a;
        // Unless lo' is 0 or tiny against D, |N| >= ulp(lo') / 2 >= 2^-53
        // |lo'| keeps ph above 2^-960, and the lanes need not look.
        near_zero = !(magnitude(l) >= 0x1p-900 * magnitude(d.hi));
        return true;
    }

    VQR_KERNEL V step(V v, Mode mode, M &hard, M &inside) const noexcept
    {
        const V x = H::flip(v, sign);
        inside = H::and_(H::lt(low, x), H::lt(x, high));
        const VectorSum<H> n = two_sum_rn<H>(x, minus_lo);
        const V ph = H::mul_rn(n.hi, rh);
        const V pl = H::fma_rn(n.lo, rh, H::fms_rn(n.hi, rh, ph));
        const M near = H::and_(inside, near_one<H>(ph));
        VectorSum<H> z = {ph, ph}; // read in the near lanes only
        M tiny = H::none();
        if (__builtin_expect(near_zero, 0)) {
            __asm__ volatile("");
            tiny = H::andnot(inside, H::le(H::splat(0x1p-960), ph));
        }
        if (__builtin_expect(H::any(near), 0)) {
            const VectorSum<H> cc = two_sum_rn<H>(hi, negated<H>(x));
            z = near_one_lanes<H>(cc, dh, dl, rh);
            const M large = H::and_(H::le(H::splat(0x1p-960), H::magnitude(cc.hi)),
                                    H::le(H::splat(0x1p-900), H::magnitude(z.hi)));
            tiny = H::or_(tiny, H::andnot(near, large));
        }
        M decided;
        const V value = log_rounded_lanes<H>(log_lanes<H>(ph, pl, c, near, z), mode, decided);
        hard = H::or_(H::unordered(v, v), H::or_(tiny, H::andnot(inside, decided)));
        return H::select(inside, value, H::select(H::le(x, low), at_low, at_high));
    }
};

// The lanes that were inexact, and those that were -inf.
template <class H> struct LogCdfFlags {
    typename H::M inexact = H::none(), infinite = H::none();
};

// One block of the vector loop, from element i, m long: out of line, and
// where the compiler would clone it for the mode, not cloned, so that the
// two ways to call it (in a scope to nearest or not) share one copy.
#if defined(__GNUC__) && !defined(__clang__)
#define VQR_ONE_COPY __attribute__((noinline, noclone))
#else
#define VQR_ONE_COPY VQR_OUT_OF_LINE
#endif

template <class H>
VQR_ONE_COPY void log_cdf_block(const LogCdfVector<H> &k, const double *x, size_t i, size_t m, double *out,
                                Mode mode, Redo &redo, LogCdfFlags<H> &f) noexcept
{
    using V = typename H::V;
    using M = typename H::M;
    const V minus = H::splat(minus_infinity);
    M inexact = f.inexact, infinite = f.infinite;
    vectors<H>(x + i, m, out + i, k.pad, [&](size_t j, V v) VQR_LAMBDA {
        M hard, inside;
        const V r = k.step(v, mode, hard, inside);
        inexact = H::or_(inexact, inside);
        infinite = H::or_(infinite, H::andnot(H::eq(r, minus), hard));
        redo.keep<H>(hard, x + i + j, i + j);
        return r;
    });
    f.inexact = inexact;
    f.infinite = infinite;
}

// The elements the vectors leave, or all where the bounds are not for
// them, by the scalar function: the rare path of the build's kind of fma
// (rare_paths.h).
template <Fma fma>
VQR_COLD int log_cdf_each(const double *x, const size_t *at, size_t n, double a, double b, double *out,
                          bool lower) noexcept
{
    int flags = 0;
    for (size_t k = 0; k < n; ++k) {
        const Rounded one = VQR_RARE(fma, log_cdf_rounded)(x[k], a, b, lower);
        out[at ? at[k] : k] = one.value;
        flags |= one.flags;
    }
    return flags;
}

// The vector loop, for bounds that setup takes. It takes the fused
// multiply-add instruction and a helper with the logarithm's steps;
// elsewhere the form is the scalar loop (forms.h).
template <class H>
VQR_KERNEL int log_cdf_loop(const double *x, size_t n, double a, double b, double *out, bool lower) noexcept
{
    constexpr Fma kind = H::fma_kind;
    LogCdfVector<H> k;
    if (!k.setup(a, b, lower))
        return log_cdf_each<kind>(x, nullptr, n, a, b, out, lower);
    const Mode mode = rounding_mode();
    LogCdfFlags<H> f;
    Redo redo;
    int flags = 0;
    for (size_t i = 0; i < n; i += block) {
        const size_t m = n - i < block ? n - i : block;
        if (H::embedded_rounding || mode == Mode::nearest) {
            log_cdf_block(k, x, i, m, out, mode, redo, f);
        } else {
            const ToNearest scope;
            fence();
            log_cdf_block(k, x, i, m, out, mode, redo, f);
            fence();
        }
        if (redo.count != 0) {
            flags |= log_cdf_each<kind>(redo.x, redo.at, redo.count, a, b, out, lower);
            redo.count = 0;
        }
    }
    return flags | (H::any(f.inexact) ? FE_INEXACT : 0) | (H::any(f.infinite) ? FE_DIVBYZERO : 0);
}

template <class H>
__attribute__((noinline)) int log_cdf_rows(const double *x, size_t n, double a, double b, double *out,
                                           bool lower) noexcept
{
    return log_cdf_loop<H>(x, n, a, b, out, lower);
}

template <bool lower, class H> constexpr Rows *rows_of<LogCdf<lower>, H> = log_cdf_rows<H>;
template <> constexpr bool choice<LogCdf<true>> = true;

} // namespace vqr

#endif
