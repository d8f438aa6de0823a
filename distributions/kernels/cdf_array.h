/* SPDX-License-Identifier: MIT */
// The array forms of the CDFs and the density: each element as the scalar
// function gives it, with the union of the scalar calls' flags.
#ifndef VQR_DISTRIBUTIONS_CDF_ARRAY_H
#define VQR_DISTRIBUTIONS_CDF_ARRAY_H

#include <stddef.h>
#include <stdint.h>

#include "kernels/cdf.h"
#include "simd/simd.h"

namespace vqr {

// The loops return the union of the flags that the elements' scalar calls
// raise, for the entry to settle (correctly_rounded_array). In place, each
// element is read before it is written. The scalar paths are out of line,
// once for each kind of fma (rare_paths.h).

// The density at x, or its log.
template <Fma fma> VQR_KERNEL Rounded density(bool log, double x, double a, double b) noexcept
{
    return log ? VQR_RARE(fma, logpdf_rounded)(x, a, b) : VQR_RARE(fma, pdf_rounded)(x, a, b);
}

template <Fma fma>
VQR_COLD int each_density(bool log, const double *x, size_t n, double a, double b, double *out) noexcept
{
    int flags = 0;
    for (size_t i = 0; i < n; ++i) {
        const Rounded r = density<fma>(log, x[i], a, b);
        out[i] = r.value;
        flags |= r.flags;
    }
    return flags;
}

// Bounds the vector loops take: ordinary, distinct, with an ordinary width.
VQR_KERNEL bool block_bounds(double a, double b) noexcept
{
    return ordinary_bounds(a, b) && a != b && ordinary_width(b - a);
}

// Up to this many elements are done to nearest between two returns to the
// caller's mode, which redo the lanes the vectors could not decide.
constexpr size_t block = 512;

// The elements that are to be redone by the scalar function, kept with
// their input (which in place is about to be overwritten).
struct Redo {
    size_t count = 0;
    size_t at[block];
    double x[block];

    // The lanes of the vector from x, element i on, that hard marks.
    template <class H> VQR_KERNEL void keep(typename H::M hard, const double *from, size_t i) noexcept
    {
        if (__builtin_expect(H::any(hard), 0))
            note(H::bits(hard), from, i);
    }

    VQR_COLD void note(unsigned lanes, const double *from, size_t i) noexcept
    {
        for (; lanes != 0; lanes &= lanes - 1) {
            const unsigned j = static_cast<unsigned>(__builtin_ctz(lanes));
            at[count] = i + j;
            x[count++] = from[j];
        }
    }

    template <Fma fma> VQR_COLD int run(bool lower, double a, double b, double *out) noexcept
    {
        int flags = 0;
        for (size_t k = 0; k < count; ++k) {
            const Rounded one =
                lower ? Cdf<true>::elsewhere<fma>(x[k], a, b) : Cdf<false>::elsewhere<fma>(x[k], a, b);
            out[at[k]] = one.value;
            flags |= one.flags;
        }
        count = 0;
        return flags;
    }
};

// Elements for the scalar function alone, a block of them.
VQR_KERNEL size_t scalar_block(const double *x, size_t i, size_t n, Redo &redo) noexcept
{
    for (; i < n && redo.count < block; ++i) {
        redo.at[redo.count] = i;
        redo.x[redo.count++] = x[i];
    }
    return i;
}

// The general CDF loop, for any ordinary bounds, in the caller's mode: per
// element the path of quotient_fast (cdf.h), the two-sum of the
// numerator, a first quotient q1 and its correction q2, and the bracket
// q1 + (q2 -+ 2^-90 q1) rounded in the caller's mode; where its ends
// differ, or q1 is below 2^-450, the scalar function decides. Until an
// element is known to be inexact, so do the elements that may be exact,
// for their flags. At and beyond the ends the result is a constant:
// arithmetic there (x - x) would give -0 downward.
template <class H> struct GeneralCdf {
    using V = typename H::V;
    using M = typename H::M;
    V a, b, lo, hi, dh, dl, inverse, at_lo, at_hi;
    M lower;

    GeneralCdf(double a_, double b_, bool lower_) noexcept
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
        // Doubles, not an integer converted: 32-bit PowerPC converts 0 to
        // -0 downward.
        at_lo = H::splat(lower_ == rising ? 0.0 : 1.0);
        at_hi = H::splat(lower_ == rising ? 1.0 : 0.0);
        lower = H::eq(H::splat(lower_ ? 1.0 : 0.0), H::splat(1.0));
    }

