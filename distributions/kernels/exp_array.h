/* SPDX-License-Identifier: MIT */
// The array forms of logPinv and logQinv: each element as the scalar
// function gives it, with the union of the scalar calls' flags. Where the
// helper has the fused multiply-add, the vectors run exp.h's fast path,
// to nearest, the table read lane by lane (AVX-512 gathers it), and round
// in the caller's mode from its bracket as bracket_rounded does; a lane
// the bracket cannot decide, or whose argument leaves the range (|l| >
// 650, NaN, +inf), is redone by the scalar path after its block, in the
// caller's mode. The ends (l = 0, -inf) select a bound, untouched; every
// other lane the vectors decide is inexact.
#ifndef VQR_DISTRIBUTIONS_EXP_ARRAY_H
#define VQR_DISTRIBUTIONS_EXP_ARRAY_H

#include <stddef.h>
#include <stdint.h>

#include "kernels/cdf_array.h"
#include "kernels/exp.h"
#include "simd/simd.h"

namespace vqr {

// t_j of each lane's k = 64 q + j, and e^l's two parts scaled by 2^q: in
// general the table read lane by lane (no helper gathers); AVX-512 gathers
// and scales in vector registers, j from the low bits of kd + 1.5 2^52.
template <class H> struct ExpLanes {
    using V = typename H::V;
    V t_hi, t_lo, scale;

    VQR_KERNEL ExpLanes(V kd, V) noexcept
    {
        double k_lanes[H::width], hi[H::width], lo[H::width], s[H::width];
        H::store(k_lanes, kd);
        for (size_t i = 0; i < H::width; ++i) {
            const int k = static_cast<int>(k_lanes[i]);
            hi[i] = exp_table[k & 63].t_hi;
            lo[i] = exp_table[k & 63].t_lo;
            s[i] = double_of(static_cast<uint64_t>((k - (k & 63)) / 64 + 1023) << 52);
        }
        t_hi = H::load(hi);
        t_lo = H::load(lo);
        scale = H::load(s);
    }
    VQR_KERNEL V scaled(V x) const noexcept { return H::mul(x, scale); }
};

#if defined(__AVX512F__)
template <> struct ExpLanes<simd::Avx512> {
    __m512d t_hi, t_lo, q;

    VQR_KERNEL ExpLanes(__m512d kd, __m512d shifted) noexcept
    {
        // Two doubles an entry: index 2j in units of 8 bytes.
        const __m512i j =
            _mm512_slli_epi64(_mm512_and_epi64(_mm512_castpd_si512(shifted), _mm512_set1_epi64(63)), 1);
        t_hi = _mm512_i64gather_pd(j, &exp_table[0].t_hi, 8);
        t_lo = _mm512_i64gather_pd(j, &exp_table[0].t_lo, 8);
        q = _mm512_roundscale_pd(_mm512_mul_pd(kd, _mm512_set1_pd(1.0 / 64)),
                                 _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    }
    VQR_KERNEL __m512d scaled(__m512d x) const noexcept { return _mm512_scalef_pd(x, q); }
};
#endif

template <class H> struct LinearExpLanes {
    using V = typename H::V;
    using M = typename H::M;
    V from, to, dh, dl;
    Mode mode;

    LinearExpLanes(double from_, double to_, Mode mode_) noexcept : mode(mode_)
    {
        const Sum d = two_diff(to_, from_);
        from = H::splat(from_);
        to = H::splat(to_);
        dh = H::splat(d.hi);
        dl = H::splat(d.lo);
    }

    // a + b as a two-sum.
    static VQR_KERNEL V sum(V a, V b, V &lo) noexcept
    {
        const V s = H::add(a, b), a1 = H::sub(s, b);
        lo = H::add(H::sub(a, a1), H::sub(b, H::sub(s, a1)));
        return s;
    }

    static VQR_KERNEL V c(double x) noexcept { return H::splat(x); }

    // The lanes' results; in hard those for the scalar path, in fast
    // those decided here (inexact).
    VQR_KERNEL V step(V l, M &hard, M &fast) const noexcept
    {
        const V zero = c(0);
        const M all = H::eq(zero, zero);
        const M at_to = H::eq(l, zero), ends = H::or_(at_to, H::eq(l, c(minus_infinity)));
        const M inside = H::le(H::magnitude(l), c(650));
        l = H::select(inside, l, zero);

        // exp_approximation, lane by lane.
        const V shifted = H::add(H::mul(l, c(exp_inverse_step)), c(exp_shifter)),
                kd = H::sub(shifted, c(exp_shifter));
        const ExpLanes<H> t(kd, shifted);
        V r_lo;
        const V r = sum(H::fnma(kd, c(exp_step_hi), l), H::mul(kd, c(-exp_step_lo)), r_lo);
        const V sq = H::mul(r, r), sq_lo = H::fma(r, r, H::sub(zero, sq));
        const V A = H::fma(c(exp_c4), r, c(exp_c3)), B = H::fma(c(exp_c6), r, c(exp_c5));
        const V poly = H::fma(sq, H::fma(c(exp_c7), sq, B), A);
        const V tail = H::mul(sq, H::mul(r, poly));
        const V half_sq = H::mul(c(0.5), sq);
        const V m = H::add(r, half_sq);
        const V m_lo = H::add(H::sub(half_sq, H::sub(m, r)),
                              H::add(H::add(H::mul(c(0.5), sq_lo), H::fma(r_lo, r, r_lo)), tail));
        const V th = t.t_hi, tl = t.t_lo;
        const V p = H::mul(th, m), p_lo = H::fma(th, m, H::sub(zero, p));
        const V e = H::add(th, p), e_lo = H::sub(p, H::sub(e, th));
        const V lo = H::add(e_lo, H::add(p_lo, H::add(tl, H::fma(th, m_lo, H::mul(tl, m)))));
        const V eh = t.scaled(e), el = t.scaled(lo);

        // linear_approximation and bracket_fits.
        const V ph = H::mul(dh, eh), pl = H::fma(dh, eh, H::sub(zero, ph));
        const V cross = H::fma(dh, el, H::mul(dl, eh));
        V s_lo, x_lo;
        const V s = sum(from, ph, s_lo);
        const V x = sum(s, H::add(s_lo, H::add(pl, cross)), x_lo);
        const V err = H::add(H::mul(H::magnitude(ph), c(0x1p-69)), H::mul(H::magnitude(from), c(0x1p-100)));
        const V h = H::magnitude(x);
        M ok = H::and_(H::and_(H::le(c(0x1p-900), h), H::lt(h, c(0x1p1021))),
                       H::and_(H::le(err, H::mul(h, c(0x1p-58))), H::lt(H::magnitude(ph), c(0x1p1021))));

        // bracket_rounded.
        V value;
        if (mode == Mode::nearest) {
            const V low = H::add(x, H::sub(x_lo, err)), high = H::add(x, H::add(x_lo, err));
            ok = H::and_(ok, H::eq(low, high));
            value = low;
        } else {
            ok = H::and_(ok, H::lt(err, H::magnitude(x_lo)));
            const M above = H::lt(zero, x_lo), below = H::lt(x_lo, zero);
            const M positive = H::lt(zero, x), negative = H::lt(x, zero);
            M up, down; // one more ulp in magnitude, one less
            if (mode == Mode::upward) {
                up = H::and_(above, positive);
                down = H::and_(above, negative);
            } else if (mode == Mode::downward) {
                up = H::and_(below, negative);
                down = H::and_(below, positive);
            } else {
                up = H::none();
                down = H::or_(H::and_(above, negative), H::and_(below, positive));
            }
            value = H::step_down(H::step_up(x, up), down);
        }
        ok = H::and_(ok, inside);
        hard = H::andnot(H::andnot(all, ok), ends);
        fast = H::andnot(ok, ends);
        return H::select(at_to, to, H::select(ends, from, value));
    }
};

// Up to block elements between two returns to the caller's mode.
template <class H>
VQR_KERNEL int log_quantile_loop(const double *x, size_t n, double from, double to, double *out,
                                 bool lower) noexcept
{
    const LinearExpLanes<H> k(from, to, rounding_mode());
    Redo redo;
    int flags = 0;
    typename H::M fast = H::none();
    for (size_t i = 0; i < n;) {
        const size_t m = n - i < block ? n - i : block;
        {
            const ToNearest scope;
            fence();
            vectors<H>(x + i, m, out + i, 0.0, [&](size_t j, typename H::V v) VQR_LAMBDA {
                typename H::M hard, decided;
                const typename H::V r = k.step(v, hard, decided);
                fast = H::or_(fast, decided);
                redo.keep<H>(hard, x + i + j, i + j);
                return r;
            });
            fence();
        }
        i += m;
        for (size_t j = 0; j < redo.count; ++j) {
            const Rounded one = VQR_RARE(H::fma_kind, log_quantile_rounded)(redo.x[j], lower ? from : to,
                                                                            lower ? to : from, lower);
            out[redo.at[j]] = one.value;
            flags |= one.flags;
        }
        redo.count = 0;
    }
    return flags | (H::any(fast) ? FE_INEXACT : 0);
}

// Element by element: the plain path, else every case. Out of line once
// per kind of fma, as the rare path log_quantile_each (rare_paths.h), for
// the bounds the vectors do not take and the helpers without them.
template <Fma fma>
VQR_KERNEL int each_log_quantile(const double *x, size_t n, double a, double b, double *out,
                                 bool lower) noexcept
{
    int flags = 0;
    for (size_t i = 0; i < n; ++i) {
        const double l = x[i], from = lower ? a : b, to = lower ? b : a;
        const Rounded plain = linear_exp_plain<fma>(l, from, to);
        if (decided(plain)) {
            out[i] = plain.value;
            flags |= (bits_of(l) << 1) == 0 || l == minus_infinity || a == b ? 0 : FE_INEXACT;
        } else {
            const Rounded one = VQR_RARE(fma, log_quantile_rounded)(l, a, b, lower);
            out[i] = one.value;
            flags |= one.flags;
        }
    }
    return flags;
}

// The rows of each helper, logPinv's and logQinv's in one.
template <class H>
__attribute__((noinline)) int log_quantile_rows(const double *x, size_t n, double a, double b, double *out,
                                                bool lower) noexcept
{
    if (H::fma_kind == Fma::instruction && moderate(a) && moderate(b) && a != b)
        return log_quantile_loop<H>(x, n, lower ? a : b, lower ? b : a, out, lower);
    return VQR_RARE(H::fma_kind, log_quantile_each)(x, n, a, b, out, lower);
}

template <class H, bool lower>
VQR_KERNEL void log_quantile_array(const double *x, size_t n, double a, double b, double *out) noexcept
{
    correctly_rounded_array<log_quantile_rows<H>>(x, n, a, b, out, lower);
}

} // namespace vqr

#endif
