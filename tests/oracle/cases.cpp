// SPDX-License-Identifier: MIT
#include "cases.h"

#include "../bits.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace oracle {

std::uint64_t Random::next()
{
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

double Random::unit()
{
    for (;;) {
        const std::uint64_t k = next() >> 11;
        if (k != 0)
            return std::ldexp(static_cast<double>(k), -53);
    }
}

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// NaNs of both signs, quiet and signalling, with payloads.
double nan_value(Random &random)
{
    const std::uint64_t payload = random.next() & 0x0007ffffffffffff;
    const std::uint64_t sign = random.next() & 0x8000000000000000;
    const std::uint64_t quiet = random.below(2) ? 0x0008000000000000 : 0;
    return from_bits(sign | 0x7ff0000000000000 | quiet | (payload ? payload : 1));
}

double special(Random &random)
{
    switch (random.below(8)) {
    case 0:
        return 0.0;
    case 1:
        return -0.0;
    case 2:
        return 1.0;
    case 3:
        return -1.0;
    case 4:
        return inf;
    case 5:
        return -inf;
    default:
        return nan_value(random);
    }
}

double signed_(Random &random, double x)
{
    return random.below(2) ? -x : x;
}

// Any finite magnitude, its exponent uniform over the whole range.
double any_exponent(Random &random)
{
    const std::uint64_t exponent = random.below(2047); // 0 gives a subnormal
    return from_bits(exponent << 52 | (random.next() & 0x000fffffffffffff));
}

double subnormal(Random &random)
{
    const std::uint64_t m = random.next() & 0x000fffffffffffff;
    return from_bits(m ? m : 1);
}

// x moved by a few units in the last place, either way.
double ulps_from(Random &random, double x)
{
    const int steps = 1 + static_cast<int>(random.below(8));
    const double toward = random.below(2) ? inf : -inf;
    for (int i = 0; i < steps; ++i)
        x = std::nextafter(x, toward);
    return x;
}

} // namespace

double draw_probability(Random &random)
{
    switch (random.below(10)) {
    case 0:
    case 1:
    case 2:
        return random.unit();
    case 3:
        return ulps_from(random, 0.0); // a few subnormal steps from 0
    case 4:
        return ulps_from(random, 1.0);
    case 5:
        return subnormal(random);
    case 6:
        return random.below(2) ? -4 * random.unit() : 1 + 4 * random.unit();
    case 7:
        return signed_(random, any_exponent(random)); // far outside, or tiny
    case 8:
        return special(random);
    default:
        return from_bits(random.next());
    }
}

double draw_bound(Random &random)
{
    switch (random.below(7)) {
    case 0:
    case 1:
        return signed_(random, any_exponent(random));
    case 2:
        return signed_(random, ulps_from(random, DBL_MAX));
    case 3:
        return signed_(random, subnormal(random));
    case 4:
        return std::ldexp(static_cast<double>(random.below(201)) - 100,
                          static_cast<int>(random.below(8)) - 4);
    case 5:
        return special(random);
    default:
        return from_bits(random.next());
    }
}

Group draw_group(Random &random)
{
    Group g;
    g.a = draw_bound(random);
    switch (random.below(8)) {
    case 0:
        g.b = g.a;
        break;
    case 1:
        g.b = -g.a;
        break;
    case 2:
        g.b = ulps_from(random, g.a);
        break;
    case 3:
        g.b = std::ldexp(-g.a, static_cast<int>(random.below(5)) - 2);
        break; // opposite, similar size
    default:
        g.b = draw_bound(random);
    }
    if (random.below(2)) {
        const double t = g.a;
        g.a = g.b;
        g.b = t;
    }
    // Mostly short runs, sometimes long ones, for the array entry points.
    const std::uint64_t tier = random.below(64);
    const std::size_t n = 1 + (tier == 0  ? random.below(5000)
                               : tier < 8 ? random.below(300)
                                          : random.below(16));
    g.first.resize(n);
    for (double &p : g.first)
        p = draw_probability(random);
    return g;
}