    VQR_KERNEL V step(V v, M &hard, bool &inexact) const noexcept
    {
        const M at_or_below = H::le(v, lo);
        const M inside = H::and_(H::lt(lo, v), H::lt(v, hi));
        const V w = H::select(inside, v, b);
        const V p = H::select(lower, w, b), q = H::select(lower, a, w);
        const V s = H::sub(p, q), y1 = H::sub(s, p);
        const V nl = H::sub(H::sub(p, H::sub(s, y1)), H::add(q, y1));
        const V q1 = H::mul(s, inverse);
        const V r = H::fnma(q1, dh, s);
        const V q2 = H::mul(H::add(r, H::sub(nl, H::mul(q1, dl))), inverse);
        const V e = H::mul(q1, H::splat(bracket));
        const V below = H::add(q1, H::sub(q2, e)), above = H::add(q1, H::add(q2, e));
        const M fast = H::and_(H::eq(below, above), H::lt(H::splat(least_fast), q1));
        hard = H::or_(H::andnot(inside, fast), H::unordered(v, v));
        if (!inexact) {
            const M exact =
                H::le(H::magnitude(H::add(H::sub(q1, below), q2)), H::mul(below, H::splat(exact_slack)));
            const M fast_inside = H::and_(fast, inside);
            hard = H::or_(hard, H::and_(exact, fast_inside));
            inexact = H::any(H::andnot(fast_inside, exact));
        }
        return H::select(inside, below, H::select(at_or_below, at_lo, at_hi));
    }
};

// One block of the general loop from element i; returns where it stopped.
template <class H>
VQR_KERNEL size_t general_block(const GeneralCdf<H> &k, const double *x, size_t i, size_t n, double pad,
                                double *out, Redo &redo, bool &inexact) noexcept
{
    const size_t m = n - i < block ? n - i : block;
    vectors<H>(x + i, m, out + i, pad, [&](size_t j, typename H::V v) VQR_LAMBDA {
        typename H::M hard;
        const typename H::V r = k.step(v, hard, inexact);
        redo.keep<H>(hard, x + i + j, i + j);
        return r;
    });
    return i + m;
}

