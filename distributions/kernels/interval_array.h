/* SPDX-License-Identifier: MIT */
// The interval probability over arrays: each element as the scalar
// function gives it, with the union of the scalar calls' flags.
//
// The vector loop is the CDFs' fast loop (cdf_array.h) with another
// numerator: the ends clamped to [lo, hi] (c1 raised to c0 where x0 >= x1,
// which gives +0), and N = c1 - c0 = s - t exactly by Knuth's two-sum to
// nearest, |t| at most half an ulp of s, as that loop's argument needs.
// Its bounds are the same (a width that is a double in [2^-900, 2^900]);
// the rest goes element by element, by the scalar function.
#ifndef VQR_DISTRIBUTIONS_INTERVAL_ARRAY_H
#define VQR_DISTRIBUTIONS_INTERVAL_ARRAY_H

#include <stddef.h>

#include "kernels/cdf_array.h"
#include "kernels/interval.h"

namespace vqr {

// The elements the scalar function redoes, with both ends (which in place
// are about to be overwritten).
struct IntervalRedo {
    size_t count = 0;
    size_t at[block];
    double x0[block], x1[block];

    template <class H>
    VQR_KERNEL void keep(typename H::M hard, const double *from0, const double *from1, size_t i) noexcept
    {
        if (__builtin_expect(H::any(hard), 0))
            note(H::bits(hard), from0, from1, i);
    }

    VQR_COLD void note(unsigned lanes, const double *from0, const double *from1, size_t i) noexcept
    {
        for (; lanes != 0; lanes &= lanes - 1) {
            const unsigned j = static_cast<unsigned>(__builtin_ctz(lanes));
            at[count] = i + j;
            x0[count] = from0[j];
            x1[count++] = from1[j];
        }
    }