namespace {

// A double with a significand of random bits and the given exponent,
// normal or not as it falls.
double with_exponent(Random &random, int e)
{
    return signed_(random, std::ldexp(1 + std::ldexp(static_cast<double>(random.next() >> 12), -52), e));
}

// The binary exponent of a finite v, and one below the subnormals for 0.
int exponent(double v)
{
    return v == 0 ? -1075 : std::ilogb(v);
}

// A double of at most 27 significant bits: the product of two has at most
// 54, so rounding it to 53 is exact or a tie.
double short_significand(Random &random, int e)
{
    return signed_(random, std::ldexp(static_cast<double>((random.next() >> 37) | 1), e - 26));
}

// The exact product of x and y split into hi + lo, both doubles: the
// triples built on it land on cancellations and ties.
void split_product(double x, double y, double &hi, double &lo)
{
    hi = x * y;
    const double c = 0x1p27 + 1; // Dekker's split, exact away from overflow
    auto split = [c](double v, double &h, double &l) {
        const double t = c * v;
        h = t - (t - v);
        l = v - h;
    };
    double xh, xl, yh, yl;
    split(x, xh, xl);
    split(y, yh, yl);
    lo = ((xh * yh - hi) + xh * yl + xl * yh) + xl * yl;
}

} // namespace

Triple draw_triple(Random &random)
{
    Triple t{any_exponent(random), any_exponent(random), any_exponent(random)};
    double hi, lo;
    switch (random.below(14)) {
    case 0: // operands of moderate size: product and addend overlap
        t = {with_exponent(random, static_cast<int>(random.below(80)) - 40),
             with_exponent(random, static_cast<int>(random.below(80)) - 40),
             with_exponent(random, static_cast<int>(random.below(160)) - 80)};
        break;
    case 1: // massive cancellation: z cancels the product's leading bits
        t.x = with_exponent(random, static_cast<int>(random.below(400)) - 200);
        t.y = with_exponent(random, static_cast<int>(random.below(400)) - 200);
        split_product(t.x, t.y, hi, lo);
        t.z = random.below(2) ? -hi : ulps_from(random, -hi);
        break;
    case 2: // ties: the exact sum halfway between doubles, or a hair off
        t.x = with_exponent(random, static_cast<int>(random.below(200)) - 100);
        t.y = std::ldexp(random.below(2) ? 1.0 : -1.0, static_cast<int>(random.below(40)) - 20);
        t.z = std::ldexp(static_cast<double>(1 + 2 * random.below(4)),
                         exponent(t.x * t.y) - 53 - static_cast<int>(random.below(3)));
        t.z = signed_(random, random.below(4) ? t.z : ulps_from(random, t.z));
        break;
    case 3: // a product of few bits whose low half is a tie
        t.x = signed_(random, 1 + std::ldexp(1.0, -static_cast<int>(random.below(53))));
        t.y = signed_(random, std::ldexp(1 + std::ldexp(1.0, -static_cast<int>(random.below(53))),
                                         static_cast<int>(random.below(200)) - 100));
        split_product(t.x, t.y, hi, lo);
        t.z = signed_(random, std::ldexp(1.0, exponent(hi) + static_cast<int>(random.below(8)) - 4));
        break;
    case 12: // short products: ties at any size, with an addend below
             // their last bit or none
    case 13: // and in the subnormal range, where the grid is 2^-1074
        t.x = short_significand(random, static_cast<int>(random.below(1000)) - 500);
        t.y =
            short_significand(random, (random.below(2) ? -1021 : static_cast<int>(random.below(1000)) - 500) -
                                          exponent(t.x) - static_cast<int>(random.below(60)));
        t.z = random.below(4) == 0 ? signed_(random, subnormal(random))
                                   : short_significand(random, exponent(t.x) + exponent(t.y) -
                                                                   static_cast<int>(random.below(40)));
        break;
    case 4: // a product that underflows, with a zero or tiny addend
        t.x = with_exponent(random, -static_cast<int>(random.below(600)) - 300);
        t.y = with_exponent(random,
                            -static_cast<int>(random.below(600)) - 300 + static_cast<int>(random.below(600)));
        t.z = random.below(2) ? signed_(random, 0.0) : signed_(random, subnormal(random));
        break;
    case 5: // results in and near the subnormal range
        t.x = with_exponent(random, -static_cast<int>(random.below(60)) - 500);
        t.y = with_exponent(random, -static_cast<int>(random.below(60)) - 500);
        t.z = random.below(2) ? signed_(random, subnormal(random))
                              : with_exponent(random, -1022 - static_cast<int>(random.below(4)));
        break;
    case 6: // subnormal operands scaled up
        t.x = signed_(random, subnormal(random));
        t.y = with_exponent(random, static_cast<int>(random.below(1100)));
        t.z = with_exponent(random, exponent(t.x) + exponent(t.y) + static_cast<int>(random.below(120)) - 60);
        break;
    case 7: // near overflow: the product overflows and z may bring it back
        t.x = with_exponent(random, 500 + static_cast<int>(random.below(30)));
        t.y = with_exponent(random, 1024 - exponent(t.x) - static_cast<int>(random.below(3)));
        t.z = random.below(2) ? signed_(random, ulps_from(random, DBL_MAX))
                              : with_exponent(random, 1020 + static_cast<int>(random.below(4)));
        break;
    case 8: // infinities, NaNs, zeros and ones among the operands
        t.x = random.below(2) ? special(random) : t.x;
        t.y = random.below(2) ? special(random) : signed_(random, t.y);
        t.z = random.below(2) ? special(random) : signed_(random, t.z);
        break;
    case 9: // any operands
        t = {signed_(random, t.x), signed_(random, t.y), signed_(random, t.z)};
        break;
    default: // any bits
        t = {from_bits(random.next()), from_bits(random.next()), from_bits(random.next())};
    }
    return t;
}