// The fast CDF loop, where the width D = hi - lo (lo = min(a, b),
// hi = max(a, b)) is a double in [2^-900, 2^900]. The numerator is
// N = x - lo, or hi - x, which is (-x) - (-hi): x is negated, and so are
// the bounds, swapped. With x clamped to [lo, hi], which gives +0 and 1
// exactly at and beyond the ends, N = s - t exactly with s = RN(x - lo)
// and t = RN(RN(s + lo) - x): that is Fast2Sum, exact as lo is a multiple
// of ulp(max(|lo|, |hi|)), which difference_is_double(hi, lo) ensures
// (twice that for bounds of opposite signs). Every step but the per-call
// ones is rounded to nearest.
//
// Per call, in the caller's mode (any will do): rh = 1/D, faithful, so
// e = 1 - rh D is exact; rl = e rh; then rh + rl = (1 + d)/D with
// |d| < 2^-103. Per element, q = N/D is approximated by
//     z = s rh + RN(RN(s rl') - t rh),  y = RN(z)  (one fma),
// and with rl' = rl, |z - q| < 2^-101 q: the terms are d (2^-103), the
// two roundings inside (2^-105 and 1.5 2^-105, as |s rl| < 2^-52 q and
// |t| <= 2^-53 s), t (rh - 1/D) (2^-105) and the rounding of rl' (2^-104).
// So y is a faithful rounding of q: RD(q) or RU(q), and q where q is a
// double.
//
// The directed modes: r = RN(s - y D) and N - y D = r - t exactly where r
// is exact; where it is not, |s - y D| >= 2^53 u(y) u(D) > |t|, so r and t
// still compare as N and y D do, and RN(r - t) has the sign of q - y and
// lies within 2^-52 of (q - y) D. Downward and toward zero the result is
// y, or the double below it where r < t; upward the one above where r > t.
// Where the helper rounds each operation by its own encoding, one fused
// multiply-add in the caller's mode gives it for all three modes:
// y + RN(r - t) rh / 2 lies strictly between y and q (or is y where q is),
// and no double lies there.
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
// Unless lo is 0 or tiny, no s is that small but 0, and only for such
// bounds (tiny) do the lanes look.
template <class H> struct FastCdf {
    using V = typename H::V;
    V flip, lo, hi, d, rh, rl, rl_below, rl_above, half_rh, least, guard;
    double pad;
    bool tiny;

    static constexpr double shift = 0x1p-94, smallest = 0x1p-939;

    // Whether the bounds take this loop; if so, sets it up.
    VQR_KERNEL bool setup(double a, double b, bool lower) noexcept
    {
        const double l = a < b ? a : b, h = a < b ? b : a;
        if (!moderate(l) || !moderate(h) || !difference_is_double(h, l))
            return false;
        const double width = h - l;
        if (!(width >= 0x1p-900 && width <= 0x1p900))
            return false;
        const bool from_lo = lower == (a < b);
        const double inverse = 1 / width;
        const double tail = fused<H::fma_kind>(-inverse, width, 1) * inverse;
        const double least_s = width > 1 ? width * smallest : smallest;
        pad = l;
        flip = H::splat(from_lo ? 0.0 : -0.0);
        lo = H::splat(from_lo ? l : -h);
        hi = H::splat(from_lo ? h : -l);
        tiny = magnitude(from_lo ? l : h) < 0x1p54 * least_s;
        d = H::splat(width);
        rh = H::splat(inverse);
        rl = H::splat(tail);
        rl_below = H::splat(tail - shift * inverse);
        rl_above = H::splat(tail + shift * inverse);
        half_rh = H::splat(inverse * 0.5);
        least = H::splat(least_s);
        guard = H::splat(double_of(static_cast<uint64_t>(field_of(width) - 51) << 52));
        return true;
    }
};

// The numerator of a vector of the fast loop, N = s - t, and in hard the
// lanes to redo: NaN x, and where lo is 0 or tiny, s too small. (The test
// of k.tiny stays a branch, not a select of its result.)
template <class H> struct Numerator {
    typename H::V s, t;
    typename H::M hard;

    VQR_KERNEL Numerator(const FastCdf<H> &k, typename H::V v) noexcept
    {
        const typename H::V xc = H::min(H::max(H::flip(v, k.flip), k.lo), k.hi);
        s = H::sub_rn(xc, k.lo);
        t = H::sub_rn(H::add_rn(s, k.lo), xc);
        hard = H::unordered(v, v);
        if (__builtin_expect(k.tiny, 0)) {
            __asm__ volatile("");
            hard = H::or_(hard, H::and_(H::lt(H::splat(0), s), H::lt(s, k.least)));
        }
    }
};

template <class H>
VQR_KERNEL typename H::V faithful(const FastCdf<H> &k, typename H::V s, typename H::V t,
                                  typename H::V rl) noexcept
{
    return H::fma_rn(s, k.rh, H::fnma_rn(t, k.rh, H::mul_rn(s, rl)));
}

// Whether a vector from x up to x + m has an inexact lane (not one to
// redo); the first such vector ends the search. A lane is exact where the
// faithful y is q: where r == t.
template <class H> VQR_KERNEL bool some_inexact(const FastCdf<H> &k, const double *x, size_t m) noexcept
{
    for (size_t i = 0; i < m; i += H::width) {
        const Numerator<H> n(k, i + H::width <= m ? H::load(x + i)
                                                  : H::load_first(x + i, m - i, H::splat(k.pad)));
        const typename H::V r = H::fnma_rn(faithful(k, n.s, n.t, k.rl), k.d, n.s);
        if (H::any(H::andnot(H::ne(r, n.t), n.hard)))
            return true;
    }
    return false;
}

