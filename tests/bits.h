/* SPDX-License-Identifier: MIT */
// Doubles as bit patterns, for exact comparison. C and C++.
#ifndef VQR_TESTS_BITS_H
#define VQR_TESTS_BITS_H

#include <stdint.h>
#include <string.h>

static inline uint64_t bits(double x)
{
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

static inline double from_bits(uint64_t u)
{
    double x;
    memcpy(&x, &u, sizeof x);
    return x;
}

static inline int is_nan(uint64_t u)
{
    return (u & 0x7fffffffffffffff) > 0x7ff0000000000000;
}

#endif
