/* SPDX-License-Identifier: MIT */
// The logarithm of log.h in vectors: log(q) for a quotient q in (0, 2)
// known as a double-double ph + pl, as hi + lo within log_bracket |hi|,
// then rounded in the caller's mode where the bracket decides. Every
// operation rounds to nearest (the _rn helpers); lanes it cannot decide
// are marked for the scalar function. A kernel of its own, for any caller
// that has its quotient so.
//
// Lanes within 2^-9 of 1 (near) take log1p(z) for a z = q - 1 the caller
// gives without cancellation (near_one_lanes, from the complement C of the
// numerator), as log.h does. The others: ph = 2^E m, m in [c0, 2 c0), its
// cell (log_cells.h) gives r and -log(r) = t_hi + t_lo, and
//
//   log q = E log(2) + t_hi + t_lo + log1p(z),  z = m r - 1 + pl 2^-E r,
//
// m r - 1 exact by one fused multiply-add, E ln2_hi + t_hi exact, and
// log1p by log.h's polynomial and steps. Where ph + pl is N rh for an
// N / D with rh ~ 1 / D, log(N / D) = log(ph + pl) + c with c = -log(rh D),
// a constant of the call (the caller passes c, added to t_lo in the table
// lanes only).
//
// The bound, relative to |log q|: in the near lanes log.h's, the same
// steps; in the table lanes, where |log q| >= 2^-9, Gappa's bound on the
// roundings of the sum, 2^-81 absolute (tests/proofs/log_vector.py), so
// 2^-72; the series' truncation and c3 (log.h) below 2^-73 of |z| <=
// 0.001378; the quotient within 2^-104.87 of N rh (Gappa again), c within
// 2^-100.5, t_lo within 2^-97, ln2 within 2^-102 |E|: together below
// 2^-71, inside log_bracket's 2^-69.
#ifndef VQR_DISTRIBUTIONS_LOG_VECTOR_H
#define VQR_DISTRIBUTIONS_LOG_VECTOR_H

#include "kernels/log.h"
#include "kernels/log_cells.h"
#include "simd/simd.h"

