// SPDX-License-Identifier: MIT
// Every finite double is an integer multiple of 2^-1074, below 2^1024: as
// integers in units of the smallest operand's last place (2^-1074 at the
// least), differences of doubles fit 2151 bits, and
// N - c * D for a candidate c = C * 2^G (C < 2^55) is compared as
// N * 2^-G against C * D (or N against C * D * 2^G), below 2^3300. The
// candidate comes from the leading bits and is stepped to the largest
// double c with c * D <= N; the rounding mode then picks c or the next
// double, to nearest by comparing with the midpoint between them.
#include "exact/exact_quotient.h"

#include <stdint.h>

#include "core/binary64.h"
#include "environment/environment.h"
#include "exact/natural.h"

namespace vqr {

namespace {

// The sign of N - (m * 2^e) * D.
int residual_sign(const Wide &n, const Wide &d, uint64_t m, int e) noexcept
{
    Wide left, right;
    copy(left, n);
    copy(right, d);
    multiply(right, m);
    if (e >= 0)
        shift_left(right, e);
    else
        shift_left(left, -e);
    return compare(left, right);
}

int residual_sign(const Wide &n, const Wide &d, uint64_t bits) noexcept
{
    const Unpacked u = unpack(bits);
    return residual_sign(n, d, u.m, u.e);
}

// floor(2^63 x / y) for 2^63 <= x, y < 2^64, by long division.
uint64_t ratio(uint64_t x, uint64_t y) noexcept
{
    uint64_t q = x >= y, r = x >= y ? x - y : x;
    for (int i = 0; i < 63; ++i) {
        // r < y; 2 r may need a 65th bit, and then exceeds y.
        const bool carry = r >> 63;
        r <<= 1;
        q <<= 1;
        if (carry || r >= y) {
            r -= y;
            q |= 1;
        }
    }
    return q;
}

// The bits of some double within a few units of N / D, in [0, DBL_MAX].
uint64_t estimate(const Wide &n, const Wide &d) noexcept
{
    const int tn = top_bit(n), td = top_bit(d), e = tn - td;
    if (e > 1025)
        return 0x7fefffffffffffff;
    if (e < -1140)
        return 0;
    // N / D ~ q 2^(e - 63) with 2^62 <= q < 2^64.
    uint64_t q = ratio(leading(n, tn), leading(d, td));
    int top = 63;
    if (!(q >> 63))
        top = 62;
    const uint64_t m = q >> (top - 52); // 53 bits
    const int field = e + top - 63 + 1023;
    if (field >= 2047)
        return 0x7fefffffffffffff;
    if (field >= 1)
        return static_cast<uint64_t>(field) << 52 | (m & ((uint64_t(1) << 52) - 1));
    const int shift = 1 - field;
    return shift > 53 ? 0 : m >> shift;
}

} // namespace

Rounded exact_quotient(double u, double v, double s, double t) noexcept
{
    // The smallest exponent among the operands is the unit: ordinary
    // operands make numbers of a few words.
    const int eu = exponent(u), ev = exponent(v), es = exponent(s), et = exponent(t);
    const int e1 = eu < ev ? eu : ev, e2 = es < et ? es : et, unit = e1 < e2 ? e1 : e2;
    Wide n, d;
    wide_difference(u, v, unit, n);
    wide_difference(s, t, unit, d);
    // c: the largest double with c * D <= N (the quotient is positive);
    // the pattern after DBL_MAX stands for 2^1024.
    uint64_t c = estimate(n, d);
    while (c > 0 && residual_sign(n, d, c) < 0)
        --c;
    while (c < 0x7ff0000000000000 && residual_sign(n, d, c + 1) >= 0)
        ++c;
    const Mode mode = rounding_mode();
    const Rounded overflow = {overflowed(mode, false), FE_OVERFLOW | FE_INEXACT};
    if (c == 0x7ff0000000000000)
        return overflow;
    const Unpacked cu = unpack(c);
    if (residual_sign(n, d, cu.m, cu.e) == 0)
        return {double_of(c), 0};
    // Only to nearest does it matter where between c and the next double
    // the quotient lies.
    Rest rest = Rest::below_half;
    if (mode == Mode::nearest) {
        const int at_midpoint = residual_sign(n, d, 2 * cu.m + 1, cu.e - 1);
        rest = at_midpoint < 0 ? Rest::below_half : at_midpoint == 0 ? Rest::half : Rest::above_half;
    }
    const bool up = rounds_away(mode, false, rest, c & 1);
    if (up && c + 1 == 0x7ff0000000000000)
        return overflow;
    // Tiny where even the double above c is at most 2^-1022.
    const int flags = c < 0x0010000000000000 ? FE_INEXACT | FE_UNDERFLOW : FE_INEXACT;
    return {double_of(up ? c + 1 : c), flags};
}

} // namespace vqr
