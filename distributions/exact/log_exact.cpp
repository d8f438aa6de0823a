// SPDX-License-Identifier: MIT
// N = |u - v| and D = |s - t| as integers in units of the smallest
// operand's last place (below 2^2100), and k with N / (D 2^k) in about
// [sqrt(1/2), sqrt(2)] (from the leading bits). With N' / D' that
// quotient, s = (N' - D') / (N' + D'), |s| <= 0.1716 + 2^-30, and
//
//   log(N / D) = k log(2) + 2 atanh(s),  atanh(s) = s sum_j s^2j / (2j + 1),
//
// log(2) = 2 atanh(1/3). The sums run in fixed point of F fraction bits,
// each step truncated, s = Q 2^-g with Q of F + 2 bits; |k log(2)| >= 0.69
// > 2 |atanh(s)| where k != 0, so F bits there are F - 2 of the result,
// and where k == 0 s carries its own exponent. The value comes with a bound
// on its error; where the values at either end of that bracket round
// apart, or either lies on a rounding boundary, F doubles. The log of a
// rational other than 1 is transcendental, never a double nor a midpoint,
// so the loop ends; its storage stops it at F = 4096 bits, where the value
// would have to lie within 2^-4080 of a boundary, and then the rounding of
// the value found is returned.
#include "exact/log_exact.h"

#include <stdint.h>

#include "core/binary64.h"
#include "core/wide_multiply.h"
#include "environment/environment.h"
#include "exact/final_rounding.h"
#include "exact/natural.h"

