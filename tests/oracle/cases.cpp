#include "cases.h"

#include "../bits.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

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
    g.P.resize(n);
    for (double &p : g.P)
        p = draw_probability(random);
    return g;
}

} // namespace oracle
