/* SPDX-License-Identifier: MIT */
#ifndef VQR_DISTRIBUTIONS_FMA_H
#define VQR_DISTRIBUTIONS_FMA_H

#include "core/own_fma.h"
#include "dispatch/platform.h"

namespace vqr {

// Where the fused multiply-adds come from: the processor's instruction, in
// a build whose target has it (__builtin_fma is a call to the C library's
// fma elsewhere), or the library's own.
enum class Fma { instruction, own };
constexpr Fma baseline_fma = VQR_FMA_INSTRUCTION ? Fma::instruction : Fma::own;

template <Fma fma> VQR_KERNEL double fused(double x, double y, double z) noexcept
{
#if defined(__GNUC__)
    if (fma == Fma::instruction)
        return __builtin_fma(x, y, z);
#endif
    return vqr_own_fma(x, y, z);
}

} // namespace vqr

#endif
