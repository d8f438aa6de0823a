/* SPDX-License-Identifier: MIT */
// Four doubles a vector: AVX2 with FMA. Masks are vectors of all-ones or
// all-zeros lanes.
#ifndef VQR_DISTRIBUTIONS_SIMD_AVX2_H
#define VQR_DISTRIBUTIONS_SIMD_AVX2_H

#include <immintrin.h>
#include <stddef.h>

#include "core/fma.h"

namespace vqr::simd {

struct Avx2 {
    using V = __m256d;
    using M = __m256d;
    static constexpr size_t width = 4;
    static constexpr bool embedded_rounding = false;
    static constexpr bool nan_operand = true, streams = true;
    static constexpr Fma fma_kind = Fma::instruction;

    static VQR_KERNEL V load(const double *p) { return _mm256_loadu_pd(p); }
    static VQR_KERNEL void store(double *p, V v) { _mm256_storeu_pd(p, v); }
    static VQR_KERNEL void stream(double *p, V v) { _mm256_stream_pd(p, v); }
    static VQR_KERNEL void stream_end() { _mm_sfence(); }
    // The first k < width lanes, the others pad; and their store.
    static VQR_KERNEL __m256i first(size_t k)
    {
        return _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(k)),
                                  _mm256_set_epi64x(3, 2, 1, 0));
    }
    static VQR_KERNEL V load_first(const double *p, size_t k, V pad)
    {
        const __m256i m = first(k);
        return _mm256_blendv_pd(pad, _mm256_maskload_pd(p, m), _mm256_castsi256_pd(m));
    }
    static VQR_KERNEL void store_first(double *p, V v, size_t k) { _mm256_maskstore_pd(p, first(k), v); }
    static VQR_KERNEL V splat(double x) { return _mm256_set1_pd(x); }

    static VQR_KERNEL V add(V a, V b) { return _mm256_add_pd(a, b); }
    static VQR_KERNEL V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static VQR_KERNEL V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static VQR_KERNEL V fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static VQR_KERNEL V fnma(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
    // To nearest: the caller has set the mode.
    static VQR_KERNEL V add_rn(V a, V b) { return add(a, b); }
    static VQR_KERNEL V sub_rn(V a, V b) { return sub(a, b); }
    static VQR_KERNEL V mul_rn(V a, V b) { return mul(a, b); }
    static VQR_KERNEL V fma_rn(V a, V b, V c) { return fma(a, b, c); }
    static VQR_KERNEL V fnma_rn(V a, V b, V c) { return fnma(a, b, c); }
    static VQR_KERNEL V min(V a, V b) { return _mm256_min_pd(a, b); }
    static VQR_KERNEL V max(V a, V b) { return _mm256_max_pd(a, b); }

    static VQR_KERNEL M eq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static VQR_KERNEL M ne(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    static VQR_KERNEL M lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static VQR_KERNEL M le(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static VQR_KERNEL M unordered(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_UNORD_Q); }
    static VQR_KERNEL M and_(M a, M b) { return _mm256_and_pd(a, b); }
    static VQR_KERNEL M andnot(M a, M b) { return _mm256_andnot_pd(b, a); }
    static VQR_KERNEL M or_(M a, M b) { return _mm256_or_pd(a, b); }
    static VQR_KERNEL M none() { return _mm256_setzero_pd(); }
    static VQR_KERNEL V select(M m, V t, V f) { return _mm256_blendv_pd(f, t, m); }
    static VQR_KERNEL unsigned bits(M m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
    static VQR_KERNEL bool any(M m) { return _mm256_movemask_pd(m) != 0; }

    static VQR_KERNEL V magnitude(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static VQR_KERNEL V exponent(V a)
    {
        return _mm256_and_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7ff0000000000000)));
    }
    static VQR_KERNEL V or_bits(V a, uint64_t b)
    {
        return _mm256_or_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(b))));
    }
    static VQR_KERNEL V flip(V a, V b) { return _mm256_xor_pd(a, b); }
    // The next double toward zero, and away from it, where m is set.
    static VQR_KERNEL V step_down(V a, M m)
    {
        return _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(m)));
    }
    static VQR_KERNEL V step_up(V a, M m)
    {
        return _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(m)));
    }

    // The logarithm's steps (log_vector.h): as Avx512's.
    static VQR_KERNEL __m256i u(V a) { return _mm256_castpd_si256(a); }
    static VQR_KERNEL __m256i u(uint64_t a) { return _mm256_set1_epi64x(static_cast<long long>(a)); }
    static VQR_KERNEL V and_bits(V a, uint64_t b)
    {
        return _mm256_castsi256_pd(_mm256_and_si256(u(a), u(b)));
    }
    // a b - c, rounded once to nearest.
    static VQR_KERNEL V fms_rn(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
    static VQR_KERNEL V unpack(V a, uint64_t mask, unsigned shift, uint64_t base)
    {
        return _mm256_castsi256_pd(_mm256_add_epi64(
            _mm256_slli_epi64(_mm256_and_si256(u(a), u(mask)), static_cast<int>(shift)), u(base)));
    }
    template <uint64_t offset> static VQR_KERNEL V reduce(V a, V &t, V &e, V &s)
    {
        const __m256i d = _mm256_sub_epi64(u(a), u(offset));
        const __m256i kb = _mm256_srli_epi64(_mm256_add_epi64(d, u(uint64_t(1) << 62)), 52);
        const __m256i k = _mm256_slli_epi64(kb, 52);
        t = _mm256_castsi256_pd(d);
        e = sub_rn(_mm256_castsi256_pd(_mm256_or_si256(kb, u(0x4330000000000000))), splat(0x1p52 + 1024));
        s = _mm256_castsi256_pd(_mm256_sub_epi64(u(0x7ff0000000000000), k));
        return _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_add_epi64(u(a), u(uint64_t(1) << 62)), k));
    }
    static constexpr bool gathers = true;
    template <int shift, unsigned mask> static VQR_KERNEL void gather2(const double *base, V a, V &c0, V &c1)
    {
        const __m256i i = _mm256_and_si256(_mm256_srli_epi64(u(a), shift - 1), u(uint64_t(mask) << 1));
        c0 = _mm256_i64gather_pd(base, i, 8);
        c1 = _mm256_i64gather_pd(base + 1, i, 8);
    }
};

} // namespace vqr::simd

#endif
