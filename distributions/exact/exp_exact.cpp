// SPDX-License-Identifier: MIT
// x = a + (b - a) e^l, exactly rounded, in integers. With l = +-M 2^e and
// y = l / 2^s, |y| <= 2^-12, e^y is summed in fixed point of G fraction
// bits (each term y^j / j! from the one before by a product with M, a
// shift and a division by j, each truncated), then squared s times, each
// square cut back to G + 1 bits: e^l = S 2^X within err 2^X, err an
// integer bound. a and b are integers A and B in units of 2^u, the smaller
// operand's last place, D = |B - A|, so that
//
//   x = 2^(u + X) (A 2^-X +- D S)  within  2^(u + X) D err
//
// and where both ends of that bracket round alike, and neither lies on a
// rounding boundary, that is the result. e^l is irrational for l != 0, so
// x is neither a double nor a midpoint (nor 0), and the bracket, G
// doubling, comes to lie clear of every boundary; the loop stops at F =
// 4096 bits, where x would have to lie within about 2^-4000 of a boundary
// relative to D e^l, and the rounding of the value found is returned.
// Beyond l = 1500, e^l > 2^2164 and x overflows whatever a and b are
// (|b - a| >= 2^-1074); below l = -1560, |(b - a) e^l| < 2^-1175, below a
// quarter of a's last place and of the least subnormal, and x rounds as a
// value just beyond a towards b does.
#include "exact/exp_exact.h"

#include <stdint.h>

#include "core/binary64.h"
#include "environment/environment.h"
#include "exact/final_rounding.h"
#include "exact/natural.h"

