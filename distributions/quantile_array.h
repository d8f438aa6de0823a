// The array entry points: x[i] gets the bits the scalar function gives for
// p[i], and the call raises the flags that the scalar calls would. The
// loops compute the interior value for every element and then select the
// bound where p[i] is an endpoint; the select moves bits, so a returned
// bound keeps its NaN payload, and with finite bounds the arithmetic done
// for an endpoint element is exact (b or a plus zero), raising nothing.
// Infinite or NaN bounds, where it would, go element by element.
#ifndef VQR_DISTRIBUTIONS_QUANTILE_ARRAY_H
#define VQR_DISTRIBUTIONS_QUANTILE_ARRAY_H

#include <stddef.h>
#include <stdint.h>

#include "quantile.h"

#if VQR_X86 && defined(__AVX2__)
#include <immintrin.h>
#endif

namespace vqr {

// With finite bounds a NaN comes only from p, or from the arithmetic: the
// vector instructions give first_nan(p, a, b, r) themselves, and so do the
// scalar ones but on processors that make every NaN the default (RISC-V).
template <bool lower, Fma fma> VQR_KERNEL double selected(double p, double a, double b) noexcept
{
    const double r = weighted_sum<lower, fma>(p, a, b).sum;
    const double nan = p == p ? r : double_of(bits_of(p) | quiet_bit);
    const double at_b = lower ? 1 : 0;
    const double at_a = lower ? 0 : 1;
    return p == at_b ? b : p == at_a ? a : r == r ? r : nan;
}

// Element by element, as the scalar function does them: an element that
// returns a bound does no arithmetic.
template <bool lower, Fma fma>
VQR_KERNEL void each_quantile(const double *p, size_t n, double a, double b, double *x) noexcept
{
    for (size_t i = 0; i < n; ++i)
        x[i] = quantile<lower, fma>(p[i], a, b);
}

// A loop the compiler can vectorize. In place, x and p are one pointer, so
// no overlap check stands in the way; otherwise they do not overlap at all.
template <bool lower, Fma fma>
VQR_KERNEL void portable_loop(const double *p, size_t n, double a, double b, double *x) noexcept
{
    if (!finite(a) || !finite(b)) {
        each_quantile<lower, fma>(p, n, a, b, x);
        return;
    }
    if (x == p) {
        for (size_t i = 0; i < n; ++i)
            x[i] = selected<lower, fma>(x[i], a, b);
        return;
    }
    const double *__restrict in = p;
    double *__restrict out = x;
    for (size_t i = 0; i < n; ++i)
        out[i] = selected<lower, fma>(in[i], a, b);
}

// Subnormals are kept whatever the caller's environment says, as the scalar
// functions keep them.
template <bool lower, Fma fma>
VQR_KERNEL void array_portable(const double *p, size_t n, double a, double b, double *x) noexcept
{
    const Unflushed scope(Environment::read());
    keep(a);
    keep(b);
    portable_loop<lower, fma>(p, n, a, b, x);
}

#if VQR_X86 && defined(__AVX2__)

// Past a few megabytes the output will not stay in cache anyway, and
// streaming stores write it without first reading each line in, as a
// large memcpy does. In place the lines have been read already.
constexpr size_t stream_from = size_t(1) << 19;

// Elements one at a time until x + i is aligned to the vector width (a
// streaming store needs that); returns the new i.
template <bool lower, size_t alignment>
VQR_KERNEL size_t align_output(const double *p, size_t i, size_t n, double a, double b, double *x) noexcept
{
    for (; i < n && reinterpret_cast<uintptr_t>(x + i) % alignment != 0; ++i)
        x[i] = quantile<lower, Fma::instruction>(p[i], a, b);
    return i;
}

template <bool lower> VQR_KERNEL __m256d avx2_step(__m256d v, __m256d a, __m256d b) noexcept
{
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
    const __m256d w = _mm256_sub_pd(one, v);
    const __m256d r =
        lower ? _mm256_fmadd_pd(w, a, _mm256_mul_pd(v, b)) : _mm256_fmadd_pd(v, a, _mm256_mul_pd(w, b));
    const __m256d at_b = _mm256_cmp_pd(v, lower ? one : zero, _CMP_EQ_OQ);
    const __m256d at_a = _mm256_cmp_pd(v, lower ? zero : one, _CMP_EQ_OQ);
    return _mm256_blendv_pd(_mm256_blendv_pd(r, a, at_a), b, at_b);
}

// Eight elements a round, in two vectors; the caller finishes the rest.
template <bool lower, bool stream>
VQR_KERNEL void avx2_rounds(const double *p, size_t rounds, __m256d a, __m256d b, double *x) noexcept
{
    for (size_t i = 0; i < 8 * rounds; i += 8) {
        const __m256d r0 = avx2_step<lower>(_mm256_loadu_pd(p + i), a, b);
        const __m256d r1 = avx2_step<lower>(_mm256_loadu_pd(p + i + 4), a, b);
        if (stream) {
            _mm256_stream_pd(x + i, r0);
            _mm256_stream_pd(x + i + 4, r1);
        } else {
            _mm256_storeu_pd(x + i, r0);
            _mm256_storeu_pd(x + i + 4, r1);
        }
    }
}

template <bool lower>
VQR_KERNEL void avx2_loop(const double *p, size_t n, double a, double b, double *x) noexcept
{
    const __m256d va = _mm256_set1_pd(a), vb = _mm256_set1_pd(b);
    size_t i = 0;
    if (n >= stream_from && x != p) {
        i = align_output<lower, 32>(p, i, n, a, b, x);
        avx2_rounds<lower, true>(p + i, (n - i) / 8, va, vb, x + i);
        _mm_sfence();
    } else {
        avx2_rounds<lower, false>(p, n / 8, va, vb, x);
    }
    i += (n - i) / 8 * 8;
    if (i + 4 <= n) {
        _mm256_storeu_pd(x + i, avx2_step<lower>(_mm256_loadu_pd(p + i), va, vb));
        i += 4;
    }
    for (; i < n; ++i)
        x[i] = quantile<lower, Fma::instruction>(p[i], a, b);
}

template <bool lower> VQR_KERNEL __m512d avx512_step(__m512d v, __m512d a, __m512d b) noexcept
{
    const __m512d one = _mm512_set1_pd(1.0), zero = _mm512_setzero_pd();
    const __m512d w = _mm512_sub_pd(one, v);
    const __m512d r =
        lower ? _mm512_fmadd_pd(w, a, _mm512_mul_pd(v, b)) : _mm512_fmadd_pd(v, a, _mm512_mul_pd(w, b));
    const __mmask8 at_b = _mm512_cmp_pd_mask(v, lower ? one : zero, _CMP_EQ_OQ);
    const __mmask8 at_a = _mm512_cmp_pd_mask(v, lower ? zero : one, _CMP_EQ_OQ);
    return _mm512_mask_blend_pd(at_b, _mm512_mask_blend_pd(at_a, r, a), b);
}

// Sixteen elements a round, in two vectors; the caller finishes the rest.
template <bool lower, bool stream>
VQR_KERNEL void avx512_rounds(const double *p, size_t rounds, __m512d a, __m512d b, double *x) noexcept
{
    for (size_t i = 0; i < 16 * rounds; i += 16) {
        const __m512d r0 = avx512_step<lower>(_mm512_loadu_pd(p + i), a, b);
        const __m512d r1 = avx512_step<lower>(_mm512_loadu_pd(p + i + 8), a, b);
        if (stream) {
            _mm512_stream_pd(x + i, r0);
            _mm512_stream_pd(x + i + 8, r1);
        } else {
            _mm512_storeu_pd(x + i, r0);
            _mm512_storeu_pd(x + i + 8, r1);
        }
    }
}

template <bool lower>
VQR_KERNEL void avx512_loop(const double *p, size_t n, double a, double b, double *x) noexcept
{
    const __m512d va = _mm512_set1_pd(a), vb = _mm512_set1_pd(b);
    size_t i = 0;
    if (n >= stream_from && x != p) {
        i = align_output<lower, 64>(p, i, n, a, b, x);
        avx512_rounds<lower, true>(p + i, (n - i) / 16, va, vb, x + i);
        _mm_sfence();
    } else {
        avx512_rounds<lower, false>(p, n / 16, va, vb, x);
    }
    i += (n - i) / 16 * 16;
    if (i + 8 <= n) {
        _mm512_storeu_pd(x + i, avx512_step<lower>(_mm512_loadu_pd(p + i), va, vb));
        i += 8;
    }
    for (; i < n; ++i)
        x[i] = quantile<lower, Fma::instruction>(p[i], a, b);
}

template <bool lower> void array_avx2(const double *p, size_t n, double a, double b, double *x) noexcept
{
    const Unflushed scope(Environment::read());
    keep(a);
    keep(b);
    if (finite(a) && finite(b))
        avx2_loop<lower>(p, n, a, b, x);
    else
        each_quantile<lower, Fma::instruction>(p, n, a, b, x);
}

template <bool lower> void array_avx512(const double *p, size_t n, double a, double b, double *x) noexcept
{
    const Unflushed scope(Environment::read());
    keep(a);
    keep(b);
    if (finite(a) && finite(b))
        avx512_loop<lower>(p, n, a, b, x);
    else
        each_quantile<lower, Fma::instruction>(p, n, a, b, x);
}

#endif

} // namespace vqr

#endif
