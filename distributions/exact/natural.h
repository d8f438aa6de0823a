/* SPDX-License-Identifier: MIT */
// Natural numbers of a few thousand bits, the one kit of the code that
// rounds in integers (the exact quotient, logarithm and moments): words
// w[0, size) of Natural<W>, little-endian; the words from size on are zero
// and never read. Operations whose result must fit say so. Every finite
// double is an integer multiple of 2^-1074 below 2^1024, so differences of
// doubles in units of the smaller operand's last place fit 2151 bits, and
// their squares 4302: Wide holds those.
#ifndef VQR_DISTRIBUTIONS_NATURAL_H
#define VQR_DISTRIBUTIONS_NATURAL_H

#include <stdint.h>

#include "core/binary64.h"
#include "core/wide_multiply.h"

namespace vqr {

template <int W> struct Natural {
    int size;
    uint64_t w[W];
};

using Wide = Natural<70>; // 4480 bits

// Internal to each exact path's file, which inlines what it uses.
namespace {

template <int W> void copy(Natural<W> &to, const Natural<W> &from) noexcept
{
    to.size = from.size;
    for (int i = 0; i < from.size; ++i)
        to.w[i] = from.w[i];
}

template <int W> uint64_t word(const Natural<W> &x, int i) noexcept
{
    return i >= 0 && i < x.size ? x.w[i] : 0;
}

template <int W> void trim(Natural<W> &x) noexcept
{
    while (x.size > 0 && x.w[x.size - 1] == 0)
        --x.size;
}

// m * 2^shift; shift >= 0 unless m is 0.
template <int W> void place(Natural<W> &x, uint64_t m, int shift) noexcept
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

template <int W> int compare(const Natural<W> &x, const Natural<W> &y) noexcept
{
    for (int i = (x.size > y.size ? x.size : y.size) - 1; i >= 0; --i)
        if (word(x, i) != word(y, i))
            return word(x, i) < word(y, i) ? -1 : 1;
    return 0;
}

template <int W> void add(Natural<W> &x, const Natural<W> &y) noexcept // x += y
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

template <int W> void subtract(Natural<W> &x, const Natural<W> &y) noexcept // x -= y, x >= y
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

template <int W> void shift_left(Natural<W> &x, int n) noexcept // the result must fit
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

template <int W> void multiply(Natural<W> &x, uint64_t c) noexcept // the result must fit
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
template <int W> int top_bit(const Natural<W> &x) noexcept
{
    return 64 * (x.size - 1) + 63 - leading_zeros(x.w[x.size - 1]);
}

// |x - y| for finite doubles, in units of 2^unit, which divides both.
template <int W> void wide_difference(double x, double y, int unit, Natural<W> &d) noexcept
{
    const uint64_t bx = bits_of(x), by = bits_of(y);
    const Unpacked ux = unpack(bx), uy = unpack(by);
    Natural<W> other;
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

template <int W> void set(Natural<W> &x, uint64_t m) noexcept
{
    x.size = 1;
    x.w[0] = m;
    trim(x);
}

template <int W> bool is_zero(const Natural<W> &x) noexcept
{
    return x.size == 0;
}

template <int W> void add_small(Natural<W> &x, uint64_t y) noexcept
{
    Natural<W> b;
    set(b, y);
    add(x, b);
}

template <int W> void subtract_small(Natural<W> &x, uint64_t y) noexcept // x >= y
{
    Natural<W> b;
    set(b, y);
    subtract(x, b);
}

// 64 bits of x from bit `low` up.
template <int W> uint64_t bits_from(const Natural<W> &x, int low) noexcept
{
    const int at = low >> 6, bit = low & 63;
    uint64_t v = word(x, at) >> bit;
    if (bit != 0)
        v |= word(x, at + 1) << (64 - bit);
    return v;
}

template <int W> void shift_right(Natural<W> &x, int n) noexcept // truncating
{
    const int size = x.size - n / 64;
    for (int i = 0; i < size; ++i)
        x.w[i] = bits_from(x, 64 * i + n);
    x.size = size > 0 ? size : 0;
    trim(x);
}

// Whether any bit of x below bit n is set.
template <int W> bool any_below(const Natural<W> &x, int n) noexcept
{
    for (int i = 0; i < x.size && 64 * i < n; ++i) {
        const uint64_t w = n - 64 * i >= 64 ? x.w[i] : x.w[i] & ((uint64_t(1) << (n - 64 * i)) - 1);
        if (w != 0)
            return true;
    }
    return false;
}

// out = x * y; out is neither of them, and the result must fit.
template <int W> void multiply(const Natural<W> &x, const Natural<W> &y, Natural<W> &out) noexcept
{
    out.size = x.size + y.size;
    for (int i = 0; i < out.size; ++i)
        out.w[i] = 0;
    for (int i = 0; i < x.size; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < y.size; ++j) {
            const U128 p = product(x.w[i], y.w[j]);
            const uint64_t lo = p.lo + carry, sum = out.w[i + j] + lo;
            carry = p.hi + (lo < carry) + (sum < lo);
            out.w[i + j] = sum;
        }
        out.w[i + y.size] = carry;
    }
    trim(out);
}

template <int W> void divide(Natural<W> &x, uint32_t d) noexcept // truncating
{
    uint64_t rest = 0;
    for (int i = x.size - 1; i >= 0; --i) {
        const uint64_t high = rest << 32 | x.w[i] >> 32, qh = high / d;
        const uint64_t low = (high % d) << 32 | (x.w[i] & 0xffffffff), ql = low / d;
        rest = low % d;
        x.w[i] = qh << 32 | ql;
    }
    trim(x);
}

// 64 bits of x from bit `top` down.
template <int W> uint64_t leading(const Natural<W> &x, int top) noexcept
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

// The sign of x - y * 2^shift.
template <int W> int compare_shifted(const Natural<W> &x, const Natural<W> &y, int shift) noexcept
{
    Natural<W> s;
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

// The exponent of x's last place; zeros have none that matters.
inline int exponent(double x) noexcept
{
    const Unpacked u = unpack(bits_of(x));
    return u.m == 0 ? 1024 : u.e;
}

} // namespace vqr

#endif