namespace vqr {

namespace {

constexpr int most_bits = 4096;
// A 2^-X below 2^(2151 + 2252 + G), S^2 and D S 2^X below 2^(2 G + 2180),
// G at most 4096 + 2 * 23 + 40; err, below 3^23 (3 * 400 + 4) 2, fits 64 bits.
constexpr int capacity = 150;

using Big = Natural<capacity>;

// e^y 2^G within the returned number of units, y = -+M 2^-k, |y| <= 2^-12.
// Each term carries at most 2.02 units of error (2 of its truncations and
// 2^-12 of the last one's); where they come to zero, what is left of the
// series is below 3.1 units.
uint64_t exp_series(uint64_t M, int k, bool negative, int G, Big &S) noexcept
{
    Big term, below;
    set(term, 1);
    shift_left(term, G);
    copy(S, term);
    set(below, 0);
    uint64_t j = 1;
    for (;; ++j) {
        multiply(term, M);
        shift_right(term, k);
        divide(term, static_cast<uint32_t>(j));
        if (is_zero(term))
            break;
        add(negative && j % 2 != 0 ? below : S, term);
    }
    subtract(S, below);
    return 3 * j + 4;
}

// The rounding of m 2^x > 0, negative where asked, in the mode; with where
// the discarded part lay, whether it is below 2^-1022, and whether it
// overflows.
struct Ending {
    uint64_t bits;
    Rest rest;
    bool tiny, overflow;
};

Ending round_scaled(const Big &m, int x, Mode mode, bool negative) noexcept
{
    const int top = top_bit(m) + x;
    if (top >= 1024)
        return {bits_of(overflowed(mode, negative)), Rest::above_half, false, true};
    const int lsb = top - 52 < -1074 ? -1074 : top - 52, shift = lsb - x;
    uint64_t f;
    Rest rest = Rest::none;
    if (shift <= 0) {
        f = m.w[0] << -shift;
    } else {
        f = bits_from(m, shift) & ((uint64_t(1) << 53) - 1);
        const bool half = bits_from(m, shift - 1) & 1, sticky = any_below(m, shift - 1);
        rest = half ? (sticky ? Rest::above_half : Rest::half) : (sticky ? Rest::below_half : Rest::none);
    }
    uint64_t bits = f >= implicit_bit ? static_cast<uint64_t>(lsb + 1075) << 52 | (f - implicit_bit) : f;
    if (rounds_away(mode, negative, rest, f & 1))
        ++bits;
    return {negative ? bits | sign_bit : bits, rest, top < -1022, bits == 0x7ff0000000000000};
}

bool on_boundary(Rest rest) noexcept
{
    return rest == Rest::none || rest == Rest::half;
}

Rounded result(const Ending &e) noexcept
{
    return {double_of(e.bits), e.overflow ? FE_OVERFLOW | FE_INEXACT : inexact_flags(e.tiny)};
}

// |x| for signed terms t and p, t first; false where x == 0.
bool signed_sum(const Big &t, bool t_negative, const Big &p, bool p_negative, Big &x, bool &negative) noexcept
{
    if (t_negative == p_negative) {
        copy(x, t);
        add(x, p);
        negative = t_negative;
        return true;
    }
    const int c = compare(t, p);
    copy(x, c >= 0 ? t : p);
    subtract(x, c >= 0 ? p : t);
    negative = c >= 0 ? t_negative : p_negative;
    return c != 0;
}

} // namespace

Rounded linear_exp_exact(double l, double a, double b, Mode mode) noexcept
{
    const bool d_negative = b < a, l_negative = l < 0;
    const Unpacked ul = unpack(bits_of(l)), ua = unpack(bits_of(a));
    const int u = exponent(a) < exponent(b) ? exponent(a) : exponent(b);
    if (!l_negative && l > 1500)
        return {overflowed(mode, d_negative), FE_OVERFLOW | FE_INEXACT};
    Big A, D;
    place(A, ua.m, ua.m == 0 ? 0 : ua.e - u);
    const bool a_negative = (bits_of(a) >> 63) != 0;
    if (l_negative && l < -1560) {
        // Just beyond a towards b: a's bits and one more far below them.
        Big x;
        copy(x, A);
        int scale = u - 64;
        if (is_zero(A)) {
            set(x, 1);
            scale = -1100;
        } else {
            shift_left(x, 64);
            if (a_negative == d_negative)
                add_small(x, 1);
            else
                subtract_small(x, 1);
        }
        return result(round_scaled(x, scale, mode, is_zero(A) ? d_negative : a_negative));
    }
    wide_difference(b, a, u, D);

    // y = l 2^-s within 2^-12 (few terms, each with a division by j per
    // word, and more squarings, which cost less): l's leading bit at t.
    const int t = ul.e + 63 - leading_zeros(ul.m);
    const int s = t + 13 > 0 ? t + 13 : 0;
    Big S, wide, x, low, high;
    bool negative = false;
    int X = 0;
    for (int F = 128;; F *= 2) {
        const int G = F + 2 * s + 40;
        uint64_t err = exp_series(ul.m, s - ul.e, l_negative, G, S);
        X = -G;
        if (top_bit(S) < G) {
            shift_left(S, 1);
            --X;
            err *= 2;
        }
        for (int i = 0; i < s; ++i) {
            // (S + e)^2 cut to G + 1 bits: within 2^1.5 e + e^2 2^-G + 1
            // of itself, e below 2^(G - 8).
            multiply(S, S, wide);
            const int r = top_bit(wide) - G;
            shift_right(wide, r);
            copy(S, wide);
            X = 2 * X + r;
            err = 3 * err + 1;
        }
        // x 2^-(u + X) = A 2^-X + D S, within D err.
        Big p, e, tA;
        copy(e, D);
        multiply(D, S, p);
        multiply(e, err);
        copy(tA, A);
        if (X > 0) {
            shift_left(p, X);
            shift_left(e, X);
            X = 0;
        } else {
            shift_left(tA, -X);
        }
        const bool nonzero = signed_sum(tA, a_negative, p, d_negative, x, negative);
        if (F >= most_bits) {
            if (!nonzero)
                set(x, 1);
            break;
        }
        if (compare(x, e) <= 0)
            continue;
        copy(low, x);
        subtract(low, e);
        copy(high, x);
        add(high, e);
        const Ending below = round_scaled(low, u + X, mode, negative),
                     above = round_scaled(high, u + X, mode, negative);
        if (below.bits == above.bits && below.tiny == above.tiny && !on_boundary(below.rest) &&
            !on_boundary(above.rest))
            return result(below);
    }
    return result(round_scaled(x, u + X, mode, negative));
}

} // namespace vqr
