// A double's bit pattern, and back.
#ifndef VQR_DISTRIBUTIONS_BIT_PATTERN_H
#define VQR_DISTRIBUTIONS_BIT_PATTERN_H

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

} // namespace vqr

#endif
