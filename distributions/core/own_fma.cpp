// SPDX-License-Identifier: MIT
// x * y + z with one rounding, from integer arithmetic.
//
// The exact product of the two 53-bit significands has 106 bits; it and
// z's significand are placed in 128-bit words with their leading bits at
// position 124 or 125, and the one on the lower grid is shifted right with
// a sticky bit. Where bits are lost that way the other word has at least 20
// trailing zeros and the sum keeps at least 123 bits, so the sticky bit
// makes the sum the exact result rounded to odd at bit 0: far below the
// 53 bits kept, it decides every rounding as the exact value would.
//
// Results from 2^-1020 up are finished by the floating-point unit itself:
// hi, the sum truncated to 53 bits, plus lo, a quarter, half or three
// quarters of an ulp of hi (or 0) as the discarded bits are below, at or
// above half an ulp. hi + lo rounds as the exact sum does, in whatever mode
// the caller has set, and raises inexact and overflow as it should. Below
// 2^-1020 a quarter ulp is not representable, and the rounding is done
// here, in the mode read from the processor.
#include "core/own_fma.h"

#include <stdint.h>

#include "core/binary64.h"
#include "core/wide_multiply.h"
#include "environment/environment.h"

namespace {

using vqr::leading_zeros;
using vqr::product;
using vqr::sign_bit;
using vqr::U128;

U128 shift_left(U128 x, int n) noexcept // 0 <= n < 128
{
    if (n == 0)
        return x;
    if (n >= 64)
        return {x.lo << (n - 64), 0};
    return {(x.hi << n) | (x.lo >> (64 - n)), x.lo << n};
}

U128 shift_right(U128 x, int n) noexcept // 0 <= n < 128
{
    if (n == 0)
        return x;
    if (n >= 64)
        return {0, x.hi >> (n - 64)};
    return {x.hi >> n, (x.lo >> n) | (x.hi << (64 - n))};
}

bool is_zero(U128 x) noexcept
{
    return (x.hi | x.lo) == 0;
}

bool less(U128 x, U128 y) noexcept
{
    return x.hi < y.hi || (x.hi == y.hi && x.lo < y.lo);
}

// Shifted right by n >= 0, with any bit shifted out ORed into bit 0.
U128 shift_right_sticky(U128 x, int n) noexcept
{
    if (n >= 128)
        return {0, is_zero(x) ? 0u : 1u};
    const U128 kept = shift_right(x, n);
    const bool lost = !is_zero(U128{x.hi ^ shift_left(kept, n).hi, x.lo ^ shift_left(kept, n).lo});
    return {kept.hi, kept.lo | (lost ? 1u : 0u)};
}

U128 add(U128 x, U128 y) noexcept
{
    const uint64_t lo = x.lo + y.lo;
    return {x.hi + y.hi + (lo < x.lo ? 1u : 0u), lo};
}

U128 subtract(U128 x, U128 y) noexcept // x >= y
{
    return {x.hi - y.hi - (x.lo < y.lo ? 1u : 0u), x.lo - y.lo};
}

int top_bit(U128 x) noexcept // x != 0
{
    return x.hi ? 127 - leading_zeros(x.hi) : 63 - leading_zeros(x.lo);
}

// The n >= 1 discarded bits against half a unit of the last place kept.
vqr::Rest classify(U128 rest, int n) noexcept
{
    using vqr::Rest;
    if (is_zero(rest))
        return Rest::none;
    if (n > 128)
        return Rest::below_half;
    const U128 half = shift_left(U128{0, 1}, n - 1);
    return less(rest, half) ? Rest::below_half : less(half, rest) ? Rest::above_half : Rest::half;
}

// Raises inexact, and underflow with it, by operations that do so in every
// rounding mode; the stores keep them from being optimized away.
void raise_inexact(bool underflow) noexcept
{
    volatile double v = underflow ? 0x1p-1022 : 1.0;
    v = v * (underflow ? 0x1p-1022 : 1.0) + (underflow ? 0.0 : 0x1p-1000);
}

// A result below 2^-1020, rounded here: r * 2^e exactly, rounded to the
// binary64 grid there (53 bits, or the subnormal grid's 2^-1074).
double round_tiny(U128 r, int e, bool negative) noexcept
{
    const int top = top_bit(r);
    const int exponent = top + e;
    const int shift = exponent >= -1022 ? top - 52 : -1074 - e;
    uint64_t m;
    vqr::Rest discarded = vqr::Rest::none;
    if (shift <= 0) {
        m = shift_left(r, -shift).lo;
    } else {
        m = shift >= 128 ? 0 : shift_right(r, shift).lo;
        const U128 rest = shift >= 128 ? r : subtract(r, shift_left(shift_right(r, shift), shift));
        discarded = classify(rest, shift);
    }
    if (discarded != vqr::Rest::none) {
        m += vqr::rounds_away(vqr::rounding_mode(), negative, discarded, m & 1) ? 1 : 0;
        raise_inexact(exponent < -1022);
    }
    // m carries the implicit bit into the exponent field, and a carry out
    // of the significand into the next binade.
    const uint64_t field = exponent >= -1022 ? static_cast<uint64_t>(exponent + 1022) << 52 : 0;
    return vqr::double_of((negative ? sign_bit : 0) | (field + m));
}

} // namespace

