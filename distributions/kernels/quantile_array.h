/* SPDX-License-Identifier: MIT */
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

#include "kernels/quantile.h"
#include "simd/simd.h"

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

// Finite bounds. In place, each vector is read before it is written. The
// lanes past the end compute p = 0, exactly a, raising nothing. Streaming,
// a first stretch ends where x is aligned.
template <class H, bool lower>
VQR_KERNEL void quantile_loop(const double *p, size_t n, double a, double b, double *x) noexcept
{
    const typename H::V va = H::splat(a), vb = H::splat(b);
    const bool stream = H::streams && n >= stream_from && x != p;
    size_t i = 0, m = stream
                          ? (H::width - reinterpret_cast<uintptr_t>(x) / sizeof(double) % H::width) % H::width
                          : n;
    for (; i < n; m = n - i) {
        vectors<H>(
            p + i, m, x + i, 0,
            [&](size_t, typename H::V v) VQR_LAMBDA { return quantile_step<H, lower>(v, va, vb); }, stream);
        i += m;
    }
    if (stream)
        H::stream_end();
}

// The array entry's body, for helper H. Subnormals are kept whatever the
// caller's environment says, as the scalar functions keep them. With the
// library's own fma, whose call is the cost whether lane by lane or
// element by element, the elements go one by one.
template <class H, bool lower>
VQR_KERNEL void quantile_array(const double *p, size_t n, double a, double b, double *x) noexcept
{
    const Unflushed scope(Environment::read());
    keep(a);
    keep(b);
    if (H::fma_kind == Fma::instruction && finite(a) && finite(b))
        quantile_loop<H, lower>(p, n, a, b, x);
    else
        each_quantile<lower, H::fma_kind>(p, n, a, b, x);
}

} // namespace vqr

#endif
