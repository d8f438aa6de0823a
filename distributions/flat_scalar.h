// The scalar builds of a function, and the choice among them. F names the
// function: F::eval<fma>(p, a, b) is its arithmetic with either fma.
#ifndef VQR_DISTRIBUTIONS_FLAT_SCALAR_H
#define VQR_DISTRIBUTIONS_FLAT_SCALAR_H

#include "dispatch.h"
#include "quantile.h"

namespace vqr {

#if VQR_RUN_TIME_CHOICE

template <class F> VQR_FMA_TARGET double scalar_fma(double p, double a, double b) noexcept
{
    return F::template eval<Fma::instruction>(p, a, b);
}

template <class F> double scalar_own(double p, double a, double b) noexcept
{
    return F::template eval<Fma::own>(p, a, b);
}

template <class F> VQR_UNINSTRUMENTED Scalar *choose_scalar(unsigned long hwcap)
{
    return cpu_features(hwcap).fma ? scalar_fma<F> : scalar_own<F>;
}

#endif

#if !VQR_IFUNC

// The exported function's body, where no ifunc binds it to a build.
//
// A scalar call is too short to pay for a jump through a pointer as well:
// the choice is one byte, 1 once a first call has found FMA, 2 once it has
// found none, 0 before, and the FMA build is reached by a direct jump. (It
// is not inlined: built for FMA, the exported function could then run
// instructions of that target, a register move, say, ahead of the test.)
#if VQR_RUN_TIME_CHOICE

inline unsigned char processor_fma; // 0 not known yet, 1 yes, 2 no

template <class F> __attribute__((noinline)) double scalar_chosen(double p, double a, double b) noexcept
{
    unsigned char fma = __atomic_load_n(&processor_fma, __ATOMIC_RELAXED);
    if (fma == 0) {
        fma = cpu_features(hwcap()).fma ? 1 : 2;
        __atomic_store_n(&processor_fma, fma, __ATOMIC_RELAXED);
    }
    return fma == 1 ? scalar_fma<F>(p, a, b) : scalar_own<F>(p, a, b);
}

template <class F> VQR_KERNEL double scalar(double p, double a, double b) noexcept
{
    if (__builtin_expect(__atomic_load_n(&processor_fma, __ATOMIC_RELAXED) != 1, 0))
        return scalar_chosen<F>(p, a, b);
    return scalar_fma<F>(p, a, b);
}

#else
template <class F> VQR_KERNEL double scalar(double p, double a, double b) noexcept
{
    return F::template eval<baseline_fma>(p, a, b);
}
#endif

#endif

} // namespace vqr

#endif
