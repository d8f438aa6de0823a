// SPDX-License-Identifier: MIT
// With D = |b - a| in units of 2^u, u the smaller operand's last place
// (D below 2^2099, natural.h), the variance is x = D^2 2^(2u) / 12 and the
// standard deviation its square root. A candidate c = m 2^e is compared
// with x as D^2 2^(2u) against 12 m 2^e, or against 12 m^2 2^(2e), all
// below 2^4210. The candidate comes from the leading bits of D^2 and is
// stepped to the largest double c <= x; the mode then picks c or the next
// double, to nearest by comparing with the midpoint between them. The
// square root is never a double nor a midpoint unless D = 0: 12 times the
// square of a dyadic rational is never such a square itself.
#include "exact/moments_exact.h"

#include <stdint.h>

#include "core/binary64.h"
#include "core/wide_multiply.h"
#include "environment/environment.h"
#include "exact/final_rounding.h"
#include "exact/natural.h"

namespace vqr {

namespace {

// D^2 = n, x = n 2^scale / 12 or its square root.
struct Moment {
    Wide n;
    int scale;
    bool root;
};

// n += p q 2^shift, or -= where asked (the result not negative).
void add_product(Wide &n, uint64_t p, uint64_t q, int shift, bool minus) noexcept
{
    const U128 r = product(p, q);
    Wide t, high;
    place(t, r.lo, shift);
    place(high, r.hi, shift + 64);
    add(t, high);
    if (minus)
        subtract(n, t);
    else
        add(n, t);
}

// D = |A 2^i -+ B 2^j| from the significands: D^2 = A^2 2^2i + B^2 2^2j
// -+ 2 A B 2^(i + j), three products where the square of D would take up
// to 34^2.
void square_of_width(double a, double b, Moment &x) noexcept
{
    const int ea = exponent(a), eb = exponent(b), unit = ea < eb ? ea : eb;
    const uint64_t ba = bits_of(a), bb = bits_of(b);
    const Unpacked ua = unpack(ba), ub = unpack(bb);
    const int i = ua.e - unit, j = ub.e - unit;
    set(x.n, 0);
    add_product(x.n, ua.m, ua.m, 2 * i, false);
    add_product(x.n, ub.m, ub.m, 2 * j, false);
    add_product(x.n, ua.m, ub.m, i + j + 1, (ba >> 63) == (bb >> 63));
    x.scale = 2 * unit;
}

// The sign of x - m 2^e.
int sign_against(const Moment &x, uint64_t m, int e) noexcept
{
    Wide k;
    if (x.root) {
        const U128 p = product(m, m);
        k.size = 2;
        k.w[0] = p.lo;
        k.w[1] = p.hi;
        trim(k);
        e *= 2;
    } else {
        place(k, m, 0);
    }
    multiply(k, 12);
    return compare_shifted(x.n, k, e - x.scale);
}

// The bits of the double q 2^e truncated, within [0, DBL_MAX]; q != 0.
uint64_t double_bits(uint64_t q, int e) noexcept
{
    const int top = 63 - leading_zeros(q);
    const uint64_t m = top >= 52 ? q >> (top - 52) : q << (52 - top);
    const int field = e + top + 1023;
    if (field >= 2047)
        return 0x7fefffffffffffff;
    if (field >= 1)
        return static_cast<uint64_t>(field) << 52 | (m & (implicit_bit - 1));
    return 1 - field > 53 ? 0 : m >> (1 - field);
}

// floor(sqrt(y)), bit by bit.
uint64_t integer_sqrt(uint64_t y) noexcept
{
    uint64_t r = 0;
    for (uint64_t bit = uint64_t(1) << 62; bit != 0; bit >>= 2) {
        if (y >= r + bit) {
            y -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

// A double within a few units of x, from the 64 leading bits L of D^2:
// x^2 or x is about (L / 12) 2^low. For the root low is made even, and
// sqrt(L / 12) 2^32, to 58 bits or so, is one Newton step from the 30-bit
// integer root r: r 2^31 + (L / 12) 2^31 / r.
uint64_t estimate(const Moment &x) noexcept
{
    const int top = top_bit(x.n);
    uint64_t lead = leading(x.n, top);
    int low = top - 63 + x.scale;
    if (!x.root)
        return double_bits(lead / 12, low);
    if (low & 1) {
        lead >>= 1;
        ++low;
    }
    const uint64_t y = lead / 12, r = integer_sqrt(y);
    return double_bits((r << 31) + (y / r << 31) + ((y % r) << 31) / r, low / 2 - 32);
}

Rounded round_exact(const Moment &x, Mode mode) noexcept
{
    if (x.n.size == 0)
        return {0, 0};
    const auto sign = [&x](uint64_t m, int e) { return sign_against(x, m, e); };
    return round_by_sign(sign, estimate(x), !x.root, mode);
}

Rounded exact_moment(double a, double b, bool root, Mode mode) noexcept
{
    Moment x;
    square_of_width(a, b, x);
    x.root = root;
    return round_exact(x, mode);
}

} // namespace

Rounded exact_variance(double a, double b, Mode mode) noexcept
{
    return exact_moment(a, b, false, mode);
}

Rounded exact_sd(double a, double b, Mode mode) noexcept
{
    return exact_moment(a, b, true, mode);
}

} // namespace vqr
