/* SPDX-License-Identifier: MIT */
// Natural numbers of a few thousand bits, the one kit of the code that
// rounds in integers (the exact quotient, logarithm and moments): words
// w[0, size) of Natural<W>, little-endian; the words from size on are zero
// and never read. Operations whose result must fit say so. Every finite
// double is an integer multiple of 2^-1074 below 2^1024, so differences of
// doubles in units of the smaller operand's last place fit 2151 bits, and
// their squares 4302: Wide holds those, and the logarithm's fixed-point
// products of up to 2 x 4096 bits (log_exact.cpp). One size for all, so
// that the exact paths share one copy of each operation.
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

using Wide = Natural<132>; // 8448 bits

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
    const int n = x.size > y.size ? x.size : y.size;
    for (int i = x.size; i < n; ++i)
        x.w[i] = 0;
    uint64_t carry = 0;
    for (int i = 0; i < y.size; ++i) {
        const uint64_t yi = y.w[i], s = x.w[i] + yi;
        const uint64_t c = s < yi;
        x.w[i] = s + carry;
        carry = c | (x.w[i] < s);
    }
    for (int i = y.size; carry != 0 && i < n; ++i)
        carry = ++x.w[i] == 0;
    x.w[n] = carry;
    x.size = n + 1;
    trim(x);
}

template <int W> void subtract(Natural<W> &x, const Natural<W> &y) noexcept // x -= y, x >= y
{
    uint64_t borrow = 0;
    for (int i = 0; i < y.size; ++i) {
        const uint64_t yi = y.w[i], d = x.w[i] - yi;
        const uint64_t b = x.w[i] < yi;
        x.w[i] = d - borrow;
        borrow = b | (d < borrow);
    }
    for (int i = y.size; borrow != 0; ++i)
        borrow = x.w[i]-- == 0;
    trim(x);
}

template <int W> void shift_left(Natural<W> &x, int n) noexcept // the result must fit
{
    if (x.size == 0)
        return;
    const int at = n / 64, bit = n % 64;
    if (bit == 0) {
        for (int i = x.size - 1; i >= 0; --i)
            x.w[i + at] = x.w[i];
    } else {
        x.w[x.size + at] = x.w[x.size - 1] >> (64 - bit);
        for (int i = x.size - 1; i > 0; --i)
            x.w[i + at] = x.w[i] << bit | x.w[i - 1] >> (64 - bit);
        x.w[at] = x.w[0] << bit;
        ++x.size;
    }
    for (int i = 0; i < at; ++i)
        x.w[i] = 0;
    x.size += at;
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
    const int at = n / 64, bit = n % 64, size = x.size - at;
    if (size <= 0) {
        x.size = 0;
        return;
    }
    for (int i = 0; i < size - 1; ++i)
        x.w[i] = bit != 0 ? x.w[i + at] >> bit | x.w[i + at + 1] << (64 - bit) : x.w[i + at];
    x.w[size - 1] = x.w[x.size - 1] >> bit;
    x.size = size;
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

// floor((hi 2^64 + lo) / d) for hi < d, and the remainder.
inline uint64_t divide_wide(uint64_t hi, uint64_t lo, uint64_t d, uint64_t &rest) noexcept
{
    // Two digits of 32 bits, each estimated from d's top half and
    // corrected (Knuth's algorithm D on d normalized): no 128-bit division,
    // which would be a call into the compiler's runtime.
    const int s = leading_zeros(d);
    d <<= s;
    const uint64_t top = s != 0 ? hi << s | lo >> (64 - s) : hi, low = lo << s;
    const uint64_t dh = d >> 32, dl = d & 0xffffffff, b = uint64_t(1) << 32;
    uint64_t digits[2], part = top;
    for (int i = 0; i < 2; ++i) {
        const uint64_t next = i == 0 ? low >> 32 : low & 0xffffffff;
        uint64_t q = part / dh, r = part - q * dh;
        while (q >= b || q * dl > (r << 32 | next)) {
            --q;
            r += dh;
            if (r >= b)
                break;
        }
        digits[i] = q;
        part = (part << 32 | next) - q * d;
    }
    rest = part >> s;
    return digits[0] << 32 | digits[1];
}

// q = floor(x 2^shift / y), y != 0, shift >= 0: Knuth's algorithm D on
// 64-bit digits, x 2^shift below 2^(64 (W - 1)).
template <int W> void divide(const Natural<W> &x, int shift, const Natural<W> &y, Natural<W> &q) noexcept
{
    const int n = y.size, s = leading_zeros(y.w[n - 1]);
    Natural<W> u, v;
    copy(v, y);
    shift_left(v, s);
    copy(u, x);
    shift_left(u, shift + s);
    const int m = u.size - n;
    q.size = 0;
    if (m < 0)
        return;
    u.w[u.size] = 0;
    const uint64_t top = v.w[n - 1], second = n > 1 ? v.w[n - 2] : 0;
    for (int j = m; j >= 0; --j) {
        // The digit from the remainder's top words, at most 2 too large.
        const uint64_t u2 = u.w[j + n], u1 = u.w[j + n - 1], u0 = n > 1 ? u.w[j + n - 2] : 0;
        uint64_t digit, rest;
        bool big = false;
        if (u2 >= top) {
            digit = ~uint64_t(0);
            rest = u1 + top;
            big = rest < u1;
        } else {
            digit = divide_wide(u2, u1, top, rest);
        }
        while (!big) {
            const U128 p = product(digit, second);
            if (p.hi < rest || (p.hi == rest && p.lo <= u0))
                break;
            --digit;
            rest += top;
            big = rest < top;
        }
        uint64_t carry = 0, borrow = 0;
        for (int i = 0; i < n; ++i) {
            const U128 p = product(digit, v.w[i]);
            const uint64_t lo = p.lo + carry;
            carry = p.hi + (lo < carry);
            const uint64_t ui = u.w[i + j], d = ui - lo;
            const uint64_t b = ui < lo;
            u.w[i + j] = d - borrow;
            borrow = b | (d < borrow);
        }
        const uint64_t last = u.w[j + n];
        u.w[j + n] = last - carry - borrow;
        if (last < carry || last - carry < borrow) { // one too large: add v back
            --digit;
            carry = 0;
            for (int i = 0; i < n; ++i) {
                const uint64_t ui = u.w[i + j], t = ui + v.w[i];
                const uint64_t c = t < ui;
                u.w[i + j] = t + carry;
                carry = c | (u.w[i + j] < t);
            }
            u.w[j + n] += carry;
        }
        q.w[j] = digit;
    }
    q.size = m + 1;
    trim(q);
}

// The bits of some double within a few units of N / D, in [0, DBL_MAX];
// N, D != 0.
template <int W> uint64_t quotient_estimate(const Natural<W> &n, const Natural<W> &d) noexcept
{
    const int tn = top_bit(n), td = top_bit(d), e = tn - td;
    if (e > 1025)
        return 0x7fefffffffffffff;
    if (e < -1140)
        return 0;
    // N / D ~ q 2^(e - 63) with 2^62 <= q < 2^64: floor(2^63 x / y).
    const uint64_t x = leading(n, tn), y = leading(d, td);
    uint64_t rest;
    const uint64_t q = divide_wide(x >> 1, x << 63, y, rest);
    const int top = q >> 63 ? 63 : 62;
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

// The exponent of x's last place; zeros have none that matters.
inline int exponent(double x) noexcept
{
    const Unpacked u = unpack(bits_of(x));
    return u.m == 0 ? 1024 : u.e;
}

} // namespace vqr

#endif
