// The array forms of the CDFs and the density: each element as the scalar
// function gives it, with the union of the scalar calls' flags.
#ifndef VQR_DISTRIBUTIONS_CDF_ARRAY_H
#define VQR_DISTRIBUTIONS_CDF_ARRAY_H

#include <stddef.h>
#include <stdint.h>

#include "cdf.h"
#include "dispatch.h"
#include "simd.h"

// Lambdas in the kernels are inlined like them, so that each build computes
// with its own instructions.
#if defined(__GNUC__)
#define VQR_LAMBDA __attribute__((always_inline))
#else
#define VQR_LAMBDA
#endif

namespace vqr {

// The loops return the union of the flags that the elements' scalar calls
// raise, for the entry to settle (correctly_rounded_array). In place, each
// element is read before it is written.
template <class F, Fma fma>
VQR_KERNEL int each_scalar(const double *x, size_t n, double a, double b, double *out) noexcept
{
    int flags = 0;
    for (size_t i = 0; i < n; ++i) {
        const Rounded r = F::template rounded<fma>(x[i], a, b);
        out[i] = r.value;
        flags |= r.flags;
    }
    return flags;
}

// The vectors of a loop, the last one padded with pad: body(i, v) gets
// each vector and the index of its first lane, and returns the result;
// the padded lanes are not stored.
template <class H, class Body>
VQR_KERNEL void vectors(const double *x, size_t n, double *out, double pad, Body body,
                        bool stream = false) noexcept
{
    constexpr size_t w = H::width;
    double in[w], r[w];
    for (size_t i = 0; i < n; i += w) {
        // One call of body, so that it is inlined once.
        const bool whole = i + w <= n;
        if (!whole)
            for (size_t j = 0; j < w; ++j)
                in[j] = i + j < n ? x[i + j] : pad;
        const typename H::V v = body(i, H::load(whole ? x + i : in));
        if (!whole) {
            H::store(r, v);
            for (size_t j = 0; i + j < n; ++j)
                out[i + j] = r[j];
        } else if (stream && reinterpret_cast<uintptr_t>(out + i) % sizeof r == 0) {
            H::stream(out + i, v);
        } else {
            H::store(out + i, v);
        }
    }
}

// Bounds the vector loops take: ordinary, distinct, with an ordinary width.
VQR_KERNEL bool block_bounds(double a, double b) noexcept
{
    return ordinary_bounds(a, b) && a != b && ordinary_width(b - a);
}

// Up to this many elements are done to nearest between two returns to the
// caller's mode, which redo the lanes the vectors could not decide.
constexpr size_t block = 512;

// The lanes of a vector that are to be redone by the scalar function, kept
// with their input (which in place is about to be overwritten).
struct Redo {
    size_t count = 0;
    size_t at[block];
    double x[block];

    template <class H> VQR_KERNEL void keep(typename H::M hard, typename H::V v, size_t i) noexcept
    {
        if (__builtin_expect(H::any(hard), 0)) {
            double lane[H::width];
            H::store(lane, v);
            for (unsigned m = H::bits(hard); m != 0; m &= m - 1) {
                const unsigned j = static_cast<unsigned>(__builtin_ctz(m));
                at[count] = i + j;
                x[count++] = lane[j];
            }
        }
    }

