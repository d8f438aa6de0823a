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

    // For normal a of exponent e: e, and 2^-e (|e| < 1023), both exact.
    static VQR_KERNEL V exponent_value(V a) { return _mm512_getexp_round_pd(a, _MM_FROUND_NO_EXC); }
    static VQR_KERNEL V inverse_power(V a)
    {
        const __m512i e = _mm512_and_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(0x7ff0000000000000));
        return _mm512_castsi512_pd(_mm512_sub_epi64(_mm512_set1_epi64(0x7fe0000000000000), e));
    }
    // Three doubles from base + 3 i for each lane, i = (bits >> shift) & mask.
    static constexpr bool gathers = true;
    template <int shift, unsigned mask>
    static VQR_KERNEL void gather3(const double *base, V a, V &c0, V &c1, V &c2)
    {
        const __m512i i =
            _mm512_and_epi64(_mm512_srli_epi64(_mm512_castpd_si512(a), shift), _mm512_set1_epi64(mask));
        const __m512i j = _mm512_add_epi64(i, _mm512_slli_epi64(i, 1));
        c0 = _mm512_i64gather_pd(j, base, 8);
        c1 = _mm512_i64gather_pd(j, base + 1, 8);
        c2 = _mm512_i64gather_pd(j, base + 2, 8);
    }
};

} // namespace vqr::simd

#endif
