// The arithmetic of the flat quantiles, shared by the scalar and the array
// entry points so that both give the same bits.
#ifndef VQR_DISTRIBUTIONS_FLAT_KERNEL_H
#define VQR_DISTRIBUTIONS_FLAT_KERNEL_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// IEEE equality with 1 and with 0. On x86-64 the test is on the encoding
// (1 has one, 0 two, differing in the sign, and a NaN matches neither),
// which needs no constant in a vector register and no unordered branch.
// Elsewhere moving a double to integer registers costs more than comparing.
#if defined(__x86_64__) || defined(_M_X64)
VQR_KERNEL std::uint64_t bits(double x) noexcept
{
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
VQR_KERNEL bool is_one(double x) noexcept
{
    return bits(x) == 0x3ff0000000000000;
}
VQR_KERNEL bool is_zero(double x) noexcept
{
    return (bits(x) << 1) == 0;
}
#else
VQR_KERNEL bool is_one(double x) noexcept
{
    return x == 1;
}
VQR_KERNEL bool is_zero(double x) noexcept
{
    return x == 0;
}
#endif

// The endpoints return a bound untouched, without arithmetic.
VQR_KERNEL double pinv(double P, double a, double b) noexcept
{
    if (is_one(P))
        return b;
    if (is_zero(P))
        return a;
    return pinv_interior(P, a, b);
}

VQR_KERNEL double qinv(double Q, double a, double b) noexcept
{
    if (is_zero(Q))
        return b;
    if (is_one(Q))
        return a;
    return qinv_interior(Q, a, b);
}

} // namespace vqr

#endif
