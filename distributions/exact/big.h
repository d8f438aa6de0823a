/* SPDX-License-Identifier: MIT */
// Natural numbers of a few thousand bits, for the code that rounds in
// integers (exact_quotient.cpp, moments_exact.cpp): every finite double is
// an integer multiple of 2^-1074 below 2^1024, so differences of doubles in
// units of the smaller operand's last place fit 2151 bits, and their
// squares 4302.
#ifndef VQR_DISTRIBUTIONS_BIG_H
#define VQR_DISTRIBUTIONS_BIG_H

#include <stdint.h>

#include "core/binary64.h"
#include "core/wide_multiply.h"

namespace vqr {

namespace {

constexpr int words = 70; // 4480 bits

// A natural number in words w[0, size), little-endian; the words from size
// on are zero and never read.
struct Big {
    int size;
    uint64_t w[words];
};

inline void copy(Big &to, const Big &from) noexcept
{
    to.size = from.size;
    for (int i = 0; i < from.size; ++i)
        to.w[i] = from.w[i];
}

inline uint64_t word(const Big &x, int i) noexcept
{
    return i < x.size ? x.w[i] : 0;
}

inline void trim(Big &x) noexcept
{
    while (x.size > 0 && x.w[x.size - 1] == 0)
        --x.size;
}

// m * 2^shift; shift >= 0 unless m is 0.
inline void place(Big &x, uint64_t m, int shift) noexcept
{
    x.size = 0;
    if (m == 0)
        return;
    const int at = shift / 64, bit = shift % 64;
    x.size = at + 2;
    for (int i = 0; i < x.size; ++i)
        x.w[i] = 0;
    x.w[at] = m << bit;
    x.w[at + 1] = bit != 0 ? m >> (64 - bit) : 0;
    trim(x);
}

inline int compare(const Big &x, const Big &y) noexcept
{
    for (int i = (x.size > y.size ? x.size : y.size) - 1; i >= 0; --i)
        if (word(x, i) != word(y, i))
            return word(x, i) < word(y, i) ? -1 : 1;
    return 0;
}

inline void add(Big &x, const Big &y) noexcept // x += y
{
    const int n = (x.size > y.size ? x.size : y.size) + 1;
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t xi = word(x, i), s = xi + word(y, i);
        const uint64_t c = s < xi;
        x.w[i] = s + carry;
        carry = c | (x.w[i] < s);
    }
    x.size = n;
    trim(x);
}

inline void subtract(Big &x, const Big &y) noexcept // x -= y, x >= y
{
    uint64_t borrow = 0;
    for (int i = 0; i < x.size; ++i) {
        const uint64_t yi = word(y, i), d = x.w[i] - yi;
        const uint64_t b = x.w[i] < yi;
        x.w[i] = d - borrow;
        borrow = b | (d < borrow);
    }
    trim(x);
}

inline void shift_left(Big &x, int n) noexcept // the result must fit
{
    const int at = n / 64, bit = n % 64, size = x.size + at + 1;
    for (int i = size - 1; i >= 0; --i) {
        uint64_t v = i - at >= 0 ? word(x, i - at) << bit : 0;
        if (bit != 0 && i - at - 1 >= 0)
            v |= word(x, i - at - 1) >> (64 - bit);
        x.w[i] = v;
    }
    x.size = size;
    trim(x);
}

inline void multiply(Big &x, uint64_t c) noexcept // the result must fit
{
    uint64_t carry = 0;
    for (int i = 0; i < x.size; ++i) {
        const U128 p = product(x.w[i], c);
        const uint64_t lo = p.lo + carry;
        carry = p.hi + (lo < carry);
        x.w[i] = lo;
    }
    x.w[x.size++] = carry;
    trim(x);
}

// The index of the leading bit; x != 0.
inline int top_bit(const Big &x) noexcept
{
    const uint64_t top = x.w[x.size - 1];
    int b = 63;
    while (!(top >> b & 1))
        --b;
    return 64 * (x.size - 1) + b;
}

// 64 bits of x from bit `top` down.
inline uint64_t leading(const Big &x, int top) noexcept
{
    const int low = top - 63;
    if (low <= 0)
        return word(x, 0) << -low;
    const int at = low / 64, bit = low % 64;
    uint64_t v = word(x, at) >> bit;
    if (bit != 0)
        v |= word(x, at + 1) << (64 - bit);
    return v;
}

// |x - y| for finite doubles, in units of 2^unit, which divides both.
inline void wide_difference(double x, double y, int unit, Big &d) noexcept
{
    const uint64_t bx = bits_of(x), by = bits_of(y);
    const Unpacked ux = unpack(bx), uy = unpack(by);
    Big other;
    place(d, ux.m, ux.e - unit);
    place(other, uy.m, uy.e - unit);
    if ((bx >> 63) != (by >> 63)) {
        add(d, other);
    } else if (compare(d, other) >= 0) {
        subtract(d, other);
    } else {
        subtract(other, d);
        copy(d, other);
    }
}

// The exponent of x's last place; zeros have none that matters.
inline int exponent(double x) noexcept
{
    const Unpacked u = unpack(bits_of(x));
    return u.m == 0 ? 1024 : u.e;
}

// x = y * z; x is neither of them, and the result must fit.
inline void multiply(Big &x, const Big &y, const Big &z) noexcept
{
    x.size = y.size + z.size;
    for (int i = 0; i < x.size; ++i)
        x.w[i] = 0;
    for (int i = 0; i < y.size; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < z.size; ++j) {
            const U128 p = product(y.w[i], z.w[j]);
            const uint64_t lo = p.lo + carry, sum = x.w[i + j] + lo;
            carry = p.hi + (lo < carry) + (sum < lo);
            x.w[i + j] = sum;
        }
        x.w[i + z.size] = carry;
    }
    trim(x);
}

// The sign of x - y * 2^shift.
inline int compare_shifted(const Big &x, const Big &y, int shift) noexcept
{
    Big s;
    if (shift >= 0) {
        copy(s, y);
        shift_left(s, shift);
        return compare(x, s);
    }
    copy(s, x);
    shift_left(s, -shift);
    return compare(s, y);
}

} // namespace

} // namespace vqr

#endif
