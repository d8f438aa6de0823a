// The arithmetic of the flat quantiles, shared by the scalar and the array
// entry points so that both give the same bits.
#ifndef VQR_DISTRIBUTIONS_FLAT_KERNEL_H
#define VQR_DISTRIBUTIONS_FLAT_KERNEL_H

#include <cfloat>
#include <cmath>

// Every operation must round once, straight to double. Excess precision
// (the x87) would round twice; on 32-bit x86, build with SSE2 arithmetic.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != -1
#error "vqr needs double arithmetic without excess precision (-msse2 -mfpmath=sse on 32-bit x86)"
#endif

// The kernels are inlined even without optimization, so that each build
// chosen at run time computes with its own instructions: a call out would
// land in code built for the baseline.
#if defined(__GNUC__)
#define VQR_KERNEL inline __attribute__((always_inline))
#else
#define VQR_KERNEL inline
#endif

namespace vqr {

// std::fma, written so that it becomes the instruction wherever the
// surrounding code may use it, at any optimization level.
VQR_KERNEL double fused(double x, double y, double z) noexcept
{
#if defined(__GNUC__)
    return __builtin_fma(x, y, z);
#else
    return std::fma(x, y, z);
#endif
}

// The weighted sum never forms b - a, so bounds of opposite sign near the
// largest double cannot overflow.
VQR_KERNEL double pinv_interior(double P, double a, double b) noexcept
{
    const double w = 1 - P;
    const double t = P * b;
    return fused(w, a, t);
}

// Q is weighted as given: forming P = 1 - Q first would round it, and for Q
// near 0 lose most of its digits.
VQR_KERNEL double qinv_interior(double Q, double a, double b) noexcept
{
    const double w = 1 - Q;
    const double t = w * b;
    return fused(Q, a, t);
}

// The endpoints return a bound untouched, without arithmetic.
VQR_KERNEL double pinv(double P, double a, double b) noexcept
{
    if (P == 1)
        return b;
    if (P == 0)
        return a;
    return pinv_interior(P, a, b);
}

VQR_KERNEL double qinv(double Q, double a, double b) noexcept
{
    if (Q == 0)
        return b;
    if (Q == 1)
        return a;
    return qinv_interior(Q, a, b);
}

} // namespace vqr

#endif
