/* SPDX-License-Identifier: MIT */
// The exact 128-bit product of two 64-bit words, for the code that rounds
// in integers.
#ifndef VQR_DISTRIBUTIONS_WIDE_MULTIPLY_H
#define VQR_DISTRIBUTIONS_WIDE_MULTIPLY_H

#include <stdint.h>

namespace vqr {

struct U128 {
    uint64_t hi, lo;
};

inline U128 product(uint64_t a, uint64_t b) noexcept
{
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 u128;
    const u128 p = static_cast<u128>(a) * b;
    return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
    const uint64_t a0 = a & 0xffffffff, a1 = a >> 32, b0 = b & 0xffffffff, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xffffffff) + (p10 & 0xffffffff);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffff)};
#endif
}

} // namespace vqr

#endif
