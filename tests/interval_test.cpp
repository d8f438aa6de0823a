// SPDX-License-Identifier: MIT
// The probability of an interval and its log: the cases a reader should
// see, each in every rounding mode with exactly its flags, the array forms
// (in place over either end too) giving the same bits and flags.
#include <vqr/flat.h>

#include <cfenv>
#include <cfloat>
#include <limits>
#include <string>

#include "expect_bits.h"
#include "functions.h"
#include "rounding.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double max = DBL_MAX;
constexpr double tiny = 0x1p-1074;
const double qnan = from_bits(0x7ff800000000abcd);
const double snan = from_bits(0x7ff4000000000001);
constexpr int inexact = FE_INEXACT, underflow = FE_INEXACT | FE_UNDERFLOW;

const auto interval = vqr_cdf_flat_interval;
const auto loginterval = vqr_cdf_flat_loginterval;

struct Case {
    const char *what;
    Interval *f;
    double x0, x1, a, b;
    Expected expected;
    int flags; // in every mode
};

const Case cases[] = {
    {"exact", interval, 0.25, 0.5, 0, 1, same(0.25), 0},
    {"reversed bounds alike", interval, 0.25, 0.5, 1, 0, same(0.25), 0},
    {"a difference that is no double", interval, 0.1, 0.7, 0, 1,
     by_mode(0x1.3333333333333p-1, 0x1.3333333333332p-1, 0x1.3333333333333p-1, 0x1.3333333333332p-1),
     inexact},
    {"reversed, inexact", interval, 0.3, 0.9, 7, -1,
     by_mode(0x1.3333333333334p-4, 0x1.3333333333333p-4, 0x1.3333333333334p-4, 0x1.3333333333333p-4),
     inexact},
    {"clamped at lo", interval, -inf, 1, 0, 3,
     by_mode(0x1.5555555555555p-2, 0x1.5555555555555p-2, 0x1.5555555555556p-2, 0x1.5555555555555p-2),
     inexact},
    {"clamped at hi", interval, 0.5, inf, 0, 1, same(0.5), 0},
    {"x0 == x1", interval, 0.5, 0.5, 0, 1, same(0.0), 0},
    {"x0 > x1", interval, 0.7, 0.2, 0, 1, same(0.0), 0},
    {"both below", interval, -3, -1, 0, 1, same(0.0), 0},
    {"both above", interval, 2, inf, 0, 1, same(0.0), 0},
    {"the whole support", interval, -inf, inf, 3, -1, same(1), 0},
    {"from lo to hi exactly", interval, -1, 3, 3, -1, same(1), 0},
    {"a point mass inside", interval, 0, 1, 1, 1, same(1), 0},
    {"a point mass at x0, excluded", interval, 1, 2, 1, 1, same(0.0), 0},
    {"a point mass of zeros", interval, -1, 0.0, -0.0, 0.0, same(1), 0},
    {"subnormal bounds", interval, tiny, 3 * tiny, 0, 0x1p-1022, same(0x1p-51), 0},
    {"a subnormal result, exact", interval, 0, tiny, 0, 1, same(tiny), 0},
    {"a subnormal result, inexact", interval, 0, tiny, 0, 3, by_mode(0, 0, tiny, 0), underflow},
    {"huge bounds, an overflowing width", interval, 1, max, -max, max,
     by_mode(0.5, 0x1.fffffffffffffp-2, 0.5, 0x1.fffffffffffffp-2), inexact},
    {"huge bounds, exact", interval, -max, 0, max, -max, same(0.5), 0},
    {"a quiet NaN", interval, qnan, 1, 0, 1, same_bits(0x7ff800000000abcd), 0},
    {"a signalling NaN x1", interval, 0, snan, 0, 1, same_bits(0x7ffc000000000001), FE_INVALID},
    {"NaNs in argument order", interval, qnan, snan, 0, 1, same_bits(0x7ff800000000abcd), FE_INVALID},
    {"an infinite bound", interval, 0, 1, 0, inf, same_bits(default_nan_bits()), FE_INVALID},
    {"an infinite bound, x0 >= x1", interval, 1, 0, -inf, 1, same_bits(default_nan_bits()), FE_INVALID},

    {"log: next to 1, lower end clamped", loginterval, -inf, 1 - 0x1p-53, 0, 1,
     by_mode(-0x1p-53, -0x1.0000000000001p-53, -0x1p-53, -0x1p-53), inexact},
    {"log: next to 1, upper end clamped", loginterval, 0x1p-60, 1, 0, 1,
     by_mode(-0x1p-60, -0x1.0000000000001p-60, -0x1p-60, -0x1p-60), inexact},
    {"log: next to 1, both inside", loginterval, 0x1p-60, 1 - 0x1p-53, 0, 1,
     by_mode(-0x1.02p-53, -0x1.0200000000001p-53, -0x1.02p-53, -0x1.02p-53), inexact},
    {"log: a half", loginterval, 0.5, 2, 1, 0,
     by_mode(-0x1.62e42fefa39efp-1, -0x1.62e42fefa39f0p-1, -0x1.62e42fefa39efp-1, -0x1.62e42fefa39efp-1),
     inexact},
    {"log: 1", loginterval, -inf, inf, 0, 1, same(0.0), 0},
    {"log: 0", loginterval, 0.5, 0.5, 0, 1, same(-inf), FE_DIVBYZERO},
    {"log: a point mass outside", loginterval, 1, 2, 1, 1, same(-inf), FE_DIVBYZERO},
    {"log: a point mass inside", loginterval, 0, 1, 1, 1, same(0.0), 0},
    {"log: a signalling NaN", loginterval, snan, 1, 0, 1, same_bits(0x7ffc000000000001), FE_INVALID},
    {"log: an infinite bound", loginterval, 0, 1, inf, 1, same_bits(default_nan_bits()), FE_INVALID},
};

