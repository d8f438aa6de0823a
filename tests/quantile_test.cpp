// SPDX-License-Identifier: MIT
// Bit-exact checks of the flat quantiles in all four rounding modes.
//
// Every expected value was worked out by hand or in exact rational
// arithmetic, each operation rounded once in the mode of its column.

#include <vqr/flat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "abi.h"
#include "bits.h"
#include "expect_bits.h"
#include "functions.h"
#include "rounding.h"

namespace {

using Quantile = double (*)(double, double, double) noexcept;

struct Case {
    const char *what;
    Quantile f;
    double p, a, b;
    Expected expected;
};

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double max = DBL_MAX;
constexpr double tiny = 0x1p-1074; // least subnormal
const double qnan = from_bits(0x7ff800000000abcd);
const double neg_qnan = from_bits(0xfff8000000001234);
const double snan = from_bits(0x7ff4000000000001);
const Expected returned_snan = same_bits(quiets_returned_snan ? 0x7ffc000000000001 : 0x7ff4000000000001);

const auto Pinv = vqr_cdf_flat_Pinv;
const auto Qinv = vqr_cdf_flat_Qinv;

// The probabilities that return a bound: the bound comes back as it was
// passed, and the other bound is never looked at.
const Case endpoint_cases[] = {
    {"Pinv P=1 gives b", Pinv, 1, inf, 2, same(2)},
    {"Pinv P=1 keeps -0", Pinv, 1, 3, -0.0, same(-0.0)},
    {"Pinv P=1 keeps a NaN payload", Pinv, 1, 0, qnan, same(qnan)},
    {"Pinv P=1 keeps a signalling NaN", Pinv, 1, 1, snan, returned_snan},
    {"Pinv P=1 ignores a NaN a", Pinv, 1, neg_qnan, -inf, same(-inf)},
    {"Pinv P=0 gives a", Pinv, 0, 5, inf, same(5)},
    {"Pinv P=-0 gives a", Pinv, -0.0, 5, inf, same(5)},
    {"Pinv P=0 keeps -0", Pinv, 0, -0.0, 1, same(-0.0)},
    {"Pinv P=0 keeps a NaN payload", Pinv, 0, neg_qnan, 1, same_bits(0xfff8000000001234)},
    {"Pinv P=0 keeps a signalling NaN", Pinv, 0, snan, 0, returned_snan},
    {"Qinv Q=0 gives b", Qinv, 0, inf, 2, same(2)},
    {"Qinv Q=-0 gives b", Qinv, -0.0, inf, 2, same(2)},
    {"Qinv Q=0 keeps -0", Qinv, 0, 1, -0.0, same(-0.0)},
    {"Qinv Q=0 keeps a signalling NaN", Qinv, 0, 1, snan, returned_snan},
    {"Qinv Q=1 gives a", Qinv, 1, 2, inf, same(2)},
    {"Qinv Q=1 keeps a NaN payload", Qinv, 1, qnan, qnan, same(qnan)},
    {"Qinv Q=1 keeps a signalling NaN", Qinv, 1, snan, 1, returned_snan},
};

// Everything else goes through the weighted sum.
const Case interior_cases[] = {
    {"Pinv midpoint", Pinv, 0.5, 0, 10, same(5)},
    {"Qinv quarter", Qinv, 0.25, 0, 8, same(6)},
    {"Pinv reversed bounds", Pinv, 0.25, 10, 2, same(8)},
    {"Pinv extrapolates above 1", Pinv, 2, 0, 1, same(2)},
    {"Pinv extrapolates below 0", Pinv, -1, 0, 1, same(-1)},
    {"Qinv extrapolates above 1", Qinv, 2, 0, 1, same(-1)},
    {"Qinv extrapolates below 0", Qinv, -1, 0, 1, same(2)},
    // The sum (1-P)a + Pb with P*b rounded first but (1-P)*a fused: rounding
    // both products gives one ulp more to nearest; fusing P*b instead gives
    // one ulp less.
    {"Pinv rounds the sum once", Pinv, 0x1.999999999999ap-4 /* 0.1 */, 3, 2,
     by_mode(0x1.7333333333333p+1, 0x1.7333333333332p+1, 0x1.7333333333334p+1, 0x1.7333333333332p+1)},
    {"Qinv rounds the sum once", Qinv, 0x1.ccccccccccccdp-1 /* 0.9 */, 3, 2,
     by_mode(0x1.7333333333333p+1, 0x1.7333333333333p+1, 0x1.7333333333334p+1, 0x1.7333333333333p+1)},
    {"Pinv fuses the product with a", Pinv, 0x1.999999999999ap-2, 0x1.0666666666666p+3, -0x1.2800b6191fcd0p+3,
     by_mode(0x1.384fa4ce528e8p+0, 0x1.384fa4ce528e7p+0, 0x1.384fa4ce528eap+0, 0x1.384fa4ce528e9p+0)},
    // Neither fma((1-Q), b, Q*a) nor Pinv(1-Q) gives these.
    {"Qinv fuses the product with a", Qinv, 0x1.47ae147ae147bp-2 /* 0.32 */, -2, -9,
     by_mode(-0x1.b0a3d70a3d709p+2, -0x1.b0a3d70a3d70bp+2, -0x1.b0a3d70a3d70ap+2, -0x1.b0a3d70a3d709p+2)},
    {"Qinv keeps a small Q whole", Qinv, 0x1p-60, 1, 2,
     by_mode(2, 0x1.fffffffffffffp+0, 0x1.0000000000001p+1, 0x1.fffffffffffffp+0)},
    {"Pinv equal bounds take no shortcut", Pinv, 0x1.999999999999ap-3 /* 0.2 */, 0x1.999999999999ap-4,
     0x1.999999999999ap-4,
     by_mode(0x1.999999999999bp-4, 0x1.9999999999999p-4, 0x1.999999999999bp-4, 0x1.9999999999999p-4)},
    {"Pinv subnormal bounds", Pinv, 0.5, tiny, 3 * tiny, by_mode(2 * tiny, tiny, 3 * tiny, tiny)},
    {"Pinv widest bounds", Pinv, 0.5, -max, max, by_mode(0.0, -0.0, 0.0, 0.0)},
    {"Qinv widest bounds", Qinv, 0.5, -max, max, by_mode(0.0, -0.0, 0.0, 0.0)},
    {"Pinv overflow follows the mode", Pinv, 2, -max, max, by_mode(inf, max, inf, max)},
    // The worst cases found by the proofs and searches (README, Accuracy),
    // in ulps of max(|a|, |b|): each shows how tight a stated bound is.
    {"Pinv 1.2476 ulp to nearest", Pinv, 0x1.ad080dbf8c179p-2, 0x1.fffffffffffdbp+0, 0x1.c1d28b4eee231p+0,
     by_mode(0x1.e5f2f7ac32a96p+0, 0x1.e5f2f7ac32a94p+0, 0x1.e5f2f7ac32a96p+0, 0x1.e5f2f7ac32a94p+0)},
    {"Qinv 1.49999998 ulp to nearest", Qinv, 0x1.3b0cbe8p-29, -0x1.fffffffffffffp+0, 0x1.ffffff2ffb695p+0,
     by_mode(0x1.ffffff0899d1ap+0, 0x1.ffffff0899d17p+0, 0x1.ffffff0899d1ap+0, 0x1.ffffff0899d17p+0)},
    // Upward, the fused sum crosses a power of two and rounds one more ulp up.
    {"Qinv 3.95 ulp upward", Qinv, 0x1.fffffffffffffp-53, 0x1.0ccccccccccccp+0, 0x1.fffffffffffffp+0,
     by_mode(0x1.ffffffffffffep+0, 0x1.ffffffffffffep+0, 0x1.0000000000001p+1, 0x1.ffffffffffffep+0)},
    {"Pinv 3.85 ulp upward", Pinv, 0x1.141f0b2ee7d30p-21, 0x1.fffffffffffffp-1022, 0x1.fffffffe6e61fp-1022,
     by_mode(0x1.ffffffffffffep-1022, 0x1.ffffffffffffep-1022, 0x1.0000000000001p-1021,
             0x1.ffffffffffffep-1022)},
    // One ulp beyond b to nearest and upward, one below a in the other two,
    // with a != b.
    {"Qinv leaves the interval", Qinv, 0x1.73800031aa255p-2, 0x1.f1128000006b7p-449, 0x1.f1128000006b8p-449,
     by_mode(0x1.f1128000006b9p-449, 0x1.f1128000006b6p-449, 0x1.f1128000006b9p-449, 0x1.f1128000006b6p-449)},
    // Overflow from bounds at DBL_MAX, never to nearest or toward zero.
    {"Pinv overflows upward at DBL_MAX", Pinv, 0.75, max, max,
     by_mode(max, 0x1.ffffffffffffep+1023, inf, 0x1.ffffffffffffep+1023)},
    {"Qinv overflows upward near DBL_MAX", Qinv, 0x1p-60, 1, max,
     by_mode(max, 0x1.ffffffffffffep+1023, inf, 0x1.ffffffffffffep+1023)},
    {"Pinv overflows downward at -DBL_MAX", Pinv, 0.75, -max, -max,
     by_mode(-max, -inf, -0x1.ffffffffffffep+1023, -0x1.ffffffffffffep+1023)},
    {"Qinv overflows downward at -DBL_MAX", Qinv, 0x1.0000000000001p-1, -max, -max,
     by_mode(-max, -inf, -0x1.ffffffffffffep+1023, -0x1.ffffffffffffep+1023)},
    // The bounds are absolute: near a zero crossing the exact quantile is 0.
    {"Pinv near a zero crossing", Pinv, 0.3, -3, 7, by_mode(0x1p-52, -0x1p-52, -0x1p-53, -0x1p-52)},
    // A zero is signed as the fused sum signs it.
    {"Pinv exact zero, -0 downward", Pinv, 0.5, -1, 1, by_mode(0.0, -0.0, 0.0, 0.0)},
    {"Pinv -0 bounds", Pinv, 0.5, -0.0, -0.0, same(-0.0)},
    {"Pinv zero sum", Pinv, 0.5, 0.0, -0.0, by_mode(0.0, -0.0, 0.0, 0.0)},
    {"Pinv infinite b", Pinv, 0.5, 0, inf, same(inf)},
    {"Pinv infinite a", Pinv, 0.5, -inf, 0, same(-inf)},
    {"Pinv equal infinite bounds", Pinv, 0.5, inf, inf, same(inf)},
    // A NaN result is the first NaN argument, quiet, else the processor's
    // default NaN, whatever operand order the instructions have.
    {"Pinv opposite infinite bounds", Pinv, 0.5, -inf, inf, same_bits(default_nan_bits())},
    {"Pinv infinite P", Pinv, inf, 0, 1, same_bits(default_nan_bits())},
    {"Pinv NaN P", Pinv, qnan, 0, 1, same(qnan)},
    {"Qinv NaN P", Qinv, qnan, 0, 1, same(qnan)},
    {"Pinv NaN a", Pinv, 0.5, qnan, 1, same(qnan)},
    {"Qinv NaN b", Qinv, 0.5, 1, qnan, same(qnan)},
    {"Pinv NaN everywhere takes P's", Pinv, neg_qnan, qnan, snan, same_bits(0xfff8000000001234)},
    {"Qinv NaN a and b take a's", Qinv, 0.5, neg_qnan, qnan, same_bits(0xfff8000000001234)},
    {"Pinv signalling b comes out quiet", Pinv, 0.5, 1, from_bits(0x7ff4000000000abc),
     same_bits(0x7ffc000000000abc)},
    {"Qinv NaN b beside an infinite a", Qinv, 0.5, inf, qnan, same(qnan)},
};

// The flags the scalar call raised.
int check(const Case &c, std::size_t mode, bool no_flags)
{
    SCOPED_TRACE(std::string(c.what) + ", rounding " + modes[mode].name);
    const RoundingMode rounding(modes[mode].round);
    std::feclearexcept(FE_ALL_EXCEPT);
    const double x = c.f(c.p, c.a, c.b);
    const int raised = std::fetestexcept(ieee_flags);
    EXPECT_TRUE(same_result(bits(x), c.expected[mode]));
    EXPECT_EQ(std::fegetround(), modes[mode].round) << "the call changed the rounding mode";
    const int returned = quiets_returned_snan && c.expected == returned_snan ? FE_INVALID : 0;
    if (no_flags)
        EXPECT_EQ(raised & ~returned, 0) << "an endpoint raised floating-point exception flags";
    return raised & ~returned;
}

// The array form writes the scalar bits into every element, through its
// vector loops and its tail, into an array of its own and in place, and
// raises the flags that the scalar calls raise. Only a returned double can
// lose a signalling NaN, so here none is lost.
void check_array(const Case &c, std::size_t mode, int flags)
{
    SCOPED_TRACE(std::string(c.what) + ", array form, rounding " + modes[mode].name);
    Array *const array = array_of(c.f);
    const std::uint64_t want =
        quiets_returned_snan && c.expected == returned_snan ? 0x7ff4000000000001 : c.expected[mode];
    const RoundingMode rounding(modes[mode].round);
    constexpr std::size_t n = 2 * 8 + 8 + 3;
    double p[n], x[n];
    for (double &v : p)
        v = c.p;
    std::feclearexcept(FE_ALL_EXCEPT);
    array(p, n, c.a, c.b, x);
    EXPECT_EQ(std::fetestexcept(ieee_flags), flags) << "flags of the array form";
    array(p, n, c.a, c.b, p);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_TRUE(same_result(bits(x[i]), want)) << "element " << i;
        EXPECT_TRUE(same_result(bits(p[i]), want)) << "element " << i << ", in place";
    }
}

