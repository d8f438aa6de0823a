/* SPDX-License-Identifier: MIT */
// A double's bit pattern, and back; its fields, for the code that rounds in
// integers (the own fma and the exact quotient).
#ifndef VQR_DISTRIBUTIONS_BINARY64_H
#define VQR_DISTRIBUTIONS_BINARY64_H

#include <stdint.h>
#include <string.h>

namespace vqr {

inline uint64_t bits_of(double x) noexcept
{
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

inline double double_of(uint64_t u) noexcept
{
    double x;
    memcpy(&x, &u, sizeof x);
    return x;
}

constexpr uint64_t sign_bit = uint64_t(1) << 63;
constexpr uint64_t implicit_bit = uint64_t(1) << 52;

// |x| = m * 2^e, with e >= -1074 and m < 2^53 (the implicit bit included;
// zero has m = 0). The pattern of +inf reads as 2^52 * 2^972 = 2^1024, the
// double after DBL_MAX.
struct Unpacked {
    uint64_t m;
    int e;
};

inline Unpacked unpack(uint64_t bits) noexcept
{
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t fraction = bits & (implicit_bit - 1);
    if (field == 0)
        return {fraction, -1074};
    return {fraction | implicit_bit, field - 1075};
}

inline int leading_zeros(uint64_t x) noexcept // x != 0
{
#if defined(__GNUC__)
    return __builtin_clzll(x);
#else
    int n = 0;
    for (; !(x & sign_bit); x <<= 1)
        ++n;
    return n;
#endif
}

// The same value with 2^52 <= m < 2^53; x nonzero.
inline Unpacked normalized(Unpacked x) noexcept
{
    const int shift = leading_zeros(x.m) - 11;
    return {x.m << shift, x.e - shift};
}

// 2^n for -1074 <= n <= 1023.
inline double power_of_two(int n) noexcept
{
    return n >= -1022 ? double_of(static_cast<uint64_t>(n + 1023) << 52)
                      : double_of(uint64_t(1) << (n + 1074));
}

// A NaN result is the first NaN argument, made quiet (its sign and payload
// kept), or where none is NaN the processor's default NaN, which the
// arithmetic made (computed): the same bits from every form of a function,
// whatever order the instructions take their operands in.
constexpr uint64_t quiet_bit = uint64_t(1) << 51;

inline bool finite(double x) noexcept
{
    return (bits_of(x) & 0x7ff0000000000000) != 0x7ff0000000000000;
}

inline bool is_nan(double x) noexcept
{
    return (bits_of(x) << 1) > (uint64_t(0x7ff) << 53);
}

inline bool is_signalling(double x) noexcept
{
    return is_nan(x) && !(bits_of(x) & quiet_bit);
}

inline double first_nan(double x, double y, double z, double computed) noexcept
{
    const uint64_t u = is_nan(x)   ? bits_of(x) | quiet_bit
                       : is_nan(y) ? bits_of(y) | quiet_bit
                       : is_nan(z) ? bits_of(z) | quiet_bit
                                   : bits_of(computed);
    return double_of(u);
}

} // namespace vqr

#endif