namespace {

// Short significands, so that products and sums of them stay exact.
double dyadic(Random &random, int bits, int e)
{
    const double m = static_cast<double>((random.next() >> (64 - bits)) | 1);
    return std::ldexp(m, e - bits);
}

// x between a and b, near them, beyond them, or special.
double draw_variate(Random &random, double a, double b)
{
    const double u = random.unit();
    switch (random.below(12)) {
    case 0:
    case 1:
    case 2:
        return (1 - u) * a + u * b; // inside, without forming b - a
    case 3:
        return ulps_from(random, a);
    case 4:
        return ulps_from(random, b);
    case 5:
        return random.below(2) ? a : b;
    case 6:
        return (1 + u) * b - u * a; // beyond b (or a, reversed)
    case 7:
        return special(random);
    case 8:
        return signed_(random, subnormal(random));
    case 9:
        return signed_(random, any_exponent(random));
    case 10:
        return ulps_from(random, (1 - u) * a + u * b);
    default:
        return from_bits(random.next());
    }
}

} // namespace

Group draw_cdf_group(Random &random)
{
    Group g;
    const std::uint64_t tier = random.below(64);
    const std::size_t n = 1 + (tier == 0  ? random.below(3000)
                               : tier < 8 ? random.below(200)
                                          : random.below(16));
    g.first.resize(n);
    switch (random.below(8)) {
    case 0: { // exact quotients, and a few ulps from them: short bounds, short
              // fractions of the width
        const int e = static_cast<int>(random.below(200)) - 100;
        g.a = signed_(random, dyadic(random, 20, e));
        g.b = g.a + signed_(random, dyadic(random, 20, e + static_cast<int>(random.below(8))));
        for (double &x : g.first) {
            x = g.a + dyadic(random, 12, 0) * (g.b - g.a);
            x = random.below(4) ? x : ulps_from(random, x);
        }
        break;
    }
    case 1: { // a hair from a double: a tiny beside b, x a short fraction of b
        g.a = signed_(random, random.below(2) ? subnormal(random)
                                              : std::ldexp(1.0, -60 - static_cast<int>(random.below(960))));
        g.b = signed_(random, dyadic(random, 20, static_cast<int>(random.below(400)) - 200));
        for (double &x : g.first)
            x = random.below(8) ? dyadic(random, 20, 0) * g.b : draw_variate(random, g.a, g.b);
        break;
    }
    case 2: { // subnormal results, ties among them
        g.a = random.below(2) ? 0.0 : signed_(random, subnormal(random));
        g.b = signed_(random, std::ldexp(random.below(2) ? 1.0 : dyadic(random, 3, 1),
                                         static_cast<int>(random.below(1100))));
        for (double &x : g.first)
            x = random.below(8)
                    ? (g.b < 0 ? -1.0 : 1.0) * std::ldexp(static_cast<double>(random.below(64)), -1074)
                    : draw_variate(random, g.a, g.b);
        break;
    }
    case 3: // wide: near -DBL_MAX and DBL_MAX, where b - a overflows
        g.a = -ulps_from(random, DBL_MAX) * (random.below(4) ? 1 : random.unit());
        g.b = ulps_from(random, DBL_MAX) * (random.below(4) ? 1 : random.unit());
        if (random.below(2))
            std::swap(g.a, g.b);
        for (double &x : g.first)
            x = draw_variate(random, g.a, g.b);
        break;
    default: { // the quantiles' bounds: all sizes, equal, reversed, specials
        const Group q = draw_group(random);
        g.a = q.a;
        g.b = q.b;
        for (double &x : g.first)
            x = draw_variate(random, g.a, g.b);
    }
    }
    return g;
}

} // namespace oracle

