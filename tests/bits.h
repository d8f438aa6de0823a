// Doubles as bit patterns, for exact comparison.
#ifndef VQR_TESTS_BITS_H
#define VQR_TESTS_BITS_H

#include <cstdint>
#include <cstring>

inline std::uint64_t bits(double x)
{
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

inline double from_bits(std::uint64_t u)
{
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

inline bool is_nan(std::uint64_t u)
{
    return (u & 0x7fffffffffffffff) > 0x7ff0000000000000;
}

#endif
