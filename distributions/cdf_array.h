// The array forms of the CDFs and the density: each element as the scalar
// function gives it, in builds with either fma, chosen once.
#ifndef VQR_DISTRIBUTIONS_CDF_ARRAY_H
#define VQR_DISTRIBUTIONS_CDF_ARRAY_H

#include <stddef.h>
#include <stdint.h>

#include "cdf.h"

#if VQR_X86 && defined(__AVX2__)
#include <immintrin.h>
#endif

namespace vqr {

// The loops return the union of the flags that the elements' scalar calls
// raise, for the entry to settle (correctly_rounded_array). In place, each
// element is read before it is written.
template <class F, Fma fma>
VQR_KERNEL int each_scalar(const double *x, size_t n, double a, double b, double *out) noexcept
{
    int flags = 0;
    for (size_t i = 0; i < n; ++i) {
        const Rounded r = F::template rounded<fma>(x[i], a, b);
        out[i] = r.value;
        flags |= r.flags;
    }
    return flags;
}

// The CDFs over an array with ordinary bounds a != b: the width and its
// reciprocal once, then blocks of elements without a branch, which the
// compiler can vectorize, into a buffer. The elements that the fast path
// cannot round (near a rounding boundary: ties and exact quotients are
// common with round bounds) or that are NaN are done again one by one
// (their input is still there when out is x), and the block is copied out.
// So are those that may be exact, for their flags, until an element is
// known to be inexact: from then on inexact is due anyway.
constexpr size_t block = 32;

// Bounds the blocks take: ordinary, distinct, with an ordinary width.
VQR_KERNEL bool block_bounds(double a, double b) noexcept
{
    return ordinary_bounds(a, b) && a != b && ordinary_width(b - a);
}

// One block; with check (until an element is known to be inexact), the
// elements that may be exact are done again too. Returns whether one is
// known to be inexact.
template <bool lower, Fma fma, bool check>
VQR_KERNEL bool cdf_block(const double *x, double a, double b, Sum d, double inverse, double *out,
                          int &flags) noexcept
{
    const double below = lower ? 0 : 1, above = lower ? 1 : 0;
    const bool rising = a < b;
    double r[block];
    bool hard[block];
    bool any = false, inexact = false;
    for (size_t j = 0; j < block; ++j) {
        const double v = x[j];
        // Bitwise, not short-circuit, so that the loop has no branch.
        const bool before = (rising & (v <= a)) | (!rising & (v >= a));
        const bool after = (rising & (v >= b)) | (!rising & (v <= b));
        const bool inside = !before & !after & (v == v);
        // Elements outside compute with b instead, so that an infinite or a
        // far x meets no overflow.
        const double w = inside ? v : b;
        const Sum nd = lower ? two_diff(w, a) : two_diff(b, w);
        const double q1 = nd.hi * inverse;
        const double rem = fused<fma>(-q1, d.hi, nd.hi);
        const double q2 = (rem + (nd.lo - q1 * d.lo)) * inverse;
        const double e = q1 * 0x1p-90;
        const double low = q1 + (q2 - e), high = q1 + (q2 + e);
        const bool fast = (low == high) & (q1 > 0x1p-450);
        if (check) {
            const bool exact = may_be_exact(q1, q2, low);
            hard[j] = (inside & (!fast | exact)) | (v != v);
            inexact |= inside & fast & !exact;
        } else {
            hard[j] = (inside & !fast) | (v != v);
        }
        any |= hard[j];
        r[j] = inside ? low : before ? below : above;
    }
    if (any)
        for (size_t j = 0; j < block; ++j)
            if (hard[j]) {
                const Rounded one = cdf<lower, fma>(x[j], a, b);
                r[j] = one.value;
                flags |= one.flags;
            }
    for (size_t j = 0; j < block; ++j)
        out[j] = r[j];
    return inexact;
}

template <bool lower, Fma fma>
VQR_KERNEL int cdf_blocks(const double *x, size_t n, double a, double b, double *out) noexcept
{
    const Sum d = two_diff(b, a);
    const double inverse = 1 / d.hi;
    bool inexact = false;
    int flags = 0;
    size_t i = 0;
    for (; i + block <= n && !inexact; i += block)
        inexact = cdf_block<lower, fma, true>(x + i, a, b, d, inverse, out + i, flags);
    for (; i + block <= n; i += block)
        cdf_block<lower, fma, false>(x + i, a, b, d, inverse, out + i, flags);
    return flags | (inexact ? FE_INEXACT : 0) | each_scalar<Cdf<lower>, fma>(x + i, n - i, a, b, out + i);
}

// The density over an array: one value for every x between the bounds,
// whose flags are due where some x is. A NaN x is copied as it is, and then
// made quiet, as first_nan does.
template <Fma fma>
VQR_KERNEL int pdf_blocks(const double *x, size_t n, double a, double b, double *out) noexcept
{
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    const Rounded inside = pdf<fma>(lo, a, b);
    // 64-bit accumulators, which vectorize where bools do not.
    uint64_t some = 0, nan = 0;
    for (size_t i = 0; i < n; ++i) {
        const double v = x[i];
        const uint64_t in = (v >= lo) & (v <= hi);
        some |= in;
        nan |= v != v;
        out[i] = in ? inside.value : v == v ? 0 : v;
    }
    int flags = some ? inside.flags : 0;
    if (nan)
        for (size_t i = 0; i < n; ++i)
            if (is_nan(out[i])) {
                flags |= is_signalling(out[i]) ? FE_INVALID : 0;
                out[i] = double_of(bits_of(out[i]) | quiet_bit);
            }
    return flags;
}

// Each function's array loop; the bounds that the blocks do not handle go
// element by element.
template <class F, Fma fma> struct ArrayLoop;

template <bool lower, Fma fma> struct ArrayLoop<Cdf<lower>, fma> {
    static VQR_KERNEL int run(const double *x, size_t n, double a, double b, double *out) noexcept
    {
        if (block_bounds(a, b))
            return cdf_blocks<lower, fma>(x, n, a, b, out);
        return each_scalar<Cdf<lower>, fma>(x, n, a, b, out);
    }
};

template <Fma fma> struct ArrayLoop<Pdf, fma> {
    static VQR_KERNEL int run(const double *x, size_t n, double a, double b, double *out) noexcept
    {
        if (finite(a) && finite(b))
            return pdf_blocks<fma>(x, n, a, b, out);
        return each_scalar<Pdf, fma>(x, n, a, b, out);
    }
};

// An array form's elements with exactly the union of the flags that their
// scalar calls raise (none for n == 0), whatever the environment, as
// correctly_rounded does for one.
template <class Loop>
VQR_KERNEL void correctly_rounded_array(const double *x, size_t n, double a, double b, double *out) noexcept
{
    if (n == 0)
        return;
    const Environment caller = Environment::read();
    if (__builtin_expect(!caller.plain(), 0)) {
        Held scope(caller);
        keep(a);
        keep(b);
        scope.restore_and_raise(Loop::run(x, n, a, b, out) & all_flags);
        return;
    }
    keep(a);
    keep(b);
    const int flags = Loop::run(x, n, a, b, out);
    fence();
    settle_flags(caller.flags() | (flags & all_flags));
}

template <class F, Fma fma>
VQR_KERNEL void elementwise(const double *x, size_t n, double a, double b, double *out) noexcept
{
    correctly_rounded_array<ArrayLoop<F, fma>>(x, n, a, b, out);
}

#if VQR_X86 && defined(__AVX2__)

// The CDFs' blocks by hand for AVX2, four elements a vector, as
// cdf_blocks does them.
template <bool lower> struct Avx2Loop {
    static int run(const double *x, size_t n, double a, double b, double *out) noexcept
    {
        if (!block_bounds(a, b))
            return each_scalar<Cdf<lower>, Fma::instruction>(x, n, a, b, out);
        const bool rising = a < b;
        // At and beyond the lesser bound, and the greater (as constants:
        // 1 - 1 would be -0 downward).
        const double value_low = lower == rising ? 0 : 1, value_high = lower == rising ? 1 : 0;
        const Sum d = two_diff(b, a);
        const __m256d va = _mm256_set1_pd(a), vb = _mm256_set1_pd(b), lo = _mm256_set1_pd(rising ? a : b),
                      hi = _mm256_set1_pd(rising ? b : a), dh = _mm256_set1_pd(d.hi),
                      dl = _mm256_set1_pd(d.lo), inverse = _mm256_set1_pd(1 / d.hi),
                      low_value = _mm256_set1_pd(value_low), high_value = _mm256_set1_pd(value_high),
                      scale = _mm256_set1_pd(0x1p-90), least = _mm256_set1_pd(0x1p-450),
                      slack = _mm256_set1_pd(0x1p-95), sign = _mm256_set1_pd(-0.0);
        int flags = 0;
        bool inexact = false;
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m256d v = _mm256_loadu_pd(x + i);
            const __m256d at_or_below = _mm256_cmp_pd(v, lo, _CMP_LE_OQ);
            const __m256d inside =
                _mm256_and_pd(_mm256_cmp_pd(v, lo, _CMP_GT_OQ), _mm256_cmp_pd(v, hi, _CMP_LT_OQ));
            const __m256d w = _mm256_blendv_pd(vb, v, inside);
            const __m256d p = lower ? w : vb, q = lower ? va : w;
            const __m256d s = _mm256_sub_pd(p, q), y1 = _mm256_sub_pd(s, p);
            const __m256d nl = _mm256_sub_pd(_mm256_sub_pd(p, _mm256_sub_pd(s, y1)), _mm256_add_pd(q, y1));
            const __m256d q1 = _mm256_mul_pd(s, inverse);
            const __m256d r = _mm256_fnmadd_pd(q1, dh, s);
            const __m256d q2 =
                _mm256_mul_pd(_mm256_add_pd(r, _mm256_sub_pd(nl, _mm256_mul_pd(q1, dl))), inverse);
            const __m256d e = _mm256_mul_pd(q1, scale);
            const __m256d below = _mm256_add_pd(q1, _mm256_sub_pd(q2, e)),
                          above = _mm256_add_pd(q1, _mm256_add_pd(q2, e));
            const __m256d fast =
                _mm256_and_pd(_mm256_cmp_pd(below, above, _CMP_EQ_OQ), _mm256_cmp_pd(q1, least, _CMP_GT_OQ));
            const __m256d outside = _mm256_blendv_pd(high_value, low_value, at_or_below);
            __m256d result = _mm256_blendv_pd(outside, below, inside);
            int hard = _mm256_movemask_pd(
                _mm256_or_pd(_mm256_andnot_pd(fast, inside), _mm256_cmp_pd(v, v, _CMP_UNORD_Q)));
            if (!inexact) {
                const __m256d gap = _mm256_andnot_pd(sign, _mm256_add_pd(_mm256_sub_pd(q1, below), q2));
                const __m256d exact = _mm256_cmp_pd(gap, _mm256_mul_pd(below, slack), _CMP_LE_OQ);
                const __m256d fast_inside = _mm256_and_pd(fast, inside);
                hard |= _mm256_movemask_pd(_mm256_and_pd(exact, fast_inside));
                inexact = _mm256_movemask_pd(_mm256_andnot_pd(exact, fast_inside)) != 0;
            }
            if (hard != 0) {
                double lane[4], value[4];
                _mm256_storeu_pd(lane, v);
                _mm256_storeu_pd(value, result);
                for (int j = 0; j < 4; ++j)
                    if (hard >> j & 1) {
                        const Rounded one = cdf<lower, Fma::instruction>(lane[j], a, b);
                        value[j] = one.value;
                        flags |= one.flags;
                    }
                result = _mm256_loadu_pd(value);
            }
            _mm256_storeu_pd(out + i, result);
        }
        return flags | (inexact ? FE_INEXACT : 0) |
               each_scalar<Cdf<lower>, Fma::instruction>(x + i, n - i, a, b, out + i);
    }
};

#endif

} // namespace vqr

#endif
