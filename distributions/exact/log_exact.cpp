// SPDX-License-Identifier: MIT
// N = |u - v| and D = |s - t| as integers in units of the smallest
// operand's last place (below 2^2152), and k with N / (D 2^k) in about
// [sqrt(1/2), sqrt(2)] (from the leading bits). With N' / D' that
// quotient, s = (N' - D') / (N' + D'), |s| <= 0.1716 + 2^-30, and
//
//   log(N / D) = k log(2) + 2 atanh(s),  atanh(s) = s sum_j s^2j / (2j + 1).
//
// The sums run in fixed point of F fraction bits, each step truncated,
// s = Q 2^-g with Q of F + 2 bits, the exact floor of a long division;
// log(2) is a constant of 4096 bits. Up to F = 256, N' / D' is first
// taken to within 2^-5.5 of 1 by an exact factor r = (32 + j) / 32 from
// the leading bits, |j| <= 13, and log(r) is a constant of 320 bits: then
// |s| < 2^-6.4 and the sum needs a fifth of the terms. |k log(2)| >= 0.69
// > 2 |atanh(s)| where k != 0, and |log(N / D)| > 2^-7 where j != 0, so
// F bits there are F - 7 of the result, and where k == j == 0 s carries
// its own exponent. The value comes with a bound on its error; where the
// values at either end of that bracket round apart, or either lies on a
// rounding boundary, F doubles. The log of a rational other than 1 is
// transcendental, never a double nor a midpoint, so the loop ends; its
// storage stops it at F = 4096 bits, where the value would have to lie
// within 2^-4080 of a boundary, and then the rounding of the value found
// is returned.
//
// Next to 1 (k == 0, |s| < 2^-40), log(N / D) = 2s + R with 2s = 2m / sum
// exact and R = 2 sum_j>=1 s^(2j+1) / (2j + 1), (2/3)|s|^3 < |R| <
// (2/3)|s|^3 (1 + 2^-79): against a candidate c, 2|s| - c is an exact
// integer over sum, and its size against (2/3)|s|^3 is compared from 64
// leading bits to a relative 2^-54. That decides at once what would need
// up to twice the bits of 1/|s| in fixed point (2s within |s|^2 of a
// double); only where |2|s| - c| lies within a relative 2^-54 of |R|,
// which needs the log within a relative 2^-55 s^2 of c, the loop above
// decides.
#include "exact/log_exact.h"

#include <stdint.h>

#include "core/binary64.h"
#include "core/wide_multiply.h"
#include "environment/environment.h"
#include "exact/final_rounding.h"
#include "exact/natural.h"

