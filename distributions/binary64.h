// A double's bit pattern, and back.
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