// N / D rounded in the mode for a vector of numerators N = s - t (|t| at
// most half an ulp of s), adding to hard the lanes to redo.
template <class H, Mode mode>
VQR_KERNEL typename H::V fast_quotient(const FastCdf<H> &k, typename H::V s, typename H::V t,
                                       typename H::M &hard) noexcept
{
    using V = typename H::V;
    using M = typename H::M;
    if (mode != Mode::nearest) {
        const V y = faithful(k, s, t, k.rl);
        const V r = H::fnma_rn(y, k.d, s);
        if (H::embedded_rounding)
            return H::fma(H::sub_rn(r, t), k.half_rh, y);
        return mode == Mode::upward ? H::step_up(y, H::lt(t, r)) : H::step_down(y, H::lt(r, t));
    }
    const V y0 = faithful(k, s, t, k.rl_below), y1 = faithful(k, s, t, k.rl_above);
    const M split = H::ne(y0, y1);
    // One test for the common case: no lane split, none to redo.
    if (__builtin_expect(!H::any(H::or_(split, hard)), 1)) {
        hard = H::none();
        return y0;
    }
    const V r0 = H::fnma_rn(y0, k.d, s), r1 = H::fnma_rn(y1, k.d, s);
    const M exact = H::and_(H::lt(H::magnitude(r0), H::mul_rn(H::exponent(y0), k.guard)),
                            H::lt(H::magnitude(r1), H::mul_rn(H::exponent(y1), k.guard)));
    hard = H::or_(hard, H::andnot(split, exact));
    const V h = H::add_rn(r0, r1), bb = H::sub_rn(h, r0);
    const V l = H::add_rn(H::sub_rn(r0, H::sub_rn(h, bb)), H::sub_rn(r1, bb));
    const V above = H::sub_rn(h, H::add_rn(t, t)), below = H::sub_rn(H::splat(0), l);
    const V tie = H::add_rn(y0, H::mul_rn(H::sub_rn(y1, y0), H::splat(0.5)));
    const V rounded = H::select(H::lt(below, above), y1, H::select(H::eq(below, above), tie, y0));
    return H::select(split, rounded, y0);
}

// One vector of the fast loop, with hard as Numerator sets it.
template <class H, Mode mode>
VQR_KERNEL typename H::V fast_step(const FastCdf<H> &k, typename H::V v, typename H::M &hard) noexcept
{
    const Numerator<H> n(k, v);
    hard = n.hard;
    return fast_quotient<H, mode>(k, n.s, n.t, hard);
}

// Runs blocks with the vectors rounding to nearest: as they are where the
// instructions carry their rounding or the mode is nearest, else under a
// scope that sets it, fenced so that no arithmetic moves out of it.
template <class H, Mode mode, class F> VQR_KERNEL void to_nearest(const F &blocks) noexcept
{
    if (H::embedded_rounding || mode == Mode::nearest) {
        blocks();
    } else {
        const ToNearest scope;
        fence();
        blocks();
        fence();
    }
}

// Blocks of the fast loop from element i, until one leaves lanes to redo
// or the array ends; returns where it stopped. Where the helper cannot
// round each operation to nearest itself, the mode is nearest meanwhile.
template <class H, Mode mode>
VQR_KERNEL size_t fast_blocks(const FastCdf<H> &constants, const double *x, size_t i, size_t n, double *out,
                              Redo &redo, bool stream) noexcept
{
    using V = typename H::V;
    const FastCdf<H> k = constants; // not aliased by out
    const auto blocks = [&]() VQR_LAMBDA {
        do {
            const size_t m = block_from<H>(out, i, n, block);
            vectors<H>(
                x + i, m, out + i, k.pad,
                [&](size_t j, V v) VQR_LAMBDA {
                    typename H::M hard;
                    const V r = fast_step<H, mode>(k, v, hard);
                    redo.keep<H>(hard, x + i + j, i + j);
                    return r;
                },
                stream);
            i += m;
        } while (i < n && redo.count == 0);
    };
    to_nearest<H, mode>(blocks);
    return i;
}