IntervalArray *array_of(Interval *scalar)
{
    for (const auto &f : intervals)
        if (f.scalar == scalar)
            return f.array;
    return nullptr;
}

TEST(FlatInterval, TableInEveryRoundingMode)
{
    for (const Case &c : cases)
        for (std::size_t mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(std::string(c.what) + ", rounding " + modes[mode].name);
            const RoundingMode rounding(modes[mode].round);
            std::feclearexcept(FE_ALL_EXCEPT);
            const double r = c.f(c.x0, c.x1, c.a, c.b);
            EXPECT_EQ(std::fetestexcept(ieee_flags), c.flags) << "flags";
            EXPECT_TRUE(same_result(bits(r), c.expected[mode]));
            EXPECT_EQ(std::fegetround(), modes[mode].round);
            IntervalArray *const array = array_of(c.f);
            for (int into = 0; into < 3; ++into) {
                double x0[5], x1[5], out[5];
                for (int i = 0; i < 5; ++i)
                    x0[i] = c.x0, x1[i] = c.x1;
                double *const to = into == 0 ? out : into == 1 ? x0 : x1;
                std::feclearexcept(FE_ALL_EXCEPT);
                array(x0, x1, 5, c.a, c.b, to);
                EXPECT_EQ(std::fetestexcept(ieee_flags), c.flags) << "flags of the array form, into " << into;
                for (int i = 0; i < 5; ++i)
                    EXPECT_TRUE(same_result(bits(to[i]), c.expected[mode]))
                        << "element " << i << ", into " << into;
            }
            std::feclearexcept(FE_ALL_EXCEPT);
            array(nullptr, nullptr, 0, c.a, c.b, nullptr);
            EXPECT_EQ(std::fetestexcept(ieee_flags), 0) << "flags of an empty array";
        }
}

// An array raises the union of its elements' flags: exact elements and an
// empty interval raise nothing, one inexact element makes it inexact, an
// empty interval's log divide-by-zero.
TEST(FlatInterval, ArrayRaisesTheUnionOfItsElementsFlags)
{
    double x0[64], x1[64], out[64];
    for (int i = 0; i < 64; ++i)
        x0[i] = i / 64.0, x1[i] = 1;
    std::feclearexcept(FE_ALL_EXCEPT);
    vqr_cdf_flat_interval_array(x0, x1, 64, 0, 1, out);
    EXPECT_EQ(std::fetestexcept(ieee_flags), 0);
    x0[40] = 0.1;
    vqr_cdf_flat_interval_array(x0, x1, 64, 0, 1, out);
    EXPECT_EQ(std::fetestexcept(ieee_flags), inexact);
    x1[7] = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    vqr_cdf_flat_loginterval_array(x0, x1, 64, 0, 1, out);
    EXPECT_EQ(std::fetestexcept(ieee_flags), inexact | FE_DIVBYZERO);
    EXPECT_EQ(bits(out[7]), bits(-inf));
}

} // namespace
