/* SPDX-License-Identifier: MIT */
// The common cases of log P, log Q and the entropy on one lane of the
// vector logarithm (log_vector.h), where the fused multiply-add is an
// instruction: the quotient as ph + pl = N rh with rh = 1 / dh and c =
// -log(rh D), as log_array.h has them per call, then log_lanes and the
// bracket to nearest. The entropy's width is its own quotient (rh = 1,
// c = 0), up to 2^301: tests/proofs/log_vector.py bounds the sum for the
// positive exponents too.
//
// In the caller's environment, as log.h's plain path: only where the
// caller rounds to nearest (told before any step that the exactness of a
// two-sum needs), and for arguments in a box (in_box), zero or of
// magnitudes in [2^-300, 2^300): then D, N and C are multiples of 2^-352
// below 2^301, ph at least 2^-653, and, with C from 2^-300 |D| in the near
// cases (z from 2^-301), every operand of a step and every exact value it
// rounds is zero or above 2^-1005 (a remainder or a sum that cancels keeps
// 2^-110 of its larger term, which is a multiple of 2^-352 or a product
// from 2^-353; c, from a delta of at least 2^-805, is one fused step).
// So nothing underflows, flushing changes nothing, and the only flag
// raised is inexact, which is due: the quotient is not 1.
#ifndef VQR_DISTRIBUTIONS_LOG_LANE_H
#define VQR_DISTRIBUTIONS_LOG_LANE_H

#include "kernels/log_vector.h"