// The fast loop takes a fused multiply-add instruction; on x86 the portable
// form (the build for processors that have one but not AVX2) does without
// it, for the size of the library.
template <class H> constexpr bool fast_cdf = H::fma_kind == Fma::instruction;
#if VQR_RUN_TIME_CHOICE && VQR_X86
template <> constexpr bool fast_cdf<simd::Portable<Fma::instruction>> = false;
#endif

// The CDFs' loop, P's and Q's: the fast one where the bounds and the
// helper allow, else the general one where the bounds allow, else the
// scalar function for every element. Each pass stops after a block with
// lanes to redo, and the scalar function redoes them.
template <class H>
VQR_KERNEL int cdf_loop(const double *x, size_t n, double a, double b, double *out, bool lower) noexcept
{
    enum { scalar, general, fast } path = scalar;
    FastCdf<H> k;
    if (block_bounds(a, b))
        path = fast_cdf<H> && k.setup(a, b, lower) ? fast : general;
    const GeneralCdf<H> g(a, b, lower);
    Mode mode = path == fast ? rounding_mode() : Mode::nearest;
    if (H::embedded_rounding && mode != Mode::nearest)
        mode = Mode::downward;
    const double pad = a < b ? a : b;
    Redo redo;
    int flags = 0;
    bool inexact = false, searched = false;
    // Past a few megabytes, written with streaming stores (not in place).
    const bool stream = H::streams && n >= stream_from && out != x;
    for (size_t i = 0; i < n;) {
        if (path == fast) {
            // Until an element is known to be inexact, the rest is searched
            // for one (in place, before it is overwritten), once.
            if (!inexact && !searched) {
                searched = true;
                if (H::embedded_rounding) {
                    inexact = some_inexact(k, x + i, n - i);
                } else {
                    const ToNearest scope;
                    fence();
                    inexact = some_inexact(k, x + i, n - i);
                    fence();
                }
            }
            if (mode == Mode::nearest)
                i = fast_blocks<H, Mode::nearest>(k, x, i, n, out, redo, stream);
            else if (mode == Mode::upward && !H::embedded_rounding)
                i = fast_blocks<H, Mode::upward>(k, x, i, n, out, redo, stream);
            else
                i = fast_blocks<H, Mode::downward>(k, x, i, n, out, redo, stream);
        } else if (path == general) {
            i = general_block(g, x, i, n, pad, out, redo, inexact);
        } else {
            i = scalar_block(x, i, n, redo);
        }
        flags |= redo.run<H::fma_kind>(lower, a, b, out);
    }
    if (stream)
        H::stream_end();
    return flags | (inexact ? FE_INEXACT : 0);
}

// The density, or its log, over an array: one value for every x between
// the bounds, whose flags are due where some x is, and beyond them 0, or
// -inf with divide-by-zero, due where some x is there. Neither value
// inside is the one beyond (the log's -inf is log 0 alone), so the least
// result tells whether some x is beyond (min keeps the other operand
// where one is NaN). A NaN x is copied as it is, and then made quiet
// (quiet_nans), as first_nan does; that pass looks for the value beyond
// as well. The lanes past the end are the first element again, which
// counts already.
VQR_COLD inline int quiet_nans(double *out, size_t n, double beyond, int flags_beyond) noexcept
{
    int flags = 0;
    for (size_t i = 0; i < n; ++i) {
        flags |= out[i] == beyond ? flags_beyond : 0;
        if (is_nan(out[i])) {
            flags |= is_signalling(out[i]) ? FE_INVALID : 0;
            out[i] = double_of(bits_of(out[i]) | quiet_bit);
        }
    }
    return flags;
}

