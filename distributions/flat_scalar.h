// The scalar builds, and the choice among them.
#ifndef VQR_DISTRIBUTIONS_FLAT_SCALAR_H
#define VQR_DISTRIBUTIONS_FLAT_SCALAR_H

#include "dispatch.h"
#include "flat_kernel.h"

namespace vqr {

#if VQR_RUN_TIME_CHOICE

template <bool lower> VQR_FMA_TARGET double scalar_fma(double p, double a, double b) noexcept
{
    return quantile<lower, Fma::instruction>(p, a, b);
}

template <bool lower> double scalar_own(double p, double a, double b) noexcept
{
    return quantile<lower, Fma::own>(p, a, b);
}

template <bool lower> VQR_UNINSTRUMENTED Scalar *choose_scalar(unsigned long hwcap)
{
    return cpu_features(hwcap).fma ? scalar_fma<lower> : scalar_own<lower>;
}

#endif

#if !VQR_IFUNC

// The exported function's body, where no ifunc binds it to a build.
template <bool lower> VQR_KERNEL double scalar(double p, double a, double b) noexcept
{
#if VQR_RUN_TIME_CHOICE
    return Once<Scalar>::Chosen<choose_scalar<lower>>::call(p, a, b);
#else
    return quantile<lower, baseline_fma>(p, a, b);
#endif
}

#endif

} // namespace vqr

#endif