namespace vqr {

// The vector helpers' interface on one double, each step rounded in the
// caller's mode, which the callers have found to be to nearest.
template <Fma fma> struct Lane {
    using V = double;
    using M = bool;
    static constexpr Fma fma_kind = fma;
    static constexpr bool gathers = true;
    static VQR_KERNEL V splat(double a) { return a; }
    static VQR_KERNEL V add_rn(V a, V b) { return a + b; }
    static VQR_KERNEL V sub_rn(V a, V b) { return a - b; }
    static VQR_KERNEL V mul_rn(V a, V b) { return a * b; }
    static VQR_KERNEL V fma_rn(V a, V b, V c) { return fused<fma>(a, b, c); }
    static VQR_KERNEL V fms_rn(V a, V b, V c) { return fused<fma>(a, b, -c); }
    static VQR_KERNEL V fnma_rn(V a, V b, V c) { return fused<fma>(-a, b, c); }
    static VQR_KERNEL V flip(V a, V b) { return double_of(bits_of(a) ^ bits_of(b)); }
    static VQR_KERNEL V magnitude(V a) { return vqr::magnitude(a); }
    static VQR_KERNEL M eq(V a, V b) { return a == b; }
    static VQR_KERNEL M lt(V a, V b) { return a < b; }
    static VQR_KERNEL M le(V a, V b) { return a <= b; }
    static VQR_KERNEL M and_(M a, M b) { return a && b; }
    static VQR_KERNEL bool any(M m) { return m; }
    static VQR_KERNEL V select(M m, V t, V f) { return m ? t : f; }
    static VQR_KERNEL V and_bits(V a, uint64_t b) { return double_of(bits_of(a) & b); }
    static VQR_KERNEL V unpack(V a, uint64_t mask, unsigned shift, uint64_t base)
    {
        return double_of(((bits_of(a) & mask) << shift) + base);
    }
    template <uint64_t offset> static VQR_KERNEL V reduce(V a, V &t, V &e, V &s)
    {
        const uint64_t d = bits_of(a) - offset, kb = (d + (uint64_t(1) << 62)) >> 52, k = kb << 52;
        t = double_of(d);
        e = static_cast<double>(static_cast<int>(kb) - 1024);
        s = double_of(0x7ff0000000000000 - k);
        return double_of(bits_of(a) + (uint64_t(1) << 62) - k);
    }
    template <int shift, unsigned mask> static VQR_KERNEL void gather2(const double *base, V a, V &c0, V &c1)
    {
        const uint64_t i = bits_of(a) >> shift & mask;
        c0 = base[2 * i];
        c1 = base[2 * i + 1];
    }
};

// x, a and b each zero or of a magnitude in [2^-300, 2^300), on their
// encodings without the sign, t: the largest t below 2^300's, the least
// t - 1 from 2^-300's (zero's wraps around to the largest).
VQR_KERNEL bool in_box(double x, double a, double b) noexcept
{
    constexpr uint64_t low = uint64_t(1023 - 300) << 53, high = uint64_t(1023 + 300) << 53;
    const uint64_t tx = bits_of(x) << 1, ta = bits_of(a) << 1, tb = bits_of(b) << 1;
    const uint64_t top = tx > ta ? (tx > tb ? tx : tb) : (ta > tb ? ta : tb);
    const uint64_t least =
        tx - 1 < ta - 1 ? (tx - 1 < tb - 1 ? tx - 1 : tb - 1) : (ta - 1 < tb - 1 ? ta - 1 : tb - 1);
    return top < high && least >= low - 1;
}

// x strictly between a and b.
VQR_KERNEL bool inside(double x, double a, double b) noexcept
{
    return (a < b ? a : b) < x && x < (a < b ? b : a);
}

// hi + lo rounded to nearest where the bracket decides: {value, 0}, or
// not_decided.
VQR_KERNEL Rounded lane_rounded(Sum r) noexcept
{
    const double err = magnitude(r.hi) * log_bracket;
    const double low = r.hi + (r.lo - err), high = r.hi + (r.lo + err);
    return low == high ? Rounded{low, 0} : not_decided;
}

// log((u - v) / (b - a)) with C = w - y, for arguments in the box and x
// strictly between the bounds (u - v = x - a and w - y = b - x for log
// P, b - x and x - a for log Q): {value, 0}, or not_decided.
template <Fma fma>
VQR_KERNEL Rounded log_cdf_lane(double u, double v, double a, double b, double w, double y) noexcept
{
    using H = Lane<fma>;
    if (!rounds_to_nearest())
        return not_decided;
    const Sum d = two_diff(b, a), n = two_diff(u, v);
    // c = -log(1 + delta), delta = rh D - 1 = rh dl - e (log_array.h).
    const double rh = 1 / d.hi, e = fused<fma>(-rh, d.hi, 1), delta = rh * d.lo - e;
    const double c = fused<fma>(delta, 0.5 * delta, -delta);
    const double ph = n.hi * rh, pl = fused<fma>(n.lo, rh, fused<fma>(n.hi, rh, -ph));
    const bool near = near_one<H>(ph);
    VectorSum<H> z = {ph, pl};
    if (__builtin_expect(near, 0)) {
        const Sum cc = two_diff(w, y);
        if (field_of(cc.hi) + 300 < field_of(d.hi))
            return not_decided;
        z = near_one_lanes<H>({cc.hi, cc.lo}, d.hi, d.lo, rh);
    }
    const VectorSum<H> r = log_lanes<H>(ph, pl, c, near, z);
    return lane_rounded({r.hi, r.lo});
}

// log(hi - lo) for lo < hi in the box: {value, 0}, or not_decided.
template <Fma fma> VQR_KERNEL Rounded log_width_lane(double hi, double lo) noexcept
{
    using H = Lane<fma>;
    if (hi - lo == 1 || !rounds_to_nearest())
        return not_decided;
    const Sum n = two_diff(hi, lo);
    // Within 2^-9 of 1, z = N - 1 exactly (n.hi - 1 by Sterbenz's lemma).
    const bool near = near_one<H>(n.hi);
    Sum z = n;
    if (__builtin_expect(near, 0))
        z = fast_two_sum(n.hi - 1, n.lo);
    const VectorSum<H> r = log_lanes<H>(n.hi, n.lo, 0, near, {z.hi, z.lo});
    return lane_rounded({r.hi, r.lo});
}

} // namespace vqr

#endif