namespace oracle {

namespace {

// A log-probability for bounds a and b: logs of ordinary and extreme
// probabilities, the ends (0, -0, -inf) and +inf, tiny ones (the upper
// tail next to 0), beyond 0 (extrapolation, overflow), and the hard cases
// of the exact result: a quantile next to zero where a and b have opposite
// signs (a + (b - a) e^lp cancels), next to b where b is small beside
// b - a (lp near b / (a - b)), and near a rounding boundary next to a.
double draw_log_probability(Random &random, double a, double b)
{
    switch (random.below(12)) {
    case 0:
    case 1:
        return std::log(random.unit());
    case 2:
        return -std::ldexp(random.unit(), static_cast<int>(random.below(1100)) - 1074);
    case 3:
        return -std::ldexp(1 + random.unit(), static_cast<int>(random.below(13))); // to -8192
    case 4:
        return random.below(2) ? random.unit() * 720
                               : std::ldexp(random.unit(), -static_cast<int>(random.below(60)));
    case 5:
        switch (random.below(5)) {
        case 0:
            return 0.0;
        case 1:
            return -0.0;
        case 2:
            return -inf;
        case 3:
            return inf;
        default:
            return nan_value(random);
        }
    case 6:
    case 7: {
        const double l = std::log(a / (a - b));
        return l == l ? ulps_from(random, l) : std::log(random.unit());
    }
    case 8: {
        const double l = b / (a - b);
        return l == l ? ulps_from(random, l) : std::log(random.unit());
    }
    case 9:
        return std::log1p(-random.unit()) * (random.below(2) ? 1 : 0x1p-40);
    case 10:
        return signed_(random, any_exponent(random));
    default:
        return from_bits(random.next());
    }
}

} // namespace

Group draw_log_quantile_group(Random &random)
{
    Group g = random.below(2) ? draw_group(random) : draw_cdf_group(random);
    for (double &l : g.first)
        l = draw_log_probability(random, g.a, g.b);
    return g;
}

} // namespace oracle