namespace vqr {

namespace {

constexpr int most_words = 64; // F / 64 at the last try

using Big = Wide; // holds a product of two fixed-point values

// floor(log(2) 2^4096), least significant word first.
constexpr uint64_t ln2_bits[most_words] = {
    0x175eb4afc8daadd8, 0xf07afff3a892374e, 0x8f6826250dea891e, 0xcecb72f19c38339d, 0x5f6f7cebac9f45ae,
    0x6c472096e76115c0, 0x972cd18bfbbd9d42, 0x0ab111bbbd67c724, 0x473826fda0c238b9, 0x61c1696dd24aaebd,
    0x156e0c292413d5e3, 0x95184460dc4e7487, 0xd7622658901e646a, 0xef2f0ce2d7373958, 0x2ac5b61cc4e9207c,
    0x57339ba2beba7d05, 0x0060e49908391a0c, 0x621363196af50302, 0x05c128d53d0bd2f9, 0x36e02b20cee886b9,
    0x0bbb16faf3d949f2, 0x422183edc9942109, 0x5e9222b88c66d3c5, 0x61affd446b1ca3cf, 0x268a5c1f9538b982,
    0x8d6f5177fbcf0755, 0xa17293d1228a4ef9, 0x44a02554731cdc8e, 0x96d4e6d330af889b, 0x5570b6c68f969834,
    0x7598a1951ae273ee, 0x4d162db3b365853d, 0x5f50b5185064c18b, 0x078f735d1b2db31b, 0xae313cdb6c606cb1,
    0x955d5179b1e17b9d, 0x0c480a5417350d2c, 0x074db6015cfe7aa3, 0x6a9c7f8a5e148e82, 0x25669b333564a337,
    0x4c1a1e0bd1d6095d, 0xcccc4e659393514c, 0xc943e732b479cd33, 0x17460775db8990e5, 0x7d2e23de1400b396,
    0xee569d6dfc1efa15, 0x610d30f88fe551a2, 0x07f4ca11fb5bfb90, 0xda2d97c50f3fd5c6, 0x655fa1872f20e3a2,
    0xf5dfa6bd38303248, 0x72ce87b19d6548ca, 0x256fa0ec7657f74b, 0xb9ea9bc3b136603b, 0x1acbda11317c387e,
    0x3e96ca16224ae8c5, 0x27573b291169b825, 0xed2eae35c1382144, 0x559552fb4afa1b10, 0xe7b876206debac98,
    0x8a0d175b8baafa2b, 0x40f343267298b62d, 0xc9e3b39803f2f6af, 0xb17217f7d1cf79ab};

// floor(|log(1 + j / 32)| 2^320) for j from -9 to 13.
constexpr int table_words = 5, first_j = -9;
constexpr uint64_t log_r_bits[23][table_words] = {
    {0x975b485f23254f6d, 0xcd7a9f0e68668b29, 0x63123557cd015e71, 0x40b263acb4351104,
     0x548ab81ce28f5f38}, // -9
    {0x24d9696ecf10c0e0, 0xd6823fccc60cbecb, 0xc3d243732d50de6a, 0xefadd9db02aa70a8,
     0x49a58844d36e49e0}, // -8
    {0xa493242574313543, 0xa82aaf70c22b6b9e, 0xb2276e3e4f3d32ca, 0x328337cc050c6d83,
     0x3f3238d96766f2fb}, // -7
    {0x2738f46d074f6e9e, 0x9fb035efedad97c3, 0xdc622be3d3d16e7b, 0x57d4ef4b901b99b9,
     0x3527da7915b3c6de}, // -6
    {0x86d3c62bff469608, 0xf979a80ac67b4235, 0x0a8387331559e512, 0x0525d9f9040c5b4b,
     0x2b7e80d6a87b63f7}, // -5
    {0x7947e4fec292d688, 0xefc1fb55300a2c49, 0x76a3fb0f092de28d, 0x671683f8e5bd03c7,
     0x222f1d044fc8f7bc}, // -4
    {0x13fbe26886a2acfd, 0x49cb0ebf283d05e6, 0x35832ff2f17efb9c, 0x1d5ea3eccd250897,
     0x19335e5d594988ae}, // -3
    {0x8346c07152338536, 0x65910bd7614cf784, 0xfc6c58ff1ba31cb9, 0xa3fd9bf503372c12,
     0x108598b59e3a0688}, // -2
    {0x1da4e7402fb38ff5, 0xe684612861d60ed8, 0x706133bc265f030e, 0x0b9e3aea6c444ef0,
     0x0820aec4f3a22238}, // -1
    {0x0000000000000000, 0x0000000000000000, 0x0000000000000000, 0x0000000000000000, 0x0000000000000000}, // 0
    {0x8a38a3ffec979e9d, 0xdf6c758fe3673dcd, 0xaefae14cddf35ad1, 0x3e3f04f1ef229fae, 0x07e0a6c39e0cc013}, // 1
    {0x6172da6bde861006, 0x71851f0a96f69849, 0xd3474d3375b52596, 0xbe64b8b775997898, 0x0f85186008b15330}, // 2
    {0x284ac3feba4a6521, 0x812f38a034b59afd, 0x50c1ef65087fdf23, 0xe499b9ed19b640ce, 0x16f0d28ae56b4b9b}, // 3
    {0x9e05a342cfca2ad7, 0xdd0897c1ff917c95, 0xb94ebc4017f6f957, 0xea87ffe1fe9e155d, 0x1e27076e2af2e5e9}, // 4
    {0xbdef2e4cc81786ff, 0x3603f226de50d341, 0xfbc9070f7e29fbad, 0x0bb8e203edf4d109, 0x252aa5f03fea4698}, // 5
    {0xedbafdfd023311f9, 0xc0acfed6d928291d, 0xd55c7355fdf3e631, 0xe7c4140e424775fc, 0x2bfe60e14f27a790}, // 6
    {0x9ba61844978b7d19, 0x13daa19ed7f0a39d, 0xa0bed3cf71766947, 0x8260ea71712cec4c, 0x32a4b539e8ad68ec}, // 7
    {0xa192a8fd7cdd3baa, 0x70f133f564bfc746, 0xc765ea7411adc1b1, 0x4bb03de5ff734495, 0x391fef8f35344358}, // 8
    {0xe9c83e0f6589e221, 0x165f74d56916ddaa, 0x40584455b22c817b, 0xaa8cd86f29a59412, 0x3f7230dabc7c551a}, // 9
    {0x499727b2dc48152f, 0xc3c8dc3995940f17, 0x067d04a43c19f534, 0x731f55c41b8b823f,
     0x459d72aeae98380e}, // 10
    {0xf5fc616e20cd5936, 0x4cf267553164478e, 0x77ad6fb226f15213, 0xb3246a14206cf37b,
     0x4ba38aeb8474c270}, // 11
    {0xaf120d6ebba85f7d, 0xb5eeb55ca973fc98, 0x72cd24c00b44393c, 0x2decdeccf1cd1057,
     0x51862f08717b09f4}, // 12
    {0x3f984c404ca76681, 0x4df9cbb7645143dc, 0x80b4a6b429a4bb09, 0x36383dc7fe1159f3,
     0x5746f6fd60272942}, // 13
};

// floor(c 2^F) from floor(c 2^(64 words)), words * 64 >= F.
void constant(const uint64_t *bits, int words, int F, Big &x) noexcept
{
    x.size = words;
    for (int i = 0; i < words; ++i)
        x.w[i] = bits[i];
    trim(x);
    shift_right(x, 64 * words - F);
}

// sum_j sigma^j / (2j + 1) in fixed point of 64 * words fraction bits, for
// sigma < 1/8 there; returns a bound on its error, in units of the last
// place. Each power is truncated, and carries at most 2.3 units of error
// (0.12 of the last one's, and sigma's error of a unit); each term one
// more, the terms summed in pairs over one divisor (a division a pair);
// where the powers run out, what is left of the sum is below a unit.
int series(const Big &sigma, int words, Big &sum) noexcept
{
    Big power, next, term, wide;
    set(power, 1);
    shift_left(power, 64 * words);
    copy(sum, power);
    int j = 1;
    for (;; j += 2) {
        multiply(power, sigma, wide);
        shift_right(wide, 64 * words);
        copy(power, wide);
        if (is_zero(power))
            break;
        multiply(power, sigma, next);
        shift_right(next, 64 * words);
        // sigma^j / (2j + 1) + sigma^(j + 1) / (2j + 3).
        const uint32_t odd = static_cast<uint32_t>(2 * j + 1);
        copy(term, power);
        multiply(term, odd + 2);
        copy(wide, next);
        multiply(wide, odd);
        add(term, wide);
        divide(term, odd * (odd + 2));
        add(sum, term);
        if (is_zero(next))
            return 4 * (j + 1) + 4;
        copy(power, next);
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

// x's 64 leading bits and the exponent of the last: x in [m 2^e, (m + 1) 2^e).
struct Leading {
    uint64_t m;
    int e;
};

Leading leading_of(const Big &x) noexcept
{
    const int top = top_bit(x);
    return {leading(x, top), top - 63};
}

Leading times(Leading a, Leading b) noexcept // truncated
{
    const U128 p = product(a.m, b.m);
    if (p.hi >> 63)
        return {p.hi, a.e + b.e + 64};
    return {p.hi << 1 | p.lo >> 63, a.e + b.e + 63};
}

// a against b, both within a relative 2^-60 of their values: 0 where
// they lie within a relative 2^-54 of each other.
int compare_leading(Leading a, Leading b) noexcept
{
    if (a.e > b.e + 1)
        return 1;
    if (b.e > a.e + 1)
        return -1;
    uint64_t x = a.m, y = b.m;
    if (a.e > b.e)
        y >>= 1;
    else if (b.e > a.e)
        x >>= 1;
    if (x >= y)
        return x - y > (y >> 54) ? 1 : 0;
    return y - x > (x >> 54) ? -1 : 0;
}

// The sign of |log(N / D)| - M 2^e next to 1, from m = |N - D| and sum =
// N + D; 0 where the comparison with R is too close to tell.
int sign_near_one(const Big &m, const Big &sum, Leading cube, uint64_t M, int e) noexcept
{
    Big left, right;
    copy(left, m);
    shift_left(left, 1 + (e < 0 ? -e : 0));
    copy(right, sum);
    multiply(right, M);
    if (e > 0)
        shift_left(right, e);
    if (compare(left, right) >= 0)
        return 1;
    // c - 2|s| = T 2^min(e, 0) / sum, T = right - left, against (2/3)|s|^3
    // = cube / 3: the sign of 2 m^3 - 3 T sum^2 2^min(e, 0), both from their
    // leading bits, each within 2^-60 of itself.
    subtract(right, left);
    const Leading s = leading_of(sum);
    Leading t = times(times(leading_of(right), s), s);
    t = times(t, {uint64_t(3) << 62, -62});
    t.e += e < 0 ? e : 0;
    const Leading c = times(cube, {uint64_t(1) << 63, -62});
    return compare_leading(c, t);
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
    if (k == 0 && compare(n, d) == 0)
        return {negated ? -0.0 : 0.0, 0};
    // m = |N' - D'| and sum = N' + D', exact.
    const auto differ = [](const Big &x, const Big &y, Big &m, Big &sum) {
        const bool below = compare(x, y) < 0;
        copy(m, below ? y : x);
        subtract(m, below ? x : y);
        copy(sum, x);
        add(sum, y);
        return below;
    };
    Big m, sum;
    const bool s_negative = differ(n, d, m, sum);

    if (k == 0 && top_bit(sum) - top_bit(m) >= 41) {
        // |s| < 2^-40: |log| rounded from 2|s| and R by exact residuals, in
        // the mode mirrored where the log is negative.
        const bool negative = s_negative != negated;
        const Mode magnitude = !negative || mode == Mode::nearest || mode == Mode::toward_zero ? mode
                               : mode == Mode::upward ? Mode::downward
                                                      : Mode::upward;
        const Leading lm = leading_of(m), cube = times(times(lm, lm), lm);
        bool unsure = false;
        const auto sign = [&](uint64_t M, int e) {
            const int r = sign_near_one(m, sum, cube, M, e);
            unsure |= r == 0;
            return r != 0 ? r : 1;
        };
        Big twice;
        copy(twice, m);
        shift_left(twice, 1);
        const Rounded r = round_by_sign(sign, quotient_estimate(twice, sum), false, magnitude);
        if (!unsure)
            return {double_of(bits_of(r.value) | (negative ? sign_bit : 0)), r.flags};
    }

    // Up to F = 256, N' / D' times r = (32 + j) / 32 ~ D' / N', from the
    // estimate of D' / N' rounded to a multiple of 2^-5.
    const uint64_t inverse = quotient_estimate(d, n);
    const int shift = 1070 - static_cast<int>(inverse >> 52);
    const int j =
        static_cast<int>(((((inverse & (implicit_bit - 1)) | implicit_bit) >> (shift - 1)) + 1) >> 1) - 32;
    Big reduced_n, reduced_d, reduced_m, reduced_sum;
    bool reduced_negative = false;
    if (j != 0) {
        copy(reduced_n, n);
        copy(reduced_d, d);
        multiply(reduced_n, static_cast<uint64_t>(32 + j));
        shift_left(reduced_d, 5);
        reduced_negative = differ(reduced_n, reduced_d, reduced_m, reduced_sum);
    }

    Big value;
    int x = 0, error = 0;
    bool negative = false;
    for (int words = 2; words <= most_words; words *= 2) {
        const int F = 64 * words;
        const bool reduce = j != 0 && F <= 64 * table_words - 64;
        const Big &dm = reduce ? reduced_m : m, &dsum = reduce ? reduced_sum : sum;
        // 2 s sum_j s^2j / (2j + 1) = A0 2^(1 - g - F) to F + 2 bits.
        Big l0;
        int g = 0, l0_error = 0;
        set(l0, 0);
        if (!is_zero(dm)) {
            // Q = floor(m 2^g / sum) of F + 2 bits: of F + 2 or F + 3 bits
            // at g = G + 1.
            Big q;
            const int G = top_bit(dsum) - top_bit(dm) + F + 1;
            divide(dm, G + 1, dsum, q);
            g = G + 1;
            if (top_bit(q) >= F + 2) {
                shift_right(q, 1);
                g = G;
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
        if (k == 0 && !reduce) {
            copy(value, l0);
            x = 3 - g;
            error = l0_error;
            negative = s_negative != negated;
        } else {
            // k log(2) - log(r) + 2 atanh(s) in units of 2^-F, as the
            // difference of its positive and negative terms: log(2) and
            // log(r) truncated, within a unit each, 2 atanh(s) within
            // l0_error + 1 (|2 atanh(s)| < 1/2).
            Big plus, minus, term;
            set(plus, 0);
            set(minus, 0);
            const uint32_t magnitude = static_cast<uint32_t>(k < 0 ? -k : k);
            if (k != 0) {
                constant(ln2_bits, most_words, F, term);
                multiply(term, magnitude);
                add(k > 0 ? plus : minus, term);
            }
            if (reduce) {
                constant(log_r_bits[j - first_j], table_words, F, term);
                add(j > 0 ? minus : plus, term);
            }
            if (!is_zero(l0))
                shift_right(l0, g - 3 - F);
            add((reduce ? reduced_negative : s_negative) ? minus : plus, l0);
            const bool below = compare(plus, minus) < 0;
            copy(value, below ? minus : plus);
            subtract(value, below ? plus : minus);
            x = -F;
            error = static_cast<int>(magnitude) + l0_error + 3;
            negative = below != negated;
        }
        Big low, high;
        copy(low, value);
        copy(high, value);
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