template <class H>
VQR_KERNEL int density_loop(const double *x, size_t n, double a, double b, double *out, bool log) noexcept
{
    if (!finite(a) || !finite(b))
        return each_density<H::fma_kind>(log, x, n, a, b, out);
    using V = typename H::V;
    using M = typename H::M;
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    const Rounded inside = density<H::fma_kind>(log, lo, a, b);
    const double beyond = log ? -__builtin_huge_val() : 0.0;
    const int flags_beyond = log ? FE_DIVBYZERO : 0;
    const V vlo = H::splat(lo), vhi = H::splat(hi), value = H::splat(inside.value),
            vbeyond = H::splat(beyond);
    V least = value;
    M some = H::none(), nan = H::none();
    vectors<H>(x, n, out, x[0], [&](size_t, V v) VQR_LAMBDA {
        const M in = H::and_(H::le(vlo, v), H::le(v, vhi)), unordered = H::unordered(v, v);
        some = H::or_(some, in);
        nan = H::or_(nan, unordered);
        const V r = H::select(in, value, H::select(unordered, v, vbeyond));
        least = H::min(r, least);
        return r;
    });
    const int flags = H::any(some) ? inside.flags : 0;
    if (H::any(nan))
        return flags | quiet_nans(out, n, beyond, flags_beyond);
    return flags | (H::any(H::eq(least, vbeyond)) ? flags_beyond : 0);
}

// The loops of each helper, out of line, P's and Q's in one: they return
// the union of the elements' flags.
using Rows = int(const double *, size_t, double, double, double *, bool);

template <class H>
__attribute__((noinline)) int cdf_rows(const double *x, size_t n, double a, double b, double *out,
                                       bool lower) noexcept
{
    return cdf_loop<H>(x, n, a, b, out, lower);
}

// The density's and its log's in one.
template <class H>
__attribute__((noinline)) int density_rows(const double *x, size_t n, double a, double b, double *out,
                                           bool log) noexcept
{
    return density_loop<H>(x, n, a, b, out, log);
}

template <class F, class H> constexpr Rows *rows_of = density_rows<H>;
template <bool lower, class H> constexpr Rows *rows_of<Cdf<lower>, H> = cdf_rows<H>;

// The rows' choice of the two they do: P, the lower tail, rather than Q;
// the log of the density rather than the density (C++ without its
// library: the library links none).
struct LogPdf;
template <class F> constexpr bool choice = false;
template <> constexpr bool choice<Cdf<true>> = true;
template <> constexpr bool choice<LogPdf> = true;

// Where the caller's environment flushes or traps: rows in a plain one,
// the flags due raised in the caller's. Rare, and once for each build, the
// loop an argument.
VQR_COLD inline void held_rows(Environment caller, Rows *rows, const double *x, size_t n, double a, double b,
                               double *out, bool lower) noexcept
{
    Held scope(caller);
    keep(a);
    keep(b);
    scope.restore_and_raise(rows(x, n, a, b, out, lower) & all_flags);
}

// An array form's elements with exactly the union of the flags that their
// scalar calls raise (none for n == 0), whatever the environment, as
// correctly_rounded does for one: rows computes them. Once for each loop
// of a build.
template <Rows *rows>
__attribute__((noinline)) void correctly_rounded_array(const double *x, size_t n, double a, double b,
                                                       double *out, bool lower) noexcept
{
    if (n == 0)
        return;
    const Environment caller = Environment::read();
    if (__builtin_expect(!caller.plain(), 0))
        return held_rows(caller, rows, x, n, a, b, out, lower);
    keep(a);
    keep(b);
    const int flags = rows(x, n, a, b, out, lower);
    fence();
    settle_flags(caller.flags() | (flags & all_flags));
}

// The array entry's body for helper H.
template <class H, class F>
VQR_KERNEL void array_of(const double *x, size_t n, double a, double b, double *out) noexcept
{
    correctly_rounded_array<rows_of<F, H>>(x, n, a, b, out, choice<F>);
}

} // namespace vqr

#endif
