// The array forms of the CDFs and the density: each element as the scalar
// function gives it, in builds with either fma, chosen once.
#ifndef VQR_DISTRIBUTIONS_FLAT_CDF_ARRAY_H
#define VQR_DISTRIBUTIONS_FLAT_CDF_ARRAY_H

#include <stddef.h>

#include "dispatch.h"
#include "flat_cdf.h"

namespace vqr {

// In place, each element is read before it is written.
template <class F, Fma fma>
VQR_KERNEL void elementwise(const double *x, size_t n, double a, double b, double *out) noexcept
{
    for (size_t i = 0; i < n; ++i)
        out[i] = F::template eval<fma>(x[i], a, b);
}

#if VQR_RUN_TIME_CHOICE

template <class F>
VQR_FMA_TARGET void elementwise_fma(const double *x, size_t n, double a, double b, double *out) noexcept
{
    elementwise<F, Fma::instruction>(x, n, a, b, out);
}

template <class F> void elementwise_own(const double *x, size_t n, double a, double b, double *out) noexcept
{
    elementwise<F, Fma::own>(x, n, a, b, out);
}

template <class F> VQR_UNINSTRUMENTED Array *choose_elementwise(unsigned long hwcap)
{
    return cpu_features(hwcap).fma ? elementwise_fma<F> : elementwise_own<F>;
}

#endif

#if !VQR_IFUNC

// The exported function's body, where no ifunc binds it to a build.
template <class F> VQR_KERNEL void each(const double *x, size_t n, double a, double b, double *out) noexcept
{
#if VQR_RUN_TIME_CHOICE
    Once<Array>::Chosen<choose_elementwise<F>>::call(x, n, a, b, out);
#else
    elementwise<F, baseline_fma>(x, n, a, b, out);
#endif
}

#endif

} // namespace vqr

#endif
