/* SPDX-License-Identifier: MIT */
// Two doubles a vector: AArch64 Advanced SIMD.
#ifndef VQR_DISTRIBUTIONS_SIMD_NEON_H
#define VQR_DISTRIBUTIONS_SIMD_NEON_H

#include <arm_neon.h>
#include <stddef.h>
#include <stdint.h>

#include "core/fma.h"

namespace vqr::simd {

struct Neon {
    using V = float64x2_t;
    using M = uint64x2_t;
    static constexpr size_t width = 2;
    static constexpr bool embedded_rounding = false;
    static constexpr bool nan_operand = true, streams = false;
    static constexpr Fma fma_kind = Fma::instruction;

    static VQR_KERNEL V load(const double *p) { return vld1q_f64(p); }
    static VQR_KERNEL void store(double *p, V v) { vst1q_f64(p, v); }
    static VQR_KERNEL void stream(double *p, V v) { vst1q_f64(p, v); }
    static VQR_KERNEL void stream_end() {}
    // The first k < width lanes (one), the other pad; and its store.
    static VQR_KERNEL V load_first(const double *p, size_t, V pad) { return vld1q_lane_f64(p, pad, 0); }
    static VQR_KERNEL void store_first(double *p, V v, size_t) { vst1q_lane_f64(p, v, 0); }
    static VQR_KERNEL V splat(double x) { return vdupq_n_f64(x); }

    static VQR_KERNEL V add(V a, V b) { return vaddq_f64(a, b); }
    static VQR_KERNEL V sub(V a, V b) { return vsubq_f64(a, b); }
    static VQR_KERNEL V mul(V a, V b) { return vmulq_f64(a, b); }
    static VQR_KERNEL V fma(V a, V b, V c) { return vfmaq_f64(c, a, b); }
    static VQR_KERNEL V fnma(V a, V b, V c) { return vfmsq_f64(c, a, b); }
    static VQR_KERNEL V add_rn(V a, V b) { return add(a, b); }
    static VQR_KERNEL V sub_rn(V a, V b) { return sub(a, b); }
    static VQR_KERNEL V mul_rn(V a, V b) { return mul(a, b); }
    static VQR_KERNEL V fma_rn(V a, V b, V c) { return fma(a, b, c); }
    static VQR_KERNEL V fnma_rn(V a, V b, V c) { return fnma(a, b, c); }
    // As x86 has them: the second operand where they compare equal or
    // unordered.
    static VQR_KERNEL V min(V a, V b) { return vbslq_f64(vcltq_f64(a, b), a, b); }
    static VQR_KERNEL V max(V a, V b) { return vbslq_f64(vcgtq_f64(a, b), a, b); }

    static VQR_KERNEL M eq(V a, V b) { return vceqq_f64(a, b); }
    static VQR_KERNEL M ne(V a, V b) { return veorq_u64(vceqq_f64(a, b), vdupq_n_u64(~uint64_t(0))); }
    static VQR_KERNEL M lt(V a, V b) { return vcltq_f64(a, b); }
    static VQR_KERNEL M le(V a, V b) { return vcleq_f64(a, b); }
    static VQR_KERNEL M unordered(V a, V b)
    {
        return veorq_u64(vandq_u64(vceqq_f64(a, a), vceqq_f64(b, b)), vdupq_n_u64(~uint64_t(0)));
    }
    static VQR_KERNEL M and_(M a, M b) { return vandq_u64(a, b); }
    static VQR_KERNEL M andnot(M a, M b) { return vbicq_u64(a, b); }
    static VQR_KERNEL M or_(M a, M b) { return vorrq_u64(a, b); }
    static VQR_KERNEL M none() { return vdupq_n_u64(0); }
    static VQR_KERNEL V select(M m, V t, V f) { return vbslq_f64(m, t, f); }
    static VQR_KERNEL unsigned bits(M m)
    {
        return static_cast<unsigned>((vgetq_lane_u64(m, 0) & 1) | (vgetq_lane_u64(m, 1) & 2));
    }
    static VQR_KERNEL bool any(M m) { return (vgetq_lane_u64(m, 0) | vgetq_lane_u64(m, 1)) != 0; }

    static VQR_KERNEL V magnitude(V a) { return vabsq_f64(a); }
    static VQR_KERNEL V exponent(V a)
    {
        return vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(a), vdupq_n_u64(0x7ff0000000000000)));
    }
    static VQR_KERNEL V or_bits(V a, uint64_t b)
    {
        return vreinterpretq_f64_u64(vorrq_u64(vreinterpretq_u64_f64(a), vdupq_n_u64(b)));
    }
    static VQR_KERNEL V flip(V a, V b)
    {
        return vreinterpretq_f64_u64(veorq_u64(vreinterpretq_u64_f64(a), vreinterpretq_u64_f64(b)));
    }
    static VQR_KERNEL V step_down(V a, M m)
    {
        return vreinterpretq_f64_u64(vaddq_u64(vreinterpretq_u64_f64(a), m));
    }
    static VQR_KERNEL V step_up(V a, M m)
    {
        return vreinterpretq_f64_u64(vsubq_u64(vreinterpretq_u64_f64(a), m));
    }

    // The logarithm's steps (log_vector.h): as Avx512's, but gather2.
    static VQR_KERNEL uint64x2_t u(V a) { return vreinterpretq_u64_f64(a); }
    static VQR_KERNEL uint64x2_t u(uint64_t a) { return vdupq_n_u64(a); }
    static VQR_KERNEL V f(uint64x2_t a) { return vreinterpretq_f64_u64(a); }
    static VQR_KERNEL V and_bits(V a, uint64_t b) { return f(vandq_u64(u(a), u(b))); }
    // a b - c, rounded once to nearest.
    static VQR_KERNEL V fms_rn(V a, V b, V c) { return vnegq_f64(vfmsq_f64(c, a, b)); }
    static VQR_KERNEL V unpack(V a, uint64_t mask, unsigned shift, uint64_t base)
    {
        return f(vaddq_u64(vshlq_u64(vandq_u64(u(a), u(mask)), vdupq_n_s64(static_cast<int64_t>(shift))),
                           u(base)));
    }
    template <uint64_t offset> static VQR_KERNEL V reduce(V a, V &t, V &e, V &s)
    {
        const uint64x2_t d = vsubq_u64(u(a), u(offset));
        const uint64x2_t kb = vshrq_n_u64(vaddq_u64(d, u(uint64_t(1) << 62)), 52);
        const uint64x2_t k = vshlq_n_u64(kb, 52);
        t = f(d);
        e = sub_rn(f(vorrq_u64(kb, u(0x4330000000000000))), splat(0x1p52 + 1024));
        s = f(vsubq_u64(u(0x7ff0000000000000), k));
        return f(vsubq_u64(vaddq_u64(u(a), u(uint64_t(1) << 62)), k));
    }
};

} // namespace vqr::simd

#endif