    template <Fma fma> VQR_COLD int run(double a, double b, double *out) noexcept
    {
        int flags = 0;
        for (size_t k = 0; k < count; ++k) {
            const Rounded one = VQR_RARE(fma, interval_rounded)(x0[k], x1[k], a, b);
            out[at[k]] = one.value;
            flags |= one.flags;
        }
        count = 0;
        return flags;
    }
};

// The numerator of a vector, and in hard the lanes to redo: a NaN end,
// and s too small (0 < s < least).
template <class H> struct IntervalNumerator {
    typename H::V s, t;
    typename H::M hard;

    VQR_KERNEL IntervalNumerator(const FastCdf<H> &k, typename H::V v0, typename H::V v1) noexcept
    {
        const typename H::V c0 = H::min(H::max(v0, k.lo), k.hi);
        const typename H::V c1 = H::max(H::min(H::max(v1, k.lo), k.hi), c0);
        s = H::sub_rn(c1, c0);
        const typename H::V y = H::sub_rn(s, c1);
        t = H::sub_rn(H::add_rn(c0, y), H::sub_rn(c1, H::sub_rn(s, y)));
        // k.least is 0 where no s can be that small (interval_loop).
        hard = H::or_(H::unordered(v0, v1), H::and_(H::lt(H::splat(0), s), H::lt(s, k.least)));
    }
};

// The vectors of a loop over x0[0, n) and x1[0, n) into out, as vectors()
// (simd.h) has them for one input.
template <class H, class Body>
VQR_KERNEL void vector_pairs(const double *x0, const double *x1, size_t n, double *out, double pad, Body body,
                             bool stream) noexcept
{
    constexpr size_t w = H::width;
    double in0[w], in1[w], last[w];
    const double *from0 = x0, *from1 = x1;
    double *to = out;
    size_t i = 0, end = n - n % w;
    for (;;) {
        for (; i < end; i += w, from0 += w, from1 += w, to += w) {
            const typename H::V v = body(i, from0, from1, H::load(from0), H::load(from1));
            if (__builtin_expect(stream, 0) && reinterpret_cast<uintptr_t>(to) % sizeof last == 0)
                H::stream(to, v);
            else
                H::store(to, v);
        }
        if (i >= n)
            break;
        H::store(in0, H::load_first(x0 + i, n - i, H::splat(pad)));
        H::store(in1, H::load_first(x1 + i, n - i, H::splat(pad)));
        from0 = in0;
        from1 = in1;
        to = last;
        end = i + w;
        stream = false;
    }
    if (n % w != 0)
        H::store_first(out + (n - n % w), H::load(last), n % w);
}

// Whether some element from i on is inexact (not one to redo), searched
// to nearest: one where the faithful quotient y leaves r != t.
template <class H>
VQR_KERNEL bool some_inexact_interval(const FastCdf<H> &k, const double *x0, const double *x1,
                                      size_t m) noexcept
{
    for (size_t i = 0; i < m; i += H::width) {
        const bool whole = i + H::width <= m;
        const IntervalNumerator<H> n(k,
                                     whole ? H::load(x0 + i) : H::load_first(x0 + i, m - i, H::splat(k.pad)),
                                     whole ? H::load(x1 + i) : H::load_first(x1 + i, m - i, H::splat(k.pad)));
        const typename H::V r = H::fnma_rn(faithful(k, n.s, n.t, k.rl), k.d, n.s);
        if (H::any(H::andnot(H::ne(r, n.t), n.hard)))
            return true;
    }
    return false;
}

// Blocks from element i, until one leaves lanes to redo or the array ends.
template <class H, Mode mode>
VQR_KERNEL size_t interval_blocks(const FastCdf<H> &constants, const double *x0, const double *x1, size_t i,
                                  size_t n, double *out, IntervalRedo &redo, bool stream) noexcept
{
    using V = typename H::V;
    const FastCdf<H> k = constants; // not aliased by out
    const auto blocks = [&]() VQR_LAMBDA {
        do {
            const size_t m = block_from<H>(out, i, n, block);
            vector_pairs<H>(
                x0 + i, x1 + i, m, out + i, k.pad,
                [&](size_t j, const double *from0, const double *from1, V v0, V v1) VQR_LAMBDA {
                    const IntervalNumerator<H> num(k, v0, v1);
                    typename H::M hard = num.hard;
                    const V r = fast_quotient<H, mode>(k, num.s, num.t, hard);
                    redo.keep<H>(hard, from0, from1, i + j);
                    return r;
                },
                stream);
            i += m;
        } while (i < n && redo.count == 0);
    };
    to_nearest<H, mode>(blocks);
    return i;
}

// The loop, returning the union of the elements' flags: the vectors where
// the bounds allow, else each element by the scalar function.
template <class H>
VQR_KERNEL int interval_loop(const double *x0, const double *x1, size_t n, double a, double b,
                             double *out) noexcept
{
    const double l = a < b ? a : b, h = a < b ? b : a;
    FastCdf<H> k;
    IntervalRedo redo;
    int flags = 0;
    if (!(block_bounds(a, b) && k.setup(l, h, true))) {
        for (size_t i = 0; i < n;) {
            for (; i < n && redo.count < block; ++i) {
                redo.at[redo.count] = i;
                redo.x0[redo.count] = x0[i];
                redo.x1[redo.count++] = x1[i];
            }
            flags |= redo.run<H::fma_kind>(a, b, out);
        }
        return flags;
    }
    // Some difference may be that small where the support holds values
    // below 2^54 of the least s in magnitude.
    const double near_zero = 0x1p54 * (h - l > 1 ? (h - l) * FastCdf<H>::smallest : FastCdf<H>::smallest);
    if (!(l < near_zero && h > -near_zero))
        k.least = H::splat(0);
    Mode mode = rounding_mode();
    if (H::embedded_rounding && mode != Mode::nearest)
        mode = Mode::downward;
    bool inexact = false, searched = false;
    const bool stream = H::streams && n >= stream_from && out != x0 && out != x1;
    for (size_t i = 0; i < n;) {
        if (!inexact && !searched) {
            searched = true;
            if (H::embedded_rounding) {
                inexact = some_inexact_interval(k, x0 + i, x1 + i, n - i);
            } else {
                const ToNearest scope;
                fence();
                inexact = some_inexact_interval(k, x0 + i, x1 + i, n - i);
                fence();
            }
        }
        if (mode == Mode::nearest)
            i = interval_blocks<H, Mode::nearest>(k, x0, x1, i, n, out, redo, stream);
        else if (mode == Mode::upward && !H::embedded_rounding)
            i = interval_blocks<H, Mode::upward>(k, x0, x1, i, n, out, redo, stream);
        else
            i = interval_blocks<H, Mode::downward>(k, x0, x1, i, n, out, redo, stream);
        flags |= redo.run<H::fma_kind>(a, b, out);
    }
    if (stream)
        H::stream_end();
    return flags | (inexact ? FE_INEXACT : 0);
}

// Which helpers take the vector loop: those of the CDFs' fast loop but,
// on x86, the fma build's two lanes (processors with FMA and not AVX2 are
// few), for the size of the library: there the scalar form goes element by
// element.
template <class H> constexpr bool interval_vectors = fast_cdf<H>;
#if VQR_X86 && defined(VQR_BUILD_fma)
template <> constexpr bool interval_vectors<simd::Sse2<Fma::instruction>> = false;
#endif

// The loop out of line, for the entry's two ways to call it (in the
// caller's environment or one held) to share one copy.
template <class H>
__attribute__((noinline)) int interval_rows(const double *x0, const double *x1, size_t n, double a, double b,
                                            double *out) noexcept
{
    return interval_loop<H>(x0, x1, n, a, b, out);
}

// The array entry's body for helper H, with exactly the union of the
// elements' flags whatever the environment, as correctly_rounded_array
// has it. Helpers without the vector loop call the scalar form each
// element (scalar, the build's own).
template <class H>
__attribute__((noinline)) void interval_array(const double *x0, const double *x1, size_t n, double a,
                                              double b, double *out, vqr_interval *scalar) noexcept
{
    if constexpr (!interval_vectors<H>) {
        for (size_t i = 0; i < n; ++i)
            out[i] = scalar(x0[i], x1[i], a, b);
        return;
    }
    if (n == 0)
        return;
    const Environment caller = Environment::read();
    if (__builtin_expect(!caller.plain(), 0)) {
        Held scope(caller);
        keep(a);
        keep(b);
        scope.restore_and_raise(interval_rows<H>(x0, x1, n, a, b, out) & all_flags);
        return;
    }
    keep(a);
    keep(b);
    const int flags = interval_rows<H>(x0, x1, n, a, b, out);
    fence();
    settle_flags(caller.flags() | (flags & all_flags));
}

} // namespace vqr

#endif
