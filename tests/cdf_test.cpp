// SPDX-License-Identifier: MIT
// Bit-exact checks of the flat CDFs and density in all four rounding modes,
// and of the exception flags they raise: exactly those of the exact value
// rounded once. Each expected value is the exact quotient rounded once in
// the mode of its column.

#include <vqr/flat.h>

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "bits.h"
#include "expect_bits.h"
#include "functions.h"
#include "rounding.h"

namespace {

using Function = double (*)(double, double, double) noexcept;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double max = DBL_MAX;
constexpr double tiny = 0x1p-1074;
const double qnan = from_bits(0x7ff800000000abcd);
const double snan = from_bits(0x7ff4000000000001);
const Expected default_nan = same_bits(default_nan_bits());
constexpr int inexact = FE_INEXACT, underflow = FE_INEXACT | FE_UNDERFLOW,
              overflow = FE_INEXACT | FE_OVERFLOW;

const auto P = vqr_cdf_flat_P;
const auto Q = vqr_cdf_flat_Q;
const auto pdf = vqr_pdf_flat;
const auto logpdf = vqr_logpdf_flat;
const auto logP = vqr_cdf_flat_logP;
const auto logQ = vqr_cdf_flat_logQ;
const auto logPinv = vqr_cdf_flat_logPinv;
const auto logQinv = vqr_cdf_flat_logQinv;

struct Case {
    const char *what;
    Function f;
    double x, a, b;
    Expected expected;
    int flags; // in every mode
};

const Case cases[] = {
    {"P at a", P, 2, 2, 5, same(0.0), 0},
    {"P at b", P, 5, 2, 5, same(1), 0},
    {"P at -0 with a = +0", P, -0.0, 0.0, 1, same(0.0), 0},
    {"Q at a", Q, 2, 2, 5, same(1), 0},
    {"Q at b", Q, 5, 2, 5, same(0.0), 0},
    {"P below and above", P, -inf, 0, 1, same(0.0), 0},
    {"P above", P, inf, 0, 1, same(1), 0},
    {"Q below", Q, -inf, 0, 1, same(1), 0},
    {"P exact", P, 2.5, 0, 10, same(0.25), 0},
    {"P rounds once", P, 1, 0, 3,
     by_mode(0x1.5555555555555p-2, 0x1.5555555555555p-2, 0x1.5555555555556p-2, 0x1.5555555555555p-2),
     inexact},
    {"Q rounds once", Q, 2, 0, 3,
     by_mode(0x1.5555555555555p-2, 0x1.5555555555555p-2, 0x1.5555555555556p-2, 0x1.5555555555555p-2),
     inexact},
    {"P reversed bounds", P, 8, 10, 2, same(0.25), 0},
    {"P reversed, at a", P, 10, 10, 2, same(0.0), 0},
    {"P reversed, beyond b", P, 1, 10, 2, same(1), 0},
    {"Q reversed bounds", Q, 8, 10, 2, same(0.75), 0},
    {"Q keeps its digits next to b", Q, 0x1.fffffffffffffp-1, 0, 1, same(0x1p-53), 0},
    {"P of a point mass, below", P, 0.5, 1, 1, same(0.0), 0},
    {"P of a point mass, at it", P, 1, 1, 1, same(1), 0},
    {"Q of a point mass, below", Q, 0.5, 1, 1, same(1), 0},
    {"Q of a point mass, at it", Q, 1, 1, 1, same(0.0), 0},
    {"pdf of a point mass", pdf, 1, 1, 1, same(inf), FE_DIVBYZERO},
    {"pdf beside a point mass", pdf, 2, 1, 1, same(0.0), 0},
    {"pdf inside", pdf, 0.5, 0, 3,
     by_mode(0x1.5555555555555p-2, 0x1.5555555555555p-2, 0x1.5555555555556p-2, 0x1.5555555555555p-2),
     inexact},
    {"pdf at the ends", pdf, 3, 0, 3,
     by_mode(0x1.5555555555555p-2, 0x1.5555555555555p-2, 0x1.5555555555556p-2, 0x1.5555555555555p-2),
     inexact},
    {"pdf outside", pdf, 3.5, 0, 3, same(0.0), 0},
    {"pdf reversed", pdf, 1, 3, 0,
     by_mode(0x1.5555555555555p-2, 0x1.5555555555555p-2, 0x1.5555555555556p-2, 0x1.5555555555555p-2),
     inexact},
    {"P widest bounds", P, 0, -max, max, same(0.5), 0},
    {"Q widest bounds", Q, 0x1p1000, -max, max,
     by_mode(0x1.fffffep-2, 0x1.fffffdfffffffp-2, 0x1.fffffep-2, 0x1.fffffdfffffffp-2), inexact},
    {"pdf widest bounds: a subnormal", pdf, 0, -max, max,
     by_mode(0x1p-1025, 0x1p-1025, 0x1p-1025 + tiny, 0x1p-1025), underflow},
    {"pdf overflows only where 1 / width does", pdf, 0, 0, tiny, by_mode(inf, max, inf, max), overflow},
    {"P a subnormal tie", P, tiny, 0, 2, by_mode(0.0, 0.0, tiny, 0.0), underflow},
    {"P a hair above a double", P, 0.5, -0x1p-1074, 1, by_mode(0.5, 0.5, 0x1.0000000000001p-1, 0.5), inexact},
    // An exact quotient raises nothing; a normal result never underflows,
    // however small the steps toward it.
    {"P exactly a half", P, 5, 0, 10, same(0.5), 0},
    // A width that is a double and a numerator that is none: an exact
    // quotient, and a tie.
    {"P exact though x - a is no double", P, 0x1.0000000000005p+1, -3, 7, same(0x1.0000000000002p-1), 0},
    {"Q a tie though b - x is no double", Q, -0x1.ffffffffffffbp-2, 7, -3,
     by_mode(0x1p-2, 0x1p-2, 0x1.0000000000001p-2, 0x1p-2), inexact},
    {"Q a hair below 1", Q, tiny, 0, 2, by_mode(1, 0x1.fffffffffffffp-1, 1, 0x1.fffffffffffffp-1), inexact},
    {"P beside a subnormal bound", P, 0x1.5555555555555p-2, -0x1.8p-1070, 1,
     by_mode(0x1.5555555555555p-2, 0x1.5555555555555p-2, 0x1.5555555555556p-2, 0x1.5555555555555p-2),
     inexact},
    {"pdf just above 2^-1021", pdf, -2, -0x1p1021, -1,
     by_mode(0x1p-1021, 0x1p-1021, 0x1.0000000000001p-1021, 0x1p-1021), inexact},
    {"P beyond b where x + a overflows", P, 1.7e308, 0x1p1021, 0x1p1021 + 0x1p970, same(1), 0},
    {"P an exact subnormal", P, tiny, 0, 0x1p-1073, same(0.5), 0},
    // NaN: the first NaN argument made quiet, else the processor's default
    // NaN; only a
    // signalling NaN or an infinite bound is "invalid".
    {"P NaN x", P, qnan, 0, 1, same(qnan), 0},
    {"Q NaN a", Q, 0.5, qnan, 1, same(qnan), 0},
    {"pdf NaN b", pdf, 0.5, 0, qnan, same(qnan), 0},
    {"P signalling x", P, snan, 0, 1, same_bits(0x7ffc000000000001), FE_INVALID},
    {"pdf signalling b", pdf, 0.5, 0, snan, same_bits(0x7ffc000000000001), FE_INVALID},
    {"P infinite bound", P, 0.5, 0, inf, default_nan, FE_INVALID},
    {"Q NaN a, infinite b", Q, 0.5, qnan, inf, same(qnan), FE_INVALID},
    {"pdf infinite bound", pdf, 0.5, -inf, 1, default_nan, FE_INVALID},
    // A width of 1 whose bounds' bits span 54 places (a borrow, a carry)
    // has an exact log: +0, raising nothing.
    {"logpdf of a width of 1 from 2^53 - 1", logpdf, 0x1p53, 0x1.fffffffffffffp52, 0x1p53, same(0.0), 0},
    {"logpdf of a width of 1, reversed", logpdf, 0x1p53, 0x1p53, 0x1.fffffffffffffp52, same(0.0), 0},
    {"logpdf of a width of 1 across zero", logpdf, 0.5, -0x1p-53, 0x1.fffffffffffffp-1, same(0.0), 0},
    // The quantiles of log-probabilities (values from 400-digit decimal
    // arithmetic, rounded once per mode). The ends return a bound as
    // passed, without looking at the other.
    {"logPinv at lp = 0 gives b", logPinv, 0, inf, 2, same(2), 0},
    {"logPinv at lp = -0 keeps b's payload", logPinv, -0.0, 1, qnan, same(qnan), 0},
    {"logPinv at lp = -inf gives a", logPinv, -inf, 5, qnan, same(5), 0},
    {"logQinv at lq = 0 gives a", logQinv, 0, 3, 7, same(3), 0},
    {"logQinv at lq = -inf keeps -0", logQinv, -inf, 3, -0.0, same(-0.0), 0},
    {"logPinv rounds e^-1/2 once", logPinv, -0.5, 0, 1,
     by_mode(0x1.368b2fc6f960ap-1, 0x1.368b2fc6f9609p-1, 0x1.368b2fc6f960ap-1, 0x1.368b2fc6f9609p-1),
     inexact},
    {"logPinv reversed bounds", logPinv, -1, 10, 2,
     by_mode(0x1.c3a54e4e98864p+2, 0x1.c3a54e4e98864p+2, 0x1.c3a54e4e98865p+2, 0x1.c3a54e4e98864p+2),
     inexact},
    // Qinv(exp(-2^-60), 0, 1) is 0: exp rounds to 1.
    {"logQinv keeps the upper tail next to 0", logQinv, -0x1p-60, 0, 1,
     by_mode(0x1p-60, 0x1.fffffffffffffp-61, 0x1p-60, 0x1.fffffffffffffp-61), inexact},
    {"logPinv extrapolates beyond b", logPinv, 1, 0, 1,
     by_mode(0x1.5bf0a8b145769p+1, 0x1.5bf0a8b145769p+1, 0x1.5bf0a8b14576ap+1, 0x1.5bf0a8b145769p+1),
     inexact},
    {"logPinv overflows by the mode", logPinv, 710, 0, 1, by_mode(inf, max, inf, max), overflow},
    {"logPinv overflows downward", logPinv, 710, 0, -1, by_mode(-inf, -inf, -max, -max), overflow},
    {"logPinv a subnormal result", logPinv, -1, 0, 0x1p-1070, by_mode(6 * tiny, 5 * tiny, 6 * tiny, 5 * tiny),
     underflow},
    {"logPinv widest bounds, whose width overflows", logPinv, -0.5, -max, max,
     by_mode(0x1.b4597e37cb04fp+1021, 0x1.b4597e37cb04fp+1021, 0x1.b4597e37cb050p+1021,
             0x1.b4597e37cb04fp+1021),
     inexact},
    {"logPinv the least lp below 0", logPinv, -tiny, 0, 1,
     by_mode(1, 0x1.fffffffffffffp-1, 1, 0x1.fffffffffffffp-1), inexact},
    {"logPinv next to zero across 0 (lp = -log 2 rounded)", logPinv, -0x1.62e42fefa39efp-1, -1, 1,
     by_mode(0x1.abc9e3b39803fp-56, 0x1.abc9e3b39803fp-56, 0x1.abc9e3b398040p-56, 0x1.abc9e3b39803fp-56),
     inexact},
    {"logPinv where b + (b - a) lp cancels", logPinv, -0x1p-59, -1, 0x1p-59,
     by_mode(-0x1p-119, -0x1p-119, -0x1.fffffffffffffp-120, -0x1.fffffffffffffp-120), inexact},
    {"logPinv of a point mass", logPinv, -1, 3, 3, same(3), 0},
    {"logPinv at lp = +inf", logPinv, inf, 1, 2, same(inf), 0},
    {"logPinv at lp = +inf, reversed", logPinv, inf, 2, 1, same(-inf), 0},
    {"logPinv at lp = +inf of a point mass", logPinv, inf, 1, 1, default_nan, FE_INVALID},
    {"logPinv NaN lp", logPinv, qnan, 0, 1, same(qnan), 0},
    {"logQinv NaN a", logQinv, -1, qnan, 1, same(qnan), 0},
    {"logPinv signalling lp", logPinv, snan, 0, 1, same_bits(0x7ffc000000000001), FE_INVALID},
    // Infinite bounds, as Pinv's arithmetic takes them.
    {"logPinv infinite a", logPinv, -1, -inf, 1, same(-inf), 0},
    {"logPinv infinite a, extrapolated", logPinv, 1, -inf, 0x1p1023, same(inf), 0},
    {"logPinv infinities of opposite signs", logPinv, -1, -inf, inf, default_nan, FE_INVALID},
    {"logQinv infinities of one sign", logQinv, -1, inf, inf, same(inf), 0},
    {"logPinv infinite b at lp = +inf, a = 0", logPinv, inf, 0, inf, default_nan, FE_INVALID},
};

// The entropy of those widths of 1, log |b - a|, likewise.
TEST(FlatCdf, EntropyOfAWidthOfOneIsAnExactZero)
{
    const double bounds[][2] = {{0x1.fffffffffffffp52, 0x1p53},
                                {0x1p53, 0x1.fffffffffffffp52},
                                {-0x1p-53, 0x1.fffffffffffffp-1},
                                {0x1p-53, -0x1.fffffffffffffp-1},
                                {0.25, 1.25}};
    for (const auto &ab : bounds)
        for (std::size_t mode = 0; mode < 4; ++mode) {
            char where[80];
            std::snprintf(where, sizeof where, "entropy(%a, %a), rounding %s", ab[0], ab[1],
                          modes[mode].name);
            SCOPED_TRACE(where);
            const RoundingMode rounding(modes[mode].round);
            std::feclearexcept(FE_ALL_EXCEPT);
            const double r = vqr_stat_flat_entropy(ab[0], ab[1]);
            EXPECT_EQ(std::fetestexcept(ieee_flags), 0) << "flags";
            EXPECT_EQ(bits(r), 0u);
        }
}

// The scalar call, the array form (five copies, and in place) and an
// empty array, each with exactly the flags of the case.
TEST(FlatCdf, TableInEveryRoundingMode)
{
    for (const Case &c : cases)
        for (std::size_t mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(std::string(c.what) + ", rounding " + modes[mode].name);
            const RoundingMode rounding(modes[mode].round);
            std::feclearexcept(FE_ALL_EXCEPT);
            const double r = c.f(c.x, c.a, c.b);
            EXPECT_EQ(std::fetestexcept(ieee_flags), c.flags) << "flags";
            EXPECT_TRUE(same_result(bits(r), c.expected[mode]));
            EXPECT_EQ(std::fegetround(), modes[mode].round);
            double x[5] = {c.x, c.x, c.x, c.x, c.x}, out[5];
            std::feclearexcept(FE_ALL_EXCEPT);
            array_of(c.f)(x, 5, c.a, c.b, out);
            EXPECT_EQ(std::fetestexcept(ieee_flags), c.flags) << "flags of the array form";
            std::feclearexcept(FE_ALL_EXCEPT);
            array_of(c.f)(x, 5, c.a, c.b, x);
            EXPECT_EQ(std::fetestexcept(ieee_flags), c.flags) << "flags in place";
            std::feclearexcept(FE_ALL_EXCEPT);
            array_of(c.f)(x, 0, c.a, c.b, out);
            EXPECT_EQ(std::fetestexcept(ieee_flags), 0) << "flags of an empty array";
            for (int i = 0; i < 5; ++i) {
                EXPECT_TRUE(same_result(bits(out[i]), c.expected[mode])) << "array element " << i;
                EXPECT_TRUE(same_result(bits(x[i]), c.expected[mode])) << "in place, element " << i;
            }
        }
}

// An array raises the union of its elements' flags, whichever loop takes
// them: exact elements alone raise nothing, however many; one inexact
// element makes the array inexact.
TEST(FlatCdf, ArrayRaisesTheUnionOfItsElementsFlags)
{
    struct Mix {
        const char *what;
        Function f;
        double a, b;
        double x, other; // every element x, but one in the middle other
        std::size_t n;
        int flags;
    };
    const Mix mixes[] = {
        {"exact quotients", P, 0, 10, 5, 2.5, 100, 0},
        {"exact quotients, one inexact", P, 0, 10, 5, 3, 100, inexact},
        {"inexact quotients, one exact", Q, 0, 10, 3, 5, 100, inexact},
        {"a signalling NaN among exact", P, 0, 10, 5, snan, 37, FE_INVALID},
        {"a quiet NaN among exact", Q, 10, 0, 5, qnan, 37, 0},
        {"a subnormal result among normal", P, 0, 3, 1, tiny, 64, underflow},
        {"a point mass, away from it", pdf, 3, 3, 1, 2, 40, 0},
        {"a point mass, once at it", pdf, 3, 3, 1, 3, 40, FE_DIVBYZERO},
        {"a density, nothing inside", pdf, 0, 3, -1, 4, 40, 0},
        {"a density, one inside", pdf, 0, 3, -1, 1, 40, inexact},
        {"its log, nothing inside", logpdf, 0, 3, -1, 4, 40, FE_DIVBYZERO},
        {"its log, one inside", logpdf, 0, 3, -1, 1, 40, inexact | FE_DIVBYZERO},
        {"its log, everything inside", logpdf, 3, 0, 1, 3, 40, inexact},
        {"its log, exact inside, one outside", logpdf, 0, 1, 0.5, 2, 40, FE_DIVBYZERO},
        {"its log, a signalling NaN among exact", logpdf, 0, 1, 0.5, snan, 37, FE_INVALID},
        {"its log, a quiet NaN among inexact", logpdf, 0, 3, 0.5, qnan, 37, inexact},
        {"its log at a point mass", logpdf, 3, 3, 3, 3, 40, FE_DIVBYZERO},
        {"its log with a quiet NaN bound", logpdf, qnan, 3, 1, 2, 40, 0},
        {"its log with an infinite bound", logpdf, 0, inf, 1, 2, 40, FE_INVALID},
    };
    for (const Mix &m : mixes)
        for (std::size_t mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(std::string(m.what) + ", rounding " + modes[mode].name);
            const RoundingMode rounding(modes[mode].round);
            std::vector<double> x(m.n, m.x), out(m.n);
            x[m.n / 2] = m.other;
            int scalar = 0;
            for (double v : x) {
                std::feclearexcept(FE_ALL_EXCEPT);
                m.f(v, m.a, m.b);
                scalar |= std::fetestexcept(ieee_flags);
            }
            EXPECT_EQ(scalar, m.flags) << "the scalar calls' union";
            std::feclearexcept(FE_ALL_EXCEPT);
            array_of(m.f)(x.data(), m.n, m.a, m.b, out.data());
            EXPECT_EQ(std::fetestexcept(ieee_flags), m.flags);
        }
}

// Every length up to 64, from a start off any vector alignment, with
// elements inside, at and beyond the ends and NaN: each element is the
// scalar result, and nothing past the end is written.
TEST(FlatCdf, ArrayMatchesScalarAtEveryLength)
{
    const std::uint64_t guard = 0x7ff4deadbeef0001;
    const double a = 7.25, b = -3;
    std::uint64_t state = 3;
    for (std::size_t n = 1; n <= 64; ++n) {
        std::vector<double> x(n + 3);
        for (std::size_t i = 0; i < n; ++i) {
            state = state * 6364136223846793005 + 1442695040888963407;
            const double u = static_cast<double>(state >> 11) * 0x1p-53;
            x[i + 3] = i % 11 == 3 ? a : i % 13 == 5 ? b : i % 17 == 7 ? qnan : -4 + 12 * u;
        }
        for (std::size_t mode = 0; mode < 4; ++mode) {
            const RoundingMode rounding(modes[mode].round);
            for (const auto &f : functions) {
                if (f.quantile)
                    continue;
                std::vector<double> out(n + 2, from_bits(guard));
                f.array(&x[3], n, a, b, &out[1]);
                std::size_t wrong = 0;
                for (std::size_t i = 0; i < n; ++i)
                    wrong += bits(out[i + 1]) != bits(f.scalar(x[i + 3], a, b));
                EXPECT_EQ(wrong, 0u) << f.name << ", n = " << n << ", rounding " << modes[mode].name;
                EXPECT_EQ(bits(out[0]), guard);
                EXPECT_EQ(bits(out[n + 1]), guard);
            }
        }
    }
    for (const auto &f : functions)
        if (!f.quantile)
            f.array(nullptr, 0, 1, 2, nullptr);
}

// Long arrays (across the blocks of the vector loops) on bounds that take
// each of their paths: round bounds, whose quotients are often exact; ties
// to nearest; a zero bound, where results can be subnormal; a bound off
// the other's grid, and a subnormal one, whose differences are not doubles;
// widths that are not doubles, tiny or huge. Each
// array, in place and not, in every mode, holds the scalar results and
// raises the union of their flags, and so does its exact elements alone.
TEST(FlatCdf, ArrayOnEveryPathMatchesScalar)
{
    struct Bounds {
        const char *what;
        double a, b;
    };
    const Bounds bounds[] = {
        {"round bounds", -3, 7},
        {"round bounds reversed", 7, -3},
        {"ties", -0.5, 0.5},
        {"a zero bound", 0, 3},
        {"a zero upper bound", -3, 0},
        {"a bound off the grid of the other", 0x1.8000000000001p-1, 1},
        {"the same, reversed", 1, 0x1.8000000000001p-1},
        {"a subnormal bound", 0x0.963fe378fc4bp-1022, 0x1.f183cp-41},
        // log Q next to a: the complement below 2^-1022, its remainders
        // not doubles.
        {"a subnormal bound, a normal one", 0x0.74c354bb49317p-1022, 0x1.79999aa3fc939p-236},
        {"a width that is not a double", -3, 7.1},
        {"a tiny width", 1, 1 + 0x1p-40},
        {"a width below 2^-900", 0, 0x1p-1000},
        {"a width above 2^900", -0x1p950, 0x1p951},
        {"a width that overflows", -max, max},
    };
    for (const Bounds &bd : bounds) {
        const double lo = bd.a < bd.b ? bd.a : bd.b, hi = bd.a < bd.b ? bd.b : bd.a;
        // A grid of 1024 steps across [lo, hi] and beyond, with neighbours;
        // between lo and hi on the grid of 2^-54, ties when D = 1.
        std::vector<double> x, exact;
        for (int k = -8; k <= 1032; ++k) {
            const double v = lo + (hi - lo) / 1024 * k;
            x.push_back(v);
            x.push_back(std::nextafter(v, inf));
            x.push_back(std::nextafter(v, -inf));
            if (k % 3 == 0)
                x.push_back(lo + 0x1p-54 * (2 * k + 1) + 0.75 * (hi - lo));
            if (k >= 0 && k <= 1024)
                exact.push_back(v);
        }
        x.insert(x.end(), {0.0, -0.0, tiny, -tiny, 0x1p-1022, qnan, snan, inf, -inf, lo, hi});
        // Next to each bound by a small part of the width (log P and log Q
        // near 1, from the complement).
        for (double part : {0x1p-30, 0x1p-200, 0x1p-790, 0x1.2e853bab10ebp-790})
            x.insert(x.end(), {lo + (hi - lo) * part, hi - (hi - lo) * part});
        for (const std::vector<double> *in : {&x, &exact})
            for (std::size_t mode = 0; mode < 4; ++mode)
                for (Function f : {P, Q, pdf, logP, logQ, logpdf}) {
                    SCOPED_TRACE(std::string(bd.what) + ", rounding " + modes[mode].name);
                    const RoundingMode rounding(modes[mode].round);
                    const std::size_t n = in->size();
                    std::vector<double> want(n), out(n), same(*in);
                    int flags = 0;
                    for (std::size_t i = 0; i < n; ++i) {
                        std::feclearexcept(FE_ALL_EXCEPT);
                        want[i] = f((*in)[i], bd.a, bd.b);
                        flags |= std::fetestexcept(ieee_flags);
                    }
                    std::feclearexcept(FE_ALL_EXCEPT);
                    array_of(f)(in->data(), n, bd.a, bd.b, out.data());
                    EXPECT_EQ(std::fetestexcept(ieee_flags), flags);
                    std::feclearexcept(FE_ALL_EXCEPT);
                    array_of(f)(same.data(), n, bd.a, bd.b, same.data());
                    EXPECT_EQ(std::fetestexcept(ieee_flags), flags) << "in place";
                    std::size_t wrong = 0, wrong_in_place = 0;
                    for (std::size_t i = 0; i < n; ++i) {
                        wrong += bits(out[i]) != bits(want[i]);
                        wrong_in_place += bits(same[i]) != bits(want[i]);
                    }
                    EXPECT_EQ(wrong, 0u);
                    EXPECT_EQ(wrong_in_place, 0u);
                }
    }
}

} // namespace
