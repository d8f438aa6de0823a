/* SPDX-License-Identifier: MIT */
// Two doubles a vector: SSE2, with the FMA instructions where the build
// has them and the library's own fma lane by lane where not.
#ifndef VQR_DISTRIBUTIONS_SIMD_SSE2_H
#define VQR_DISTRIBUTIONS_SIMD_SSE2_H

#include <emmintrin.h>
#include <stddef.h>
#if defined(__SSE4_1__) || defined(__FMA__)
#include <immintrin.h>
#endif

#include "core/fma.h"

namespace vqr::simd {

template <Fma fused_kind> struct Sse2 {
    using V = __m128d;
    using M = __m128d;
    static constexpr size_t width = 2;
    static constexpr bool embedded_rounding = false;
    static constexpr bool nan_operand = true, streams = true;
    static constexpr Fma fma_kind = fused_kind;

    static VQR_KERNEL V load(const double *p) { return _mm_loadu_pd(p); }
    static VQR_KERNEL void store(double *p, V v) { _mm_storeu_pd(p, v); }
    static VQR_KERNEL void stream(double *p, V v) { _mm_stream_pd(p, v); }
    static VQR_KERNEL void stream_end() { _mm_sfence(); }
    // The first k < width lanes (one), the other pad; and its store.
    static VQR_KERNEL V load_first(const double *p, size_t, V pad) { return _mm_loadl_pd(pad, p); }
    static VQR_KERNEL void store_first(double *p, V v, size_t) { _mm_storel_pd(p, v); }
    static VQR_KERNEL V splat(double x) { return _mm_set1_pd(x); }

    static VQR_KERNEL V add(V a, V b) { return _mm_add_pd(a, b); }
    static VQR_KERNEL V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static VQR_KERNEL V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static VQR_KERNEL V fma(V a, V b, V c)
    {
#if defined(__FMA__)
        if (fma_kind == Fma::instruction)
            return _mm_fmadd_pd(a, b, c);
#endif
        return lanes(a, b, c, 1);
    }
    static VQR_KERNEL V fnma(V a, V b, V c)
    {
#if defined(__FMA__)
        if (fma_kind == Fma::instruction)
            return _mm_fnmadd_pd(a, b, c);
#endif
        return lanes(a, b, c, -1);
    }
    static VQR_KERNEL V add_rn(V a, V b)
    {
        return add(a, b);
    }
    static VQR_KERNEL V sub_rn(V a, V b)
    {
        return sub(a, b);
    }
    static VQR_KERNEL V mul_rn(V a, V b)
    {
        return mul(a, b);
    }
    static VQR_KERNEL V fma_rn(V a, V b, V c)
    {
        return fma(a, b, c);
    }
    static VQR_KERNEL V fnma_rn(V a, V b, V c)
    {
        return fnma(a, b, c);
    }
    static VQR_KERNEL V min(V a, V b)
    {
        return _mm_min_pd(a, b);
    }
    static VQR_KERNEL V max(V a, V b)
    {
        return _mm_max_pd(a, b);
    }

    static VQR_KERNEL M eq(V a, V b)
    {
        return _mm_cmpeq_pd(a, b);
    }
    static VQR_KERNEL M ne(V a, V b)
    {
        return _mm_cmpneq_pd(a, b);
    }
    static VQR_KERNEL M lt(V a, V b)
    {
        return _mm_cmplt_pd(a, b);
    }
    static VQR_KERNEL M le(V a, V b)
    {
        return _mm_cmple_pd(a, b);
    }
    static VQR_KERNEL M unordered(V a, V b)
    {
        return _mm_cmpunord_pd(a, b);
    }
    static VQR_KERNEL M and_(M a, M b)
    {
        return _mm_and_pd(a, b);
    }
    static VQR_KERNEL M andnot(M a, M b)
    {
        return _mm_andnot_pd(b, a);
    }
    static VQR_KERNEL M or_(M a, M b)
    {
        return _mm_or_pd(a, b);
    }
    static VQR_KERNEL M none()
    {
        return _mm_setzero_pd();
    }
    static VQR_KERNEL V select(M m, V t, V f)
    {
#if defined(__SSE4_1__)
        return _mm_blendv_pd(f, t, m);
#else
        return _mm_or_pd(_mm_and_pd(m, t), _mm_andnot_pd(m, f));
#endif
    }
    static VQR_KERNEL unsigned bits(M m)
    {
        return static_cast<unsigned>(_mm_movemask_pd(m));
    }
    static VQR_KERNEL bool any(M m)
    {
        return _mm_movemask_pd(m) != 0;
    }

    static VQR_KERNEL V magnitude(V a)
    {
        return _mm_andnot_pd(_mm_set1_pd(-0.0), a);
    }
    static VQR_KERNEL V exponent(V a)
    {
        return _mm_and_pd(a, _mm_castsi128_pd(_mm_set1_epi64x(0x7ff0000000000000)));
    }
    static VQR_KERNEL V or_bits(V a, uint64_t b)
    {
        return _mm_or_pd(a, _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(b))));
    }
    static VQR_KERNEL V flip(V a, V b)
    {
        return _mm_xor_pd(a, b);
    }
    static VQR_KERNEL V step_down(V a, M m)
    {
        return _mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(a), _mm_castpd_si128(m)));
    }
    static VQR_KERNEL V step_up(V a, M m)
    {
        return _mm_castsi128_pd(_mm_sub_epi64(_mm_castpd_si128(a), _mm_castpd_si128(m)));
    }

private:
    // sign * a * b + c, each lane rounded once.
    static VQR_KERNEL V lanes(V a, V b, V c, double sign)
    {
        double x[2], y[2], z[2];
        _mm_storeu_pd(x, a);
        _mm_storeu_pd(y, b);
        _mm_storeu_pd(z, c);
        for (int i = 0; i < 2; ++i)
            x[i] = fused<fma_kind>(sign * x[i], y[i], z[i]);
        return _mm_loadu_pd(x);
    }
};

} // namespace vqr::simd

#endif