namespace vqr {

namespace {

constexpr int most_words = 64;               // F / 64 at the last try
constexpr int capacity = 2 * most_words + 4; // a product of two fixed-point values

using Big = Natural<capacity>;

// sum_j sigma^j / (2j + 1) in fixed point of 64 * words fraction bits, for
// sigma < 1/8 there; returns a bound on its error, in units of the last
// place. Each power is truncated, and carries at most 2.3 units of error
// (0.12 of the last one's, and sigma's error of a unit); each term one
// more; where the powers run out, what is left of the sum is below a unit.
int series(const Big &sigma, int words, Big &sum) noexcept
{
    Big power, term, wide;
    set(power, 1);
    shift_left(power, 64 * words);
    sum = power;
    int j = 1;
    for (;; ++j) {
        multiply(power, sigma, wide);
        shift_right(wide, 64 * words);
        power = wide;
        if (is_zero(power))
            break;
        term = power;
        divide(term, static_cast<uint32_t>(2 * j + 1));
        add(sum, term);
    }
    return 4 * j + 4;
}

// The rounding of a * 2^x > 0, negative where asked, in the mode; with
// where the discarded part lay, and whether it is below 2^-1022.
struct Ending {
    uint64_t bits;
    Rest rest;
    bool tiny;
};

Ending round_scaled(const Big &a, int x, Mode mode, bool negative) noexcept
{
    const int top = top_bit(a) + x;
    const int lsb = top - 52 < -1074 ? -1074 : top - 52, shift = lsb - x; // shift > 0
    const uint64_t m = bits_from(a, shift) & ((uint64_t(1) << 53) - 1);
    const bool half = bits_from(a, shift - 1) & 1, sticky = any_below(a, shift - 1);
    const Rest rest =
        half ? (sticky ? Rest::above_half : Rest::half) : (sticky ? Rest::below_half : Rest::none);
    uint64_t bits = m >= implicit_bit ? static_cast<uint64_t>(lsb + 1075) << 52 | (m - implicit_bit) : m;
    if (rounds_away(mode, negative, rest, m & 1))
        ++bits;
    return {negative ? bits | sign_bit : bits, rest, top < -1022};
}

bool on_boundary(Rest rest) noexcept
{
    return rest == Rest::none || rest == Rest::half;
}

} // namespace

Rounded log_exact(double u, double v, double s, double t, Mode mode, bool negated) noexcept
{
    const int eu = exponent(u), ev = exponent(v), es = exponent(s), et = exponent(t);
    const int e1 = eu < ev ? eu : ev, e2 = es < et ? es : et, unit = e1 < e2 ? e1 : e2;
    Big n, d;
    wide_difference(u, v, unit, n);
    wide_difference(s, t, unit, d);

    // k from the leading 32 bits of each: a / b against sqrt(2) by squares.
    const int tn = top_bit(n), td = top_bit(d);
    const uint64_t a = tn >= 31 ? bits_from(n, tn - 31) : n.w[0] << (31 - tn);
    const uint64_t b = td >= 31 ? bits_from(d, td - 31) : d.w[0] << (31 - td);
    int k = tn - td;
    if ((a * a) >> 1 > b * b)
        ++k;
    else if ((b * b) >> 1 > a * a)
        --k;
    if (k > 0)
        shift_left(d, k);
    else
        shift_left(n, -k);
    const bool s_negative = compare(n, d) < 0;
    Big m = s_negative ? d : n, sum = n;
    subtract(m, s_negative ? n : d);
    add(sum, d);
    if (k == 0 && is_zero(m))
        return {negated ? -0.0 : 0.0, 0};

    const bool log_negative = k != 0 ? k < 0 : s_negative;
    const bool negative = log_negative != negated;
    Big value;
    int x = 0, error = 0;
    for (int words = 2; words <= most_words; words *= 2) {
        const int F = 64 * words;
        // 2 s sum_j s^2j / (2j + 1) = A0 2^(1 - g - F) to F + 2 bits.
        Big l0;
        int g = 0, l0_error = 0;
        set(l0, 0);
        if (!is_zero(m)) {
            Big rest = m, q;
            g = top_bit(sum) - top_bit(m) - 1;
            g = g > 0 ? g : 0;
            shift_left(rest, g);
            set(q, 0);
            while (is_zero(q) || top_bit(q) < F + 1) {
                shift_left(rest, 1);
                shift_left(q, 1);
                ++g;
                if (compare(rest, sum) >= 0) {
                    subtract(rest, sum);
                    add_small(q, 1);
                }
            }
            Big sigma, phi;
            multiply(q, q, sigma);
            shift_right(sigma, 2 * g - F);
            const int phi_error = series(sigma, words, phi);
            multiply(q, phi, l0);
            // Q and the sum within 2^-(F + 1) and phi_error 2^-F of
            // themselves, relative, Q phi below 1.03 2^(2F + 2): within
            // 2 phi_error + 4 units of 2^(3 - g) once truncated.
            shift_right(l0, F + 2);
            l0_error = 2 * phi_error + 4;
        }
        if (k == 0) {
            value = l0;
            x = 3 - g;
            error = l0_error;
        } else {
            // log(2) = (2/3) sum_j 9^-j / (2j + 1), 1/9 within a unit.
            Big ninth, ln2;
            set(ninth, 1);
            shift_left(ninth, F);
            divide(ninth, 9);
            const int ln2_error = series(ninth, words, ln2) + 2;
            multiply(ln2, 2);
            divide(ln2, 3);
            const uint32_t magnitude = static_cast<uint32_t>(k < 0 ? -k : k);
            multiply(ln2, magnitude);
            // 2 atanh(s) in units of 2^-F, within l0_error + 1 of them
            // (|2 atanh(s)| < 1/2).
            if (!is_zero(l0))
                shift_right(l0, g - 3 - F);
            value = ln2;
            if ((k > 0) != s_negative)
                add(value, l0);
            else
                subtract(value, l0);
            x = -F;
            error = static_cast<int>(magnitude) * ln2_error + l0_error + 1;
        }
        Big low = value, high = value;
        subtract_small(low, static_cast<uint64_t>(error));
        add_small(high, static_cast<uint64_t>(error));
        const Ending below = round_scaled(low, x, mode, negative),
                     above = round_scaled(high, x, mode, negative);
        if (below.bits == above.bits && below.tiny == above.tiny && !on_boundary(below.rest) &&
            !on_boundary(above.rest))
            return {double_of(below.bits), inexact_flags(below.tiny)};
    }
    const Ending e = round_scaled(value, x, mode, negative);
    return {double_of(e.bits), inexact_flags(e.tiny)};
}

} // namespace vqr