extern "C" double vqr_own_fma(double x, double y, double z) noexcept
{
    const uint64_t ux = vqr::bits_of(x), uy = vqr::bits_of(y), uz = vqr::bits_of(z);
    const uint64_t exponent_mask = uint64_t(0x7ff) << 52;
    const bool finite = (ux & exponent_mask) != exponent_mask && (uy & exponent_mask) != exponent_mask &&
                        (uz & exponent_mask) != exponent_mask;
    if (!finite) {
        // An infinite z with a finite product is z: x * y could overflow
        // and make inf - inf. Otherwise the product is exact (an infinity,
        // or a NaN with "invalid"), and one addition rounds it.
        if ((uz & exponent_mask) == exponent_mask && (uz << 12) == 0 &&
            (ux & exponent_mask) != exponent_mask && (uy & exponent_mask) != exponent_mask)
            return z;
        return x * y + z;
    }
    // A zero factor makes the product an exact signed zero, and the sum of
    // it and z is rounded once. A zero z leaves the product rounded once;
    // its sign is the product's even when it rounds to zero.
    if ((ux << 1) == 0 || (uy << 1) == 0)
        return x * y + z;
    if ((uz << 1) == 0)
        return x * y;

    const vqr::Unpacked mx = vqr::normalized(vqr::unpack(ux)), my = vqr::normalized(vqr::unpack(uy)),
                        mz = vqr::normalized(vqr::unpack(uz));
    const bool product_negative = ((ux ^ uy) & sign_bit) != 0, z_negative = (uz & sign_bit) != 0;
    // value = word * 2^exponent, leading bits at 124 or 125.
    U128 p = shift_left(product(mx.m, my.m), 20);
    int ep = mx.e + my.e - 20;
    U128 q = shift_left(U128{0, mz.m}, 73);
    int eq = mz.e - 73;

    bool negative = product_negative;
    if (eq > ep) {
        const U128 w = p;
        p = q;
        q = w;
        const int e = ep;
        ep = eq;
        eq = e;
        negative = z_negative;
    }
    q = shift_right_sticky(q, ep - eq);
    U128 r;
    if (product_negative == z_negative) {
        r = add(p, q);
    } else if (less(p, q)) {
        r = subtract(q, p);
        negative = !negative;
    } else {
        r = subtract(p, q);
    }
    if (is_zero(r))
        return z - z; // an exact zero sum: +0, or -0 downward

    const int top = top_bit(r);
    const int exponent = top + ep; // 2^exponent <= |result| < 2^(exponent + 1)
    const uint64_t sign = negative ? sign_bit : 0;
    if (exponent > 1023)
        return vqr::double_of(sign | 0x7fefffffffffffff) * 2; // overflows as the mode says
    if (exponent < -1020)
        return round_tiny(r, ep, negative);

    const int field = exponent + 1022;
    if (top <= 52)
        return vqr::double_of(sign | ((static_cast<uint64_t>(field) << 52) + (r.lo << (52 - top))));
    const int shift = top - 52;
    const U128 kept = shift_right(r, shift);
    const double hi = vqr::double_of(sign | ((static_cast<uint64_t>(field) << 52) + kept.lo));
    const vqr::Rest discarded = classify(subtract(r, shift_left(kept, shift)), shift);
    if (discarded == vqr::Rest::none)
        return hi;
    // A quarter, half or three quarters of an ulp of hi.
    const double lo = static_cast<int>(discarded) * vqr::power_of_two(exponent - 54);
    return hi + (negative ? -lo : lo);
}