    template <bool lower, Fma fma> VQR_KERNEL int run(double a, double b, double *out) noexcept
    {
        int flags = 0;
        for (size_t k = 0; k < count; ++k) {
            const Rounded one = cdf<lower, fma>(x[k], a, b);
            out[at[k]] = one.value;
            flags |= one.flags;
        }
        count = 0;
        return flags;
    }
};

// The general CDF loop, for any ordinary bounds, in the caller's mode: per
// element the path of quotient_fast (cdf.cpp), the two-sum of the numerator,
// a first quotient q1 and its correction q2, and the bracket
// q1 + (q2 -+ 2^-90 q1) rounded in the caller's mode; where its ends
// differ, or q1 is below 2^-450, the scalar function decides. With check
// (until an element is known to be inexact), so do the elements that may
// be exact, for their flags.
template <class H, bool lower> struct GeneralCdf {
    using V = typename H::V;
    using M = typename H::M;
    V a, b, lo, hi, dh, dl, inverse, low_value, high_value;

    GeneralCdf(double a_, double b_) noexcept
    {
        const bool rising = a_ < b_;
        const Sum d = two_diff(b_, a_);
        a = H::splat(a_);
        b = H::splat(b_);
        lo = H::splat(rising ? a_ : b_);
        hi = H::splat(rising ? b_ : a_);
        dh = H::splat(d.hi);
        dl = H::splat(d.lo);
        inverse = H::splat(1 / d.hi);
        // At and beyond the lesser bound, and the greater (as constants:
        // 1 - 1 would be -0 downward). Doubles, not an integer converted:
        // 32-bit PowerPC converts 0 to -0 downward.
        low_value = H::splat(lower == rising ? 0.0 : 1.0);
        high_value = H::splat(lower == rising ? 1.0 : 0.0);
    }

    template <bool check> VQR_KERNEL V step(V v, M &hard, bool &inexact) const noexcept
    {
        const M at_or_below = H::le(v, lo);
        const M inside = H::and_(H::lt(lo, v), H::lt(v, hi));
        const V w = H::select(inside, v, b);
        const V p = lower ? w : b, q = lower ? a : w;
        const V s = H::sub(p, q), y1 = H::sub(s, p);
        const V nl = H::sub(H::sub(p, H::sub(s, y1)), H::add(q, y1));
        const V q1 = H::mul(s, inverse);
        const V r = H::fnma(q1, dh, s);
        const V q2 = H::mul(H::add(r, H::sub(nl, H::mul(q1, dl))), inverse);
        const V e = H::mul(q1, H::splat(0x1p-90));
        const V below = H::add(q1, H::sub(q2, e)), above = H::add(q1, H::add(q2, e));
        const M fast = H::and_(H::eq(below, above), H::lt(H::splat(0x1p-450), q1));
        hard = H::or_(H::andnot(inside, fast), H::unordered(v, v));
        if (check) {
            const M exact =
                H::le(H::magnitude(H::add(H::sub(q1, below), q2)), H::mul(below, H::splat(0x1p-95)));
            const M fast_inside = H::and_(fast, inside);
            hard = H::or_(hard, H::and_(exact, fast_inside));
            inexact = H::any(H::andnot(fast_inside, exact));
        }
        return H::select(inside, below, H::select(at_or_below, low_value, high_value));
    }
};

// One block of the general loop from element i; returns where it stopped.
template <class H, bool lower>
VQR_KERNEL size_t general_block(const GeneralCdf<H, lower> &k, const double *x, size_t i, size_t n,
                                double pad, double *out, Redo &redo, bool &inexact) noexcept
{
    const size_t m = n - i < block ? n - i : block;
    vectors<H>(x + i, m, out + i, pad, [&](size_t j, typename H::V v) VQR_LAMBDA {
        typename H::M hard;
        const typename H::V r =
            inexact ? k.template step<false>(v, hard, inexact) : k.template step<true>(v, hard, inexact);
        redo.keep<H>(hard, v, i + j);
        return r;
    });
    return i + m;
}

// Elements for the scalar function alone, a block of them.
VQR_KERNEL size_t scalar_block(const double *x, size_t i, size_t n, Redo &redo) noexcept
{
    for (; i < n && redo.count < block; ++i) {
        redo.at[redo.count] = i;
        redo.x[redo.count++] = x[i];
    }
    return i;
}

// The fast CDF loop, where the width D = hi - lo (lo = min(a, b),
// hi = max(a, b)) is a double in [2^-900, 2^900]. The numerator is
// N = x - lo or hi - x, with x clamped to [lo, hi], which gives +0 and 1
// exactly at and beyond the ends, and N = s - t exactly with s = RN(N) and
// t from Fast2Sum (exact when the bound is a multiple of ulp(max(|lo|,
// |hi|)) or the larger in magnitude, as round bounds are) or else
// Knuth's two-sum. Every step but the per-call ones is rounded to nearest.
//
// Per call, in the caller's mode (any will do): rh = 1/D, faithful, so
// e = 1 - rh D is exact; rl = e rh; then rh + rl = (1 + d)/D with
// |d| < 2^-103. Per element, q = N/D is approximated by
//     z = s rh + RN(RN(s rl') - t rh),  y = RN(z)  (one fma),
// and with rl' = rl, |z - q| < 2^-101 q: the terms are d (2^-103), the
// two roundings inside (2^-105 and 1.5 2^-105, as |s rl| < 2^-52 q and
// |t| <= 2^-53 s), t (rh - 1/D) (2^-105) and the rounding of rl' (2^-104).
// So y is a faithful rounding of q: RD(q) or RU(q).
//
// The directed modes: r = RN(s - y D) and N - y D = r - t exactly where r
// is exact; where it is not, |s - y D| >= 2^53 u(y) u(D) > |t|, so r and t
// still compare as N and y D do. Downward and toward zero the result is y,
// or the double below it where r < t; upward the one above where r > t;
// exact where r == t.
//
// To nearest: y0 and y1 from rl' = rl -+ 2^-94 rh, whose z bracket q with
// room to spare (their shift exceeds 2^-94 q (1 - 2^-51)). Rounding is
// monotone, so where y0 == y1 that is RN(q). Where they differ, q lies
// within 2^-93 q of the midpoint m of two adjacent doubles y0 < y1, and
// the sign of N - m D = (r0 + r1) / 2 - t, with r0 and r1 the residuals at
// y0 and y1, decides: their two-sum h + l is exact, h - 2t is exact where
// h and 2t are near each other (Sterbenz) and otherwise exceeds |l| many
// times over, so comparing RN(h - 2t) with -l gives the sign; a tie goes to
// RN(y0 + (y1 - y0) / 2), the even one. That needs r0 and r1 exact: they
// are multiples of u(y) u(D), so exact below 2^53 u(y) u(D) in magnitude,
// which the lanes check (the others are redone).
//
// Nothing underflows: lanes with 0 < s < least (2^-939, and 2^-939 D for
// D > 1) are redone, so that N and q exceed 2^-940 and u(y) u(D) 2^-1074.
// The numerator's kinds: with Knuth's two-sum, and with lanes whose s may
// be too small.
constexpr int knuth = 1, tiny = 2;

template <class H> struct FastCdf {
    using V = typename H::V;
    V lo, hi, d, rh, rl, rl_below, rl_above, least, guard;
    double pad;
    bool from_lo;
    int kind;

    static constexpr double shift = 0x1p-94, smallest = 0x1p-939;

    static VQR_KERNEL int ulp_exponent(double x) noexcept
    {
        const int e = field_of(x);
        return (e == 0 ? 1 : e) - 1075;
    }

    // Whether the bounds take this loop; if so, sets it up.
    VQR_KERNEL bool setup(double a, double b, bool lower) noexcept
    {
        const double l = a < b ? a : b, h = a < b ? b : a;
        if (!moderate(l) || !moderate(h) || !difference_is_double(h, l))
            return false;
        const double width = h - l;
        if (!(width >= 0x1p-900 && width <= 0x1p900))
            return false;
        from_lo = lower == (a < b);
        const double bound = from_lo ? l : h,
                     largest = magnitude(l) > magnitude(h) ? magnitude(l) : magnitude(h);
        const uint64_t bits = bits_of(bound);
        const uint64_t significand = (bits & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52;
        const bool multiple =
            (bits << 1) == 0 || ulp_exponent(bound) + __builtin_ctzll(significand) >= ulp_exponent(largest);
        const double inverse = 1 / width;
        const double tail = fused<H::fma_kind>(-inverse, width, 1) * inverse;
        pad = l;
        lo = H::splat(l);
        hi = H::splat(h);
        d = H::splat(width);
        rh = H::splat(inverse);
        rl = H::splat(tail);
        rl_below = H::splat(tail - shift * inverse);
        rl_above = H::splat(tail + shift * inverse);
        // Unless the bound is 0 or tiny, s >= ulp(bound) / 2 for x != bound.
        const double least_s = width > 1 ? width * smallest : smallest;
        kind = (magnitude(bound) >= largest || multiple ? 0 : knuth) |
               (magnitude(bound) >= 0x1p54 * least_s ? 0 : tiny);
        least = H::splat(least_s);
        guard = H::splat(double_of(static_cast<uint64_t>(field_of(width) - 51) << 52));
        return true;
    }
};

// One vector of the fast loop: hard marks the lanes to redo (NaN x, or s
// too small); with check, inexact gathers the lanes known to be inexact.
template <class H, bool from_lo, Mode mode, int kind, bool check>
VQR_KERNEL typename H::V fast_step(const FastCdf<H> &k, typename H::V v, typename H::M &hard,
                                   typename H::M &inexact) noexcept
{
    using V = typename H::V;
    using M = typename H::M;
    const V zero = H::splat(0);
    const V xc = H::min(H::max(v, k.lo), k.hi);
    const V u = from_lo ? xc : k.hi, w = from_lo ? k.lo : xc;
    const V s = H::sub_rn(u, w);
    V t;
    if (!(kind & knuth)) {
        t = from_lo ? H::sub_rn(H::add_rn(s, k.lo), xc) : H::add_rn(xc, H::sub_rn(s, k.hi));
    } else {
        const V bb = H::sub_rn(s, u);
        t = H::sub_rn(H::add_rn(w, bb), H::sub_rn(u, H::sub_rn(s, bb)));
    }
    hard = H::unordered(v, v);
    if (kind & tiny)
        hard = H::or_(hard, H::and_(H::lt(zero, s), H::lt(s, k.least)));
    if (mode != Mode::nearest) {
        const V y = H::fma_rn(s, k.rh, H::fnma_rn(t, k.rh, H::mul_rn(s, k.rl)));
        const V r = H::fnma_rn(y, k.d, s);
        if (check)
            inexact = H::or_(inexact, H::ne(r, t));
        return mode == Mode::upward ? H::step_up(y, H::lt(t, r)) : H::step_down(y, H::lt(r, t));
    }
    const V y0 = H::fma_rn(s, k.rh, H::fnma_rn(t, k.rh, H::mul_rn(s, k.rl_below)));
    const V y1 = H::fma_rn(s, k.rh, H::fnma_rn(t, k.rh, H::mul_rn(s, k.rl_above)));
    const M split = H::ne(y0, y1);
    if (check)
        inexact = H::or_(inexact, H::or_(split, H::ne(H::fnma_rn(y0, k.d, s), t)));
    if (__builtin_expect(!H::any(split), 1))
        return y0;
    const V r0 = H::fnma_rn(y0, k.d, s), r1 = H::fnma_rn(y1, k.d, s);
    const M exact = H::and_(H::lt(H::magnitude(r0), H::mul_rn(H::exponent(y0), k.guard)),
                            H::lt(H::magnitude(r1), H::mul_rn(H::exponent(y1), k.guard)));
    hard = H::or_(hard, H::andnot(split, exact));
    const V h = H::add_rn(r0, r1), bb = H::sub_rn(h, r0);
    const V l = H::add_rn(H::sub_rn(r0, H::sub_rn(h, bb)), H::sub_rn(r1, bb));
    const V above = H::sub_rn(h, H::add_rn(t, t)), below = H::sub_rn(zero, l);
    const V tie = H::add_rn(y0, H::mul_rn(H::sub_rn(y1, y0), H::splat(0.5)));
    const V nearest = H::select(H::lt(below, above), y1, H::select(H::eq(below, above), tie, y0));
    return H::select(split, nearest, y0);
}

// Blocks of the fast loop from element i, until one leaves lanes to redo
// or the array ends; returns where it stopped. Where the helper cannot
// round each operation to nearest itself, the mode is nearest meanwhile.
template <class H, bool from_lo, Mode mode, int kind>
VQR_KERNEL size_t fast_blocks(const FastCdf<H> &constants, const double *x, size_t i, size_t n, double *out,
                              Redo &redo, bool &inexact, bool stream) noexcept
{
    using V = typename H::V;
    using M = typename H::M;
    const FastCdf<H> k = constants; // not aliased by out
    const auto blocks = [&]() VQR_LAMBDA {
        do {
            // Blocks after the first end on the vectors' alignment.
            const size_t skew = reinterpret_cast<uintptr_t>(out + i) / sizeof(double) % H::width;
            const size_t m = n - i < block - skew ? n - i : block - skew;
            M seen = H::none();
            if (inexact) {
                vectors<H>(
                    x + i, m, out + i, k.pad,
                    [&](size_t j, V v) VQR_LAMBDA {
                        M hard;
                        const V r = fast_step<H, from_lo, mode, kind, false>(k, v, hard, seen);
                        redo.keep<H>(hard, v, i + j);
                        return r;
                    },
                    stream);
            } else {
                vectors<H>(
                    x + i, m, out + i, k.pad,
                    [&](size_t j, V v) VQR_LAMBDA {
                        M hard;
                        const V r = fast_step<H, from_lo, mode, kind, true>(k, v, hard, seen);
                        redo.keep<H>(hard, v, i + j);
                        return r;
                    },
                    stream);
                inexact = H::any(seen);
            }
            i += m;
        } while (i < n && redo.count == 0);
    };
    if (H::embedded_rounding || mode == Mode::nearest) {
        blocks();
    } else {
        const ToNearest scope;
        fence();
        blocks();
        fence();
    }
    return i;
}

// Where the helper's instructions are the translation unit's own, the
// loops are compiled once, not inlined into each entry.
template <class H, bool from_lo, Mode mode, int kind>
__attribute__((noinline)) size_t fast_blocks_outlined(const FastCdf<H> &k, const double *x, size_t i,
                                                      size_t n, double *out, Redo &redo, bool &inexact,
                                                      bool stream) noexcept
{
    return fast_blocks<H, from_lo, mode, kind>(k, x, i, n, out, redo, inexact, stream);
}

template <class H, bool from_lo, Mode mode, int kind>
VQR_KERNEL size_t fast_pass(const FastCdf<H> &k, const double *x, size_t i, size_t n, double *out, Redo &redo,
                            bool &inexact, bool stream) noexcept
{
    if constexpr (H::outlined)
        return fast_blocks_outlined<H, from_lo, mode, kind>(k, x, i, n, out, redo, inexact, stream);
    else
        return fast_blocks<H, from_lo, mode, kind>(k, x, i, n, out, redo, inexact, stream);
}

template <class H, bool from_lo, int kind>
VQR_KERNEL size_t fast_modes(const FastCdf<H> &k, Mode mode, const double *x, size_t i, size_t n, double *out,
                             Redo &redo, bool &inexact, bool stream) noexcept
{
    switch (mode) {
    case Mode::nearest:
        return fast_pass<H, from_lo, Mode::nearest, kind>(k, x, i, n, out, redo, inexact, stream);
    case Mode::upward:
        return fast_pass<H, from_lo, Mode::upward, kind>(k, x, i, n, out, redo, inexact, stream);
    default:
        return fast_pass<H, from_lo, Mode::downward, kind>(k, x, i, n, out, redo, inexact, stream);
    }
}

template <class H>
VQR_KERNEL size_t fast_from(const FastCdf<H> &k, Mode mode, const double *x, size_t i, size_t n, double *out,
                            Redo &redo, bool &inexact, bool stream) noexcept
{
    switch (k.kind) {
    case 0:
        return k.from_lo ? fast_modes<H, true, 0>(k, mode, x, i, n, out, redo, inexact, stream)
                         : fast_modes<H, false, 0>(k, mode, x, i, n, out, redo, inexact, stream);
    case knuth:
        return k.from_lo ? fast_modes<H, true, knuth>(k, mode, x, i, n, out, redo, inexact, stream)
                         : fast_modes<H, false, knuth>(k, mode, x, i, n, out, redo, inexact, stream);
    case tiny:
        return k.from_lo ? fast_modes<H, true, tiny>(k, mode, x, i, n, out, redo, inexact, stream)
                         : fast_modes<H, false, tiny>(k, mode, x, i, n, out, redo, inexact, stream);
    default:
        return k.from_lo ? fast_modes<H, true, knuth | tiny>(k, mode, x, i, n, out, redo, inexact, stream)
                         : fast_modes<H, false, knuth | tiny>(k, mode, x, i, n, out, redo, inexact, stream);
    }
}

// The CDFs' loop: the fast one where it applies and the helper has a
// fused multiply-add instruction, else the general one where the bounds
// allow, else the scalar function for every element. Each pass stops
// after a block with lanes to redo, and the scalar function redoes them.
template <class H, bool lower> struct CdfLoop {
    static VQR_KERNEL int run(const double *x, size_t n, double a, double b, double *out) noexcept
    {
        enum { scalar, general, fast } path = scalar;
        FastCdf<H> k;
        if (block_bounds(a, b))
            path = H::fma_kind == Fma::instruction && k.setup(a, b, lower) ? fast : general;
        const GeneralCdf<H, lower> g(a, b);
        const Mode mode = path == fast ? rounding_mode() : Mode::nearest;
        const double pad = a < b ? a : b;
        Redo redo;
        int flags = 0;
        bool inexact = false;
        // Past a few megabytes, written with streaming stores (not in place).
        const bool stream = H::streams && n >= stream_from && out != x;
        for (size_t i = 0; i < n;) {
            if (path == fast)
                i = fast_from(k, mode, x, i, n, out, redo, inexact, stream);
            else if (path == general)
                i = general_block(g, x, i, n, pad, out, redo, inexact);
            else
                i = scalar_block(x, i, n, redo);
            flags |= redo.run<lower, H::fma_kind>(a, b, out);
        }
        if (stream)
            H::stream_end();
        return flags | (inexact ? FE_INEXACT : 0);
    }
};

// The density over an array: one value for every x between the bounds,
// whose flags are due where some x is. A NaN x is copied as it is, and then
// made quiet, as first_nan does.
template <class H> struct PdfLoop {
    static VQR_KERNEL int run(const double *x, size_t n, double a, double b, double *out) noexcept
    {
        if (!finite(a) || !finite(b))
            return each_scalar<Pdf, H::fma_kind>(x, n, a, b, out);
        using V = typename H::V;
        using M = typename H::M;
        const double lo = a < b ? a : b, hi = a < b ? b : a;
        const Rounded inside = pdf<H::fma_kind>(lo, a, b);
        const V vlo = H::splat(lo), vhi = H::splat(hi), value = H::splat(inside.value), zero = H::splat(0);
        M some = H::none(), nan = H::none();
        vectors<H>(x, n, out, double_of(0x7ff0000000000000), [&](size_t, V v) VQR_LAMBDA {
            const M in = H::and_(H::le(vlo, v), H::le(v, vhi)), unordered = H::unordered(v, v);
            some = H::or_(some, in);
            nan = H::or_(nan, unordered);
            return H::select(in, value, H::select(unordered, v, zero));
        });
        int flags = H::any(some) ? inside.flags : 0;
        if (H::any(nan))
            for (size_t i = 0; i < n; ++i)
                if (is_nan(out[i])) {
                    flags |= is_signalling(out[i]) ? FE_INVALID : 0;
                    out[i] = double_of(bits_of(out[i]) | quiet_bit);
                }
        return flags;
    }
};

// An array form's elements with exactly the union of the flags that their
// scalar calls raise (none for n == 0), whatever the environment, as
// correctly_rounded does for one.
template <class Loop>
VQR_KERNEL void correctly_rounded_array(const double *x, size_t n, double a, double b, double *out) noexcept
{
    if (n == 0)
        return;
    const Environment caller = Environment::read();
    if (__builtin_expect(!caller.plain(), 0)) {
        Held scope(caller);
        keep(a);
        keep(b);
        scope.restore_and_raise(Loop::run(x, n, a, b, out) & all_flags);
        return;
    }
    keep(a);
    keep(b);
    const int flags = Loop::run(x, n, a, b, out);
    fence();
    settle_flags(caller.flags() | (flags & all_flags));
}

// Each function's loop over helper H.
template <class F, class H> struct ArrayLoop;
template <bool lower, class H> struct ArrayLoop<Cdf<lower>, H> : CdfLoop<H, lower> {
};
template <class H> struct ArrayLoop<Pdf, H> : PdfLoop<H> {
};

// The array entry's body for helper H.
template <class H, class F>
VQR_KERNEL void array_of(const double *x, size_t n, double a, double b, double *out) noexcept
{
    correctly_rounded_array<ArrayLoop<F, H>>(x, n, a, b, out);
}

// With either fma: this build's own helper where its fma is that one, else
// the portable form.
template <class F, Fma fma>
VQR_KERNEL void elementwise(const double *x, size_t n, double a, double b, double *out) noexcept
{
    if constexpr (fma == simd::Native::fma_kind)
        array_of<simd::Native, F>(x, n, a, b, out);
    else
        array_of<simd::Portable<fma>, F>(x, n, a, b, out);
}

#if VQR_RUN_TIME_CHOICE && VQR_X86
// Built from simd_avx2.cpp and simd_avx512.cpp, with those targets' options.
template <class F> void elementwise_avx2(const double *x, size_t n, double a, double b, double *out) noexcept;
template <class F>
void elementwise_avx512(const double *x, size_t n, double a, double b, double *out) noexcept;
#endif

#if VQR_RUN_TIME_CHOICE

template <class F>
VQR_FMA_TARGET void elementwise_fma(const double *x, size_t n, double a, double b, double *out) noexcept
{
    elementwise<F, Fma::instruction>(x, n, a, b, out);
}

template <class F> void elementwise_own(const double *x, size_t n, double a, double b, double *out) noexcept
{
    elementwise<F, Fma::own>(x, n, a, b, out);
}

template <class F> VQR_UNINSTRUMENTED Array *choose_elementwise(unsigned long hwcap)
{
    const Cpu cpu = cpu_features(hwcap);
#if VQR_X86
    if (cpu.avx512f)
        return elementwise_avx512<F>;
    if (cpu.avx2 && cpu.fma)
        return elementwise_avx2<F>;
#endif
    return cpu.fma ? elementwise_fma<F> : elementwise_own<F>;
}

#endif

#if !VQR_IFUNC

// The exported function's body, where no ifunc binds it to a build.
template <class F> VQR_KERNEL void each(const double *x, size_t n, double a, double b, double *out) noexcept
{
#if VQR_RUN_TIME_CHOICE
    Once<Array>::Chosen<choose_elementwise<F>>::call(x, n, a, b, out);
#else
    elementwise<F, baseline_fma>(x, n, a, b, out);
#endif
}

#endif

} // namespace vqr

#endif
