// SPDX-License-Identifier: MIT
// Measures the round trips through a quantile and its CDF: how often
// P(Pinv(p)) differs from p and Pinv(P(x)) from x (likewise Q and Qinv),
// and how far they land.
//
//   round_trip [--count N] [--seed S]
//
// With M = max(|a|, |b|), the distance of P(Pinv(p)) from p is given in
// units of ulp(M) / |b - a|, the distance of Pinv(P(x)) from x in ulps of
// M: the units in which docs/accuracy.md bounds them. p is uniform on
// (0, 1), x a draw of vqr_sample_flat between the bounds; the bounds are
// three fixed pairs, and pairs drawn as for the oracle (of every size, a
// quarter of them of opposite sign). A quantile that overflows (upward or
// downward, near the largest double) is counted and left out.
#include <vqr/flat.h>

#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <mpfr.h>

#include "cases.h"
#include "model.h"

namespace {

class Distance {
public:
    Distance()
    {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        mpfr_inits2(2200, d_, w_, static_cast<mpfr_ptr>(nullptr));
    }
    ~Distance() { mpfr_clears(d_, w_, static_cast<mpfr_ptr>(nullptr)); }
    Distance(const Distance &) = delete;
    Distance &operator=(const Distance &) = delete;

    // |y - x| / ulp(M), times |b - a| when scaled
    double operator()(double y, double x, double a, double b, bool scaled)
    {
        mpfr_set_d(d_, y, MPFR_RNDN);
        mpfr_sub_d(d_, d_, x, MPFR_RNDN);
        mpfr_abs(d_, d_, MPFR_RNDN);
        if (scaled) {
            mpfr_set_d(w_, b, MPFR_RNDN);
            mpfr_sub_d(w_, w_, a, MPFR_RNDN);
            mpfr_mul(d_, d_, w_, MPFR_RNDN);
            mpfr_abs(d_, d_, MPFR_RNDN);
        }
        const double m = std::fmax(std::fabs(a), std::fabs(b));
        int e;
        std::frexp(m, &e);
        mpfr_div_2si(d_, d_, m < 0x1p-1022 ? -1074 : e - 53, MPFR_RNDN);
        return mpfr_get_d(d_, MPFR_RNDU);
    }

private:
    mpfr_t d_, w_;
};

std::uint64_t next_word(void *random)
{
    return static_cast<oracle::Random *>(random)->next();
}

double finite_bound(oracle::Random &random)
{
    for (;;) {
        const double x = oracle::draw_bound(random);
        if (std::isfinite(x))
            return x;
    }
}

struct Figures {
    unsigned long long cases = 0, overflows = 0, p_moved = 0, x_moved = 0;
    double p_distance = 0, x_distance = 0;
};

using Quantile = double (*)(double, double, double);

void print(const char *pair, const char *bounds, int mode, const Figures &f)
{
    const double n = static_cast<double>(f.cases);
    std::printf("| %s | %s | %s | %llu | %.3g%% | %.4g | %.3g%% | %.4g | %llu |\n", pair, bounds,
                modes[mode].name, f.cases, 100.0 * static_cast<double>(f.p_moved) / n, f.p_distance,
                100.0 * static_cast<double>(f.x_moved) / n, f.x_distance, f.overflows);
}

} // namespace

int main(int argc, char **argv)
{
    std::uint64_t seed = std::random_device{}() * 0x100000001ull ^ std::random_device{}();
    unsigned long long count = 1000000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 0);
        else if (std::strcmp(argv[i], "--count") == 0)
            count = std::strtoull(argv[i + 1], nullptr, 0);
    }
    std::printf("seed %" PRIu64 ", %llu cases per pair, bounds and rounding mode\n\n", seed, count);
    std::printf(
        "| pair | bounds | rounding | cases | F(F^-1(p)) != p | farthest (ulp(M) / width) | "
        "F^-1(F(x)) != x | farthest (ulp of M) | overflows |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");

    struct Fixed {
        const char *name;
        double a, b;
    };
    const Fixed fixed[] = {{"[0.1, 0.7]", 0.1, 0.7}, {"[-3, 7]", -3, 7}, {"[10, 2]", 10, 2}, {"drawn", 0, 0}};
    struct Pair {
        const char *name;
        Quantile quantile, cdf;
    };
    const Pair pairs[] = {{"P, Pinv", vqr_cdf_flat_Pinv, vqr_cdf_flat_P},
                          {"Q, Qinv", vqr_cdf_flat_Qinv, vqr_cdf_flat_Q}};
    Distance distance;
    for (const Pair &pair : pairs) {
        for (const Fixed &bounds : fixed) {
            for (int mode = 0; mode < mode_count; ++mode) {
                Figures f;
                oracle::Random random(seed + static_cast<unsigned>(mode));
                for (unsigned long long i = 0; i < count; ++i) {
                    double a = bounds.a, b = bounds.b;
                    if (a == b) {
                        a = finite_bound(random), b = finite_bound(random);
                        if (random.below(4) == 0 && std::isfinite(std::ldexp(a, 2)))
                            b = std::ldexp(-a, static_cast<int>(random.below(5)) - 2);
                        if (a == b)
                            continue;
                    }
                    const double p = random.unit(), x = vqr_sample_flat(next_word, &random, a, b);
                    std::fesetround(modes[mode].round);
                    const double y = pair.quantile(p, a, b), p_back = pair.cdf(y, a, b);
                    const double x_back = pair.quantile(pair.cdf(x, a, b), a, b);
                    std::fesetround(FE_TONEAREST);
                    ++f.cases;
                    if (!std::isfinite(y) || !std::isfinite(x_back)) {
                        ++f.overflows;
                        continue;
                    }
                    if (p_back != p) {
                        ++f.p_moved;
                        f.p_distance = std::fmax(f.p_distance, distance(p_back, p, a, b, true));
                    }
                    if (x_back != x) {
                        ++f.x_moved;
                        f.x_distance = std::fmax(f.x_distance, distance(x_back, x, a, b, false));
                    }
                }
                print(pair.name, bounds.name, mode, f);
            }
        }
    }
    return 0;
}
