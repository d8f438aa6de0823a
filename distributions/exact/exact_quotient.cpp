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
#include "exact/final_rounding.h"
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
    // Rounded from the sign of N - c D (the quotient is positive), which
    // may be exact.
    const auto sign = [&n, &d](uint64_t m, int e) { return residual_sign(n, d, m, e); };
    return round_by_sign(sign, estimate(n, d), true, rounding_mode());
}

} // namespace vqr