TEST(FlatQuantile, EndpointsReturnTheBoundUntouched)
{
    for (const Case &c : endpoint_cases)
        for (std::size_t mode = 0; mode < 4; ++mode)
            check_array(c, mode, check(c, mode, true));
}

TEST(FlatQuantile, InteriorIsTheWeightedSumRoundedOnce)
{
    for (const Case &c : interior_cases)
        for (std::size_t mode = 0; mode < 4; ++mode)
            check_array(c, mode, check(c, mode, false));
}

// Every length up to 64 meets every mix of vector loop and tail; a long
// array takes another path (streaming stores past a few megabytes). The
// starts are off any vector alignment, and nothing past the end is written.
// Every element must be the scalar result, the endpoints among them.
TEST(FlatQuantile, ArrayMatchesScalarAtEveryLength)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 64; ++n)
        lengths.push_back(n);
    lengths.push_back((std::size_t(1) << 19) + 13);

    const std::uint64_t guard = 0x7ff4deadbeef0001;
    const double a = -3.5, b = 0x1.8p+7;
    std::uint64_t state = 1;
    for (std::size_t n : lengths) {
        std::vector<double> p(n + 3), x(n + 2);
        for (std::size_t i = 0; i < n; ++i) {
            state = state * 6364136223846793005 + 1442695040888963407;
            p[i + 3] = i % 17 == 5 ? 1 : i % 13 == 7 ? 0 : static_cast<double>(state >> 11) * 0x1p-53;
        }
        for (std::size_t mode = 0; mode < 4; ++mode) {
            const RoundingMode rounding(modes[mode].round);
            for (const auto &f : functions) {
                if (!f.quantile)
                    continue;
                x.assign(n + 2, from_bits(guard));
                f.array(&p[3], n, a, b, &x[1]);
                std::vector<double> in_place(p.begin() + 3, p.end());
                f.array(in_place.data(), n, a, b, in_place.data());
                std::size_t wrong = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    const std::uint64_t want = bits(f.scalar(p[i + 3], a, b));
                    wrong += (bits(x[i + 1]) != want) + (bits(in_place[i]) != want);
                }
                EXPECT_EQ(wrong, 0u) << f.name << ", n = " << n << ", rounding " << modes[mode].name;
                EXPECT_EQ(bits(x[0]), guard) << "n = " << n;
                EXPECT_EQ(bits(x[n + 1]), guard) << "n = " << n;
            }
        }
    }
}

