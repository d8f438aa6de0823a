/* SPDX-License-Identifier: MIT */
// Eight doubles a vector: AVX-512F. Masks are mask registers. The _rn
// operations round to nearest by their own encoding ({rn-sae}), whatever
// MXCSR says, and raise nothing.
#ifndef VQR_DISTRIBUTIONS_SIMD_AVX512_H
#define VQR_DISTRIBUTIONS_SIMD_AVX512_H

#include <immintrin.h>
#include <stddef.h>

#include "core/fma.h"

namespace vqr::simd {

struct Avx512 {
    using V = __m512d;
    using M = __mmask8;
    static constexpr size_t width = 8;
    static constexpr bool embedded_rounding = true;
    static constexpr bool nan_operand = true, streams = true;
    static constexpr Fma fma_kind = Fma::instruction;
    static constexpr int rn = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

    static VQR_KERNEL V load(const double *p) { return _mm512_loadu_pd(p); }
    static VQR_KERNEL void store(double *p, V v) { _mm512_storeu_pd(p, v); }
    static VQR_KERNEL void stream(double *p, V v) { _mm512_stream_pd(p, v); }
    static VQR_KERNEL void stream_end() { _mm_sfence(); }
    // The first k < width lanes, the others pad; and their store.
    static VQR_KERNEL V load_first(const double *p, size_t k, V pad)
    {
        return _mm512_mask_loadu_pd(pad, static_cast<__mmask8>((1u << k) - 1), p);
    }
    static VQR_KERNEL void store_first(double *p, V v, size_t k)
    {
        _mm512_mask_storeu_pd(p, static_cast<__mmask8>((1u << k) - 1), v);
    }
    static VQR_KERNEL V splat(double x) { return _mm512_set1_pd(x); }

    static VQR_KERNEL V add(V a, V b) { return _mm512_add_pd(a, b); }
    static VQR_KERNEL V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static VQR_KERNEL V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static VQR_KERNEL V fma(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    static VQR_KERNEL V fnma(V a, V b, V c) { return _mm512_fnmadd_pd(a, b, c); }
    static VQR_KERNEL V add_rn(V a, V b) { return _mm512_add_round_pd(a, b, rn); }
    static VQR_KERNEL V sub_rn(V a, V b) { return _mm512_sub_round_pd(a, b, rn); }
    static VQR_KERNEL V mul_rn(V a, V b) { return _mm512_mul_round_pd(a, b, rn); }
    static VQR_KERNEL V fma_rn(V a, V b, V c) { return _mm512_fmadd_round_pd(a, b, c, rn); }
    static VQR_KERNEL V fnma_rn(V a, V b, V c) { return _mm512_fnmadd_round_pd(a, b, c, rn); }
    static VQR_KERNEL V min(V a, V b) { return _mm512_min_pd(a, b); }
    static VQR_KERNEL V max(V a, V b) { return _mm512_max_pd(a, b); }

    static VQR_KERNEL M eq(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    static VQR_KERNEL M ne(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ); }
    static VQR_KERNEL M lt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static VQR_KERNEL M le(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static VQR_KERNEL M unordered(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_UNORD_Q); }
    static VQR_KERNEL M and_(M a, M b) { return static_cast<M>(a & b); }
    static VQR_KERNEL M andnot(M a, M b) { return static_cast<M>(a & ~b); }
    static VQR_KERNEL M or_(M a, M b) { return static_cast<M>(a | b); }
    static VQR_KERNEL M none() { return 0; }
    static VQR_KERNEL V select(M m, V t, V f) { return _mm512_mask_blend_pd(m, f, t); }
    static VQR_KERNEL unsigned bits(M m) { return m; }
    static VQR_KERNEL bool any(M m) { return m != 0; }

    static VQR_KERNEL V magnitude(V a)
    {
        return _mm512_castsi512_pd(
            _mm512_and_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(0x7fffffffffffffff)));
    }
    static VQR_KERNEL V exponent(V a)
    {
        return _mm512_castsi512_pd(
            _mm512_and_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(0x7ff0000000000000)));
    }
    static VQR_KERNEL V or_bits(V a, uint64_t b)
    {
        return _mm512_castsi512_pd(
            _mm512_or_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(static_cast<long long>(b))));
    }
    static VQR_KERNEL V flip(V a, V b)
    {
        return _mm512_castsi512_pd(_mm512_xor_epi64(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
    }
    static VQR_KERNEL V step_down(V a, M m)
    {
        const __m512i i = _mm512_castpd_si512(a);
        return _mm512_castsi512_pd(_mm512_mask_sub_epi64(i, m, i, _mm512_set1_epi64(1)));
    }
    static VQR_KERNEL V step_up(V a, M m)
    {
        const __m512i i = _mm512_castpd_si512(a);
        return _mm512_castsi512_pd(_mm512_mask_add_epi64(i, m, i, _mm512_set1_epi64(1)));
    }

    // The logarithm's steps (log_vector.h). and_bits: a & b; unpack: the
    // double of encoding ((a & mask) << shift) + base. reduce: for the
    // encoding d = a - offset, k = floor(d / 2^52) (from -1024 up), m =
    // a 2^-k (returned), t = d, e = k and s = 2^-k; gather2: base[2 i] and
    // base[2 i + 1] for i = (a >> shift) & mask, lane by lane.
    static VQR_KERNEL __m512i u(V a) { return _mm512_castpd_si512(a); }
    static VQR_KERNEL __m512i u(uint64_t a) { return _mm512_set1_epi64(static_cast<long long>(a)); }
    static VQR_KERNEL V and_bits(V a, uint64_t b)
    {
        return _mm512_castsi512_pd(_mm512_and_epi64(u(a), u(b)));
    }
    // a b - c, rounded once to nearest.
    static VQR_KERNEL V fms_rn(V a, V b, V c) { return _mm512_fmsub_round_pd(a, b, c, rn); }
    static VQR_KERNEL V unpack(V a, uint64_t mask, unsigned shift, uint64_t base)
    {
        return _mm512_castsi512_pd(
            _mm512_add_epi64(_mm512_slli_epi64(_mm512_and_epi64(u(a), u(mask)), shift), u(base)));
    }
    template <uint64_t offset> static VQR_KERNEL V reduce(V a, V &t, V &e, V &s)
    {
        const __m512i d = _mm512_sub_epi64(u(a), u(offset));
        const __m512i kb = _mm512_srli_epi64(_mm512_add_epi64(d, u(uint64_t(1) << 62)), 52);
        const __m512i k = _mm512_slli_epi64(kb, 52);
        t = _mm512_castsi512_pd(d);
        e = sub_rn(_mm512_castsi512_pd(_mm512_or_epi64(kb, u(0x4330000000000000))), splat(0x1p52 + 1024));
        s = _mm512_castsi512_pd(_mm512_sub_epi64(u(0x7ff0000000000000), k));
        return _mm512_castsi512_pd(_mm512_sub_epi64(_mm512_add_epi64(u(a), u(uint64_t(1) << 62)), k));
    }
    static constexpr bool gathers = true;
    template <int shift, unsigned mask> static VQR_KERNEL void gather2(const double *base, V a, V &c0, V &c1)
    {
        const __m512i i = _mm512_and_epi64(_mm512_srli_epi64(u(a), shift - 1), u(uint64_t(mask) << 1));
        c0 = _mm512_i64gather_pd(i, base, 8);
        c1 = _mm512_i64gather_pd(i, base + 1, 8);
    }
};

} // namespace vqr::simd

#endif
