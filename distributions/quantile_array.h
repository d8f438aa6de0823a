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
#include "simd.h"

namespace vqr {

// Element by element, as the scalar function does them: an element that
// returns a bound does no arithmetic.
template <bool lower, Fma fma>
VQR_KERNEL void each_quantile(const double *p, size_t n, double a, double b, double *x) noexcept
{
    for (size_t i = 0; i < n; ++i)
        x[i] = quantile<lower, fma>(p[i], a, b);
}

// One vector of quantiles. With finite bounds a NaN comes only from p, or
// from the arithmetic: vector instructions return their NaN operand made
// quiet, which is first_nan(p, a, b, r); the portable form's compiled code
// may make every NaN the default (RISC-V does), so it takes p's itself.
template <class H, bool lower>
VQR_KERNEL typename H::V quantile_step(typename H::V p, typename H::V a, typename H::V b) noexcept
{
    using V = typename H::V;
    const V one = H::splat(1), zero = H::splat(0);
    const V w = H::sub(one, p);
    V r = lower ? H::fma(w, a, H::mul(p, b)) : H::fma(p, a, H::mul(w, b));
    if (!H::nan_operand)
        r = H::select(H::unordered(p, p), H::or_bits(p, quiet_bit), r);
    return H::select(H::eq(p, lower ? one : zero), b, H::select(H::eq(p, lower ? zero : one), a, r));
}

// Two vectors a round; the caller finishes the rest.
template <class H, bool lower, bool stream>
VQR_KERNEL void quantile_rounds(const double *p, size_t rounds, typename H::V a, typename H::V b,
                                double *x) noexcept
{
    constexpr size_t w = H::width;
    for (size_t i = 0; i < 2 * w * rounds; i += 2 * w) {
        const typename H::V r0 = quantile_step<H, lower>(H::load(p + i), a, b);
        const typename H::V r1 = quantile_step<H, lower>(H::load(p + i + w), a, b);
        if (stream) {
            H::stream(x + i, r0);
            H::stream(x + i + w, r1);
        } else {
            H::store(x + i, r0);
            H::store(x + i + w, r1);
        }
    }
}

// Finite bounds. In place, each vector is read before it is written.
template <class H, bool lower>
VQR_KERNEL void quantile_loop(const double *p, size_t n, double a, double b, double *x) noexcept
{
    constexpr size_t w = H::width;
    constexpr Fma fma = H::fma_kind;
    const typename H::V va = H::splat(a), vb = H::splat(b);
    size_t i = 0;
    if (H::streams && n >= stream_from && x != p) {
        // Elements one at a time until x + i is aligned for the stores.
        for (; i < n && reinterpret_cast<uintptr_t>(x + i) % (w * sizeof(double)) != 0; ++i)
            x[i] = quantile<lower, fma>(p[i], a, b);
        quantile_rounds<H, lower, true>(p + i, (n - i) / (2 * w), va, vb, x + i);
        H::stream_end();
    } else {
        quantile_rounds<H, lower, false>(p, n / (2 * w), va, vb, x);
    }
    i += (n - i) / (2 * w) * (2 * w);
    if (i + w <= n) {
        H::store(x + i, quantile_step<H, lower>(H::load(p + i), va, vb));
        i += w;
    }
    for (; i < n; ++i)
        x[i] = quantile<lower, fma>(p[i], a, b);
}

// The array entry's body, for helper H. Subnormals are kept whatever the
// caller's environment says, as the scalar functions keep them.
template <class H, bool lower>
VQR_KERNEL void quantile_array(const double *p, size_t n, double a, double b, double *x) noexcept
{
    const Unflushed scope(Environment::read());
    keep(a);
    keep(b);
    if (finite(a) && finite(b))
        quantile_loop<H, lower>(p, n, a, b, x);
    else
        each_quantile<lower, H::fma_kind>(p, n, a, b, x);
}

} // namespace vqr

#endif
