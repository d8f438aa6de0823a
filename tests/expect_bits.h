/* SPDX-License-Identifier: MIT */
// What the GoogleTest tables share: expected bits per rounding mode, a
// rounding mode set for a scope, and a bit-for-bit comparison that shows
// both sides in hex.
#ifndef VQR_TESTS_EXPECT_BITS_H
#define VQR_TESTS_EXPECT_BITS_H

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bits.h"

// Any NaN will do: where the arithmetic makes a NaN, its sign and payload
// are the processor's.
constexpr std::uint64_t any_nan = 0x7ff8dead0000beef;

// The five flags of IEEE 754; some C libraries count x86's "denormal" in
// FE_ALL_EXCEPT too.
constexpr int ieee_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

// The NaN the processor makes from no NaN (inf - inf): 0xfff8000000000000
// on x86, 0x7ff8000000000000 elsewhere.
inline std::uint64_t default_nan_bits()
{
    volatile double inf = HUGE_VAL;
    return bits(inf - inf);
}

// Expected bits in the order of modes[].
using Expected = std::array<std::uint64_t, 4>;

inline Expected same(double x)
{
    return {bits(x), bits(x), bits(x), bits(x)};
}
inline Expected same_bits(std::uint64_t u)
{
    return {u, u, u, u};
}
inline Expected by_mode(double nearest, double down, double up, double zero)
{
    return {bits(nearest), bits(down), bits(up), bits(zero)};
}

class RoundingMode {
public:
    explicit RoundingMode(int round) : saved_(std::fegetround()) { std::fesetround(round); }
    ~RoundingMode() { std::fesetround(saved_); }
    RoundingMode(const RoundingMode &) = delete;
    RoundingMode &operator=(const RoundingMode &) = delete;

private:
    int saved_;
};

inline std::string show(std::uint64_t u)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a (0x%016" PRIx64 ")", from_bits(u), u);
    return text;
}

inline ::testing::AssertionResult same_result(std::uint64_t got, std::uint64_t want)
{
    if (want == any_nan ? is_nan(got) : got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << show(got) << ", want " << (want == any_nan ? std::string("a NaN") : show(want));
}

#endif