namespace vqr {

template <class H> struct VectorSum {
    typename H::V hi, lo;
};

template <class H> VQR_KERNEL typename H::V negated(typename H::V v) noexcept
{
    return H::flip(v, H::splat(-0.0));
}

template <class H> VQR_KERNEL VectorSum<H> two_sum_rn(typename H::V a, typename H::V b) noexcept
{
    const typename H::V s = H::add_rn(a, b), bb = H::sub_rn(s, a);
    return {s, H::add_rn(H::sub_rn(a, H::sub_rn(s, bb)), H::sub_rn(b, bb))};
}

// |a| >= |b|, or a == 0.
template <class H> VQR_KERNEL VectorSum<H> fast_two_sum_rn(typename H::V a, typename H::V b) noexcept
{
    const typename H::V s = H::add_rn(a, b);
    return {s, H::sub_rn(b, H::sub_rn(s, a))};
}

// The cells (log_cells.h) of the encodings t, by gathers where the helper
// has them, else lane by lane.
template <class H> constexpr auto gathers(int) noexcept -> decltype(H::gathers)
{
    return H::gathers;
}
template <class H> constexpr bool gathers(long) noexcept
{
    return false;
}

template <class H>
VQR_KERNEL void log_cells_of(typename H::V t, typename H::V &t_hi_r, typename H::V &t_lo) noexcept
{
    static_assert(sizeof(LogCell) == 2 * sizeof(double), "cells of two doubles");
    if constexpr (gathers<H>(0)) {
        H::template gather2<log_cells_shift, log_cells_mask>(&log_cells[0].t_hi_r, t, t_hi_r, t_lo);
    } else {
        double in[H::width], c0[H::width], c1[H::width];
        H::store(in, t);
        for (size_t j = 0; j < H::width; ++j) {
            const LogCell &c = log_cells[bits_of(in[j]) >> log_cells_shift & log_cells_mask];
            c0[j] = c.t_hi_r;
            c1[j] = c.t_lo;
        }
        t_hi_r = H::load(c0);
        t_lo = H::load(c1);
    }
}

// The lanes within 2^-9 of 1, as log_approximation's test on q1 has them.
template <class H> VQR_KERNEL typename H::M near_one(typename H::V ph) noexcept
{
    return H::and_(H::le(H::splat(1 - 0x1p-9), ph), H::lt(ph, H::splat(1 + 0x1p-9)));
}

// z = -(ch + cl) / D for D = dh + dl, rh = RN(1 / dh): near_one of log.h.
template <class H>
VQR_KERNEL VectorSum<H> near_one_lanes(VectorSum<H> c, typename H::V dh, typename H::V dl,
                                       typename H::V rh) noexcept
{
    using V = typename H::V;
    const V z1 = H::mul_rn(c.hi, rh);
    const V z2 = H::mul_rn(H::add_rn(H::fnma_rn(z1, dh, c.hi), H::fnma_rn(z1, dl, c.lo)), rh);
    const VectorSum<H> z = fast_two_sum_rn<H>(z1, z2);
    return {negated<H>(z.hi), negated<H>(z.lo)};
}

// log(ph + pl) + c, or log1p(near_z) in the lanes near (near_one), as
// hi + lo within log_bracket |hi|; ph normal from 2^-960 up.
template <class H>
VQR_KERNEL VectorSum<H> log_lanes(typename H::V ph, typename H::V pl, typename H::V c, typename H::M near,
                                  VectorSum<H> near_z) noexcept
{
    using V = typename H::V;
    const V half = H::splat(0.5);
    // ph = 2^e m, m in [c0, 2 c0); its cell's r and -log(r) = t_hi + t_lo.
    V t, e, s;
    const V m = H::template reduce<log_cells_offset>(ph, t, e, s);
    V t_hi, t_lo;
    log_cells_of<H>(t, t_hi, t_lo);
    const V r = H::unpack(t_hi, 0x7ff, 42, bits_of(0.5));
    t_hi = H::and_bits(t_hi, ~uint64_t(0xfff));
    // z = zh + zl = m r - 1 + pl 2^-e r: zh exact (log_cells.h), zl within
    // 2^-105 and below 2^-52, not normalized against zh.
    V zh = H::fma_rn(m, r, H::splat(-1)), zl = H::mul_rn(H::mul_rn(pl, s), r);
    t_lo = H::add_rn(t_lo, c);
    if (__builtin_expect(H::any(near), 0)) {
        const V zero = H::splat(0);
        zh = H::select(near, near_z.hi, zh);
        zl = H::select(near, near_z.lo, zl);
        e = H::select(near, zero, e);
        t_hi = H::select(near, zero, t_hi);
        t_lo = H::select(near, zero, t_lo);
    }
    // log1p(zh + zl) = zh - zh^2 / 2 + zh^3 P(zh) + zl (1 - zh + zh^2) +
    // O(zl^2): log1p_near_zero's steps, its low part zl - sq_lo / 2 - zh zl
    // in two fused steps; in the table lanes zl need not be below 2^-53
    // |zh|, and Gappa's bound (above) takes these steps as they are.
    const V sq = H::mul_rn(zh, zh), sq_lo = H::fms_rn(zh, zh, sq);
    const V high = H::fma_rn(sq, H::fma_rn(H::splat(-0x1p-3), zh, H::splat(0x1.2492492492492p-3)),
                             H::fma_rn(H::splat(-0x1.5555555555555p-3), zh, H::splat(0x1.999999999999ap-3)));
    const V p = H::fma_rn(sq, high, H::fma_rn(H::splat(-0x1p-2), zh, H::splat(0x1.5555555555555p-2)));
    const V tail = H::mul_rn(sq, H::fma_rn(zh, p, zl));
    const VectorSum<H> a = fast_two_sum_rn<H>(zh, H::mul_rn(H::splat(-0.5), sq));
    const V a_lo = H::add_rn(a.lo, H::fnma_rn(zh, zl, H::fnma_rn(half, sq_lo, zl)));
    // E log(2) + t_i: E ln2_hi + t_hi exact, and beyond every |z| of the
    // cell where it is not 0 (log_cells.h).
    const VectorSum<H> h = fast_two_sum_rn<H>(H::fma_rn(e, H::splat(ln2_hi), t_hi), a.hi);
    const V low = H::add_rn(h.lo, H::add_rn(H::fma_rn(e, H::splat(ln2_lo), t_lo), a_lo));
    return {h.hi, H::add_rn(low, tail)};
}

// hi + lo rounded in the mode, where the bracket decides (log_rounded),
// for negative hi; decided marks those lanes.
template <class H>
VQR_KERNEL typename H::V log_rounded_lanes(VectorSum<H> x, Mode mode, typename H::M &decided) noexcept
{
    using V = typename H::V;
    const V relative = H::splat(log_bracket);
    if (mode == Mode::nearest) {
        const V err = H::mul_rn(H::magnitude(x.hi), relative);
        const V low = H::add_rn(x.hi, H::sub_rn(x.lo, err)), high = H::add_rn(x.hi, H::add_rn(x.lo, err));
        decided = H::eq(low, high);
        return low;
    }
    const VectorSum<H> s = fast_two_sum_rn<H>(x.hi, x.lo);
    decided = H::lt(H::mul_rn(H::magnitude(s.hi), relative), H::magnitude(s.lo));
    // Negative: upward and toward zero step toward zero where the exact
    // value lies above s.hi, downward away from it where below.
    const V zero = H::splat(0);
    if (mode == Mode::downward)
        return H::step_up(s.hi, H::lt(s.lo, zero));
    return H::step_down(s.hi, H::lt(zero, s.lo));
}

} // namespace vqr

#endif