// The quantile's proven error bound E (flat.h), in ulps of m = max(|a|, |b|).
double proven_bound(bool lower, std::size_t mode, double m)
{
    const bool high = m >= 0x1p-969;
    switch (modes[mode].round) {
    case FE_TONEAREST:
        return lower && m >= 0x1p-1021 ? 1.25 : 1.5;
    case FE_TOWARDZERO:
        return lower && high ? 2 : 3;
    default:
        return lower && high ? 2 : 4;
    }
}

std::uint64_t next_word(void *state)
{
    std::uint64_t &s = *static_cast<std::uint64_t *>(state);
    s = s * 6364136223846793005 + 1442695040888963407;
    return s ^ s >> 29;
}

// The round trips through a quantile and its CDF (flat.h): exact at the
// ends; elsewhere within E + 1 units to nearest and E + 2 in the other
// modes, the unit ulp(M) / |b - a| for p and ulp(M) for x.
TEST(FlatQuantile, RoundTripsExactAtTheEndsWithinTheirBoundElsewhere)
{
    const struct {
        double a, b;
    } bounds[] = {{0.1, 0.7},
                  {-3, 7},
                  {10, 2},
                  {-1, 0.75},
                  {1e300, -1e300},
                  {0x1.fffffffffffdbp+0, 0x1.c1d28b4eee231p+0},
                  {-0x1.dd5ee8cdda475p-646, 0x1.dd5ee8cdda475p-646},
                  {-0x1p-1060, 0x1p-1062}};
    struct Pair {
        const char *name;
        Quantile quantile, cdf;
        bool lower;
    };
    const Pair pairs[] = {{"P, Pinv", Pinv, vqr_cdf_flat_P, true}, {"Q, Qinv", Qinv, vqr_cdf_flat_Q, false}};
    std::uint64_t state = 20270104;
    for (const Pair &f : pairs) {
        for (const auto &ab : bounds) {
            const double a = ab.a, b = ab.b, m = std::fmax(std::fabs(a), std::fabs(b));
            const double ulp = std::ldexp(1.0, std::max(std::ilogb(m), -1022) - 52);
            // From the probability that returns a, and from the one that returns b.
            const double at_a = f.lower ? 0 : 1, at_b = 1 - at_a;
            for (std::size_t mode = 0; mode < 4; ++mode) {
                SCOPED_TRACE(std::string(f.name) + " on " + show(bits(a)) + ", " + show(bits(b)) +
                             ", rounding " + modes[mode].name);
                const double allowed = proven_bound(f.lower, mode, m) + (mode == 0 ? 1 : 2);
                double farthest_p = 0, farthest_x = 0;
                {
                    const RoundingMode rounding(modes[mode].round);
                    EXPECT_EQ(bits(f.cdf(f.quantile(at_a, a, b), a, b)), bits(at_a));
                    EXPECT_EQ(bits(f.cdf(f.quantile(at_b, a, b), a, b)), bits(at_b));
                    EXPECT_EQ(bits(f.cdf(f.quantile(-0.0, a, b), a, b)), bits(0.0));
                    EXPECT_EQ(bits(f.quantile(f.cdf(a, a, b), a, b)), bits(a));
                    EXPECT_EQ(bits(f.quantile(f.cdf(b, a, b), a, b)), bits(b));
                    EXPECT_EQ(bits(f.quantile(f.cdf(a + (a - b), a, b), a, b)), bits(a));
                    EXPECT_EQ(bits(f.quantile(f.cdf(b + (b - a), a, b), a, b)), bits(b));
                }
                for (int i = 0; i < 20000; ++i) {
                    const double p = static_cast<double>(next_word(&state) >> 11) * 0x1p-53;
                    const double x = vqr_sample_flat(next_word, &state, a, b);
                    double p_back, x_back;
                    {
                        const RoundingMode rounding(modes[mode].round);
                        p_back = f.cdf(f.quantile(p, a, b), a, b);
                        x_back = f.quantile(f.cdf(x, a, b), a, b);
                    }
                    farthest_p = std::fmax(farthest_p, std::fabs(p_back - p) * (std::fabs(b - a) / ulp));
                    farthest_x = std::fmax(farthest_x, std::fabs(x_back - x) / ulp);
                }
                EXPECT_LE(farthest_p, allowed) << "p to the CDF of its quantile";
                EXPECT_LE(farthest_x, allowed) << "x to the quantile of its CDF";
            }
        }
    }
}

TEST(FlatQuantile, EmptyArrayReadsNothing)
{
    for (const auto &f : functions)
        if (f.quantile)
            f.array(nullptr, 0, 1, 2, nullptr);
}

} // namespace
