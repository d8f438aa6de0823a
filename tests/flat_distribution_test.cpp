// SPDX-License-Identifier: MIT
// vqr::flat_distribution (vqr/flat.hpp) against vqr_sample_flat fed the
// words the wrapper documents, and its std::uniform_real_distribution
// interface. Engines it refuses are the flat_hpp_refuses tests.
#include <vqr/flat.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <random>
#include <sstream>
#include <type_traits>
#include <utility>

#include "bits.h"

namespace {

static_assert(std::is_same<vqr::flat_distribution::result_type, double>::value, "result_type");
static_assert(
    std::is_same<vqr::flat_distribution::param_type::distribution_type, vqr::flat_distribution>::value,
    "distribution_type");

// The bounds the draws are compared on: ordered, reversed, the widest, a
// point mass (no word read), an interval that reads a second word often.
const std::pair<double, double> bounds[] = {{-3, 7}, {10, 2},   {0, 1}, {-DBL_MAX, DBL_MAX},
                                            {5, 5},  {-1, 0.75}};

template <class G> std::uint64_t one_call(void *g)
{
    return (*static_cast<G *>(g))();
}

// Two calls a word, the first the low half.
std::uint64_t low_then_high(void *g)
{
    std::mt19937 &e = *static_cast<std::mt19937 *>(g);
    const std::uint64_t low = e();
    return low | static_cast<std::uint64_t>(e()) << 32;
}

// The distribution's draws from one engine against vqr_sample_flat's from
// a copy of it through next: the same bits, and the engines left alike.
template <class G> void expect_draws(G engine, std::uint64_t (*next)(void *))
{
    G copy = engine;
    for (const auto &ab : bounds) {
        vqr::flat_distribution d(ab.first, ab.second);
        for (int i = 0; i < 2000; ++i) {
            const double want = vqr_sample_flat(next, &copy, ab.first, ab.second);
            ASSERT_EQ(bits(d(engine)), bits(want)) << "draw " << i << " on " << ab.first << ", " << ab.second;
        }
        ASSERT_TRUE(engine == copy) << "the words read on " << ab.first << ", " << ab.second;
    }
}

TEST(FlatDistribution, SixtyFourBitEngineOneCallAWord)
{
    expect_draws(std::mt19937_64(20270104), one_call<std::mt19937_64>);
}

TEST(FlatDistribution, ThirtyTwoBitEngineTwoCallsLowHalfFirst)
{
    expect_draws(std::mt19937(20270104), low_then_high);
}

TEST(FlatDistribution, OtherEnginesThroughIndependentBits)
{
    typedef std::independent_bits_engine<std::minstd_rand, 64, std::uint64_t> Words;
    expect_draws(Words(20270104), one_call<Words>);
}

TEST(FlatDistribution, Parameters)
{
    const vqr::flat_distribution unit;
    EXPECT_EQ(unit.a(), 0.0);
    EXPECT_EQ(unit.b(), 1.0);
    EXPECT_EQ(vqr::flat_distribution(3).b(), 1.0);

    // Reversed bounds: kept as given, drawn from [min(), max()).
    vqr::flat_distribution d(10, 2);
    EXPECT_EQ(d.a(), 10.0);
    EXPECT_EQ(d.b(), 2.0);
    EXPECT_EQ((d.min)(), 2.0);
    EXPECT_EQ((d.max)(), 10.0);
    std::mt19937_64 g(1);
    for (int i = 0; i < 1000; ++i) {
        const double x = d(g);
        ASSERT_TRUE(x >= 2 && x < 10) << x;
    }

    // A param_type given to a call is used for it alone.
    const vqr::flat_distribution::param_type p(-3, 7);
    std::mt19937_64 g1(2), g2(2);
    vqr::flat_distribution other(p);
    EXPECT_EQ(bits(d(g1, p)), bits(other(g2)));
    EXPECT_EQ(d.param(), vqr::flat_distribution::param_type(10, 2));
    d.param(p);
    EXPECT_EQ(d.param(), p);
    d.reset();
    EXPECT_EQ(bits(d(g1)), bits(other(g2)));

    EXPECT_TRUE(d == other);
    EXPECT_FALSE(d != other);
    EXPECT_TRUE(d != unit);
    EXPECT_TRUE(p != vqr::flat_distribution::param_type(7, -3));
}

TEST(FlatDistribution, StreamsReadBackTheSameBounds)
{
    const std::pair<double, double> cases[] = {{0.1, 0.7},
                                               {-DBL_MAX, DBL_MAX},
                                               {0x1p-1074, -0.0},
                                               {10, 2},
                                               {0x1.fffffffffffffp-1, 0x1.0000000000001p0}};
    for (const auto &ab : cases) {
        const vqr::flat_distribution d(ab.first, ab.second);
        std::stringstream s;
        s.precision(3);
        s << std::fixed << d;
        EXPECT_EQ(s.precision(), 3);
        EXPECT_EQ(s.flags() & std::ios_base::floatfield, std::ios_base::fixed);
        vqr::flat_distribution back;
        s >> back;
        ASSERT_FALSE(s.fail()) << s.str();
        EXPECT_EQ(bits(back.a()), bits(ab.first)) << s.str();
        EXPECT_EQ(bits(back.b()), bits(ab.second)) << s.str();
    }
    std::istringstream bad("1 x");
    vqr::flat_distribution d(4, 5);
    bad >> d;
    EXPECT_TRUE(bad.fail());
    EXPECT_EQ(d, vqr::flat_distribution(4, 5));
}

} // namespace
