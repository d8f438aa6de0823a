// SPDX-License-Identifier: MIT
// How often Boost.Math and R's standalone mathlib give a correctly rounded
// log CDF, log survival function, log density, entropy, mean and variance
// of the flat distribution, and quantile of a log-probability (with
// Julia's definition of it written out), on the data of bench/peers.py (SciPy's side):
// each result against vqr's, which the oracle holds to MPFR, counting the
// results that differ, the largest error in ulps, and the infinities where
// the value is finite.
//
//   vqr-peers
#include <vqr/flat.h>

#include <boost/math/distributions/uniform.hpp>

#define MATHLIB_STANDALONE
#include <Rmath.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

std::uint64_t bits(double x)
{
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// |got - exact| in ulps of exact (2^-1074 below the normals).
double ulps(double got, double exact)
{
    if (got == exact)
        return 0;
    if (!std::isfinite(got))
        return INFINITY;
    int e;
    std::frexp(exact, &e);
    const double ulp = std::ldexp(1.0, (e - 53 > -1074 ? e - 53 : -1074));
    return std::fabs(got - exact) / ulp;
}

struct Tally {
    long n = 0, wrong = 0, infinite = 0;
    double worst = 0;
    void add(double got, double exact)
    {
        ++n;
        if (bits(got) == bits(exact) || (got == 0 && exact == 0))
            return;
        ++wrong;
        if (std::isfinite(exact) && !std::isfinite(got))
            ++infinite;
        else
            worst = std::fmax(worst, ulps(got, exact));
    }
    void put(const char *function, const char *peer, const char *data) const
    {
        std::printf("| %s | %s | %s (%ld) | %ld (%.1f%%) | %.3g | %ld |\n", function, peer, data, n, wrong,
                    100.0 * wrong / n, worst, infinite);
    }
};

constexpr double a = -3, b = 7;

} // namespace

int main()
{
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> unit(0, 1);
    // x: uniform in [a, b], and the 2^16 doubles below b and above a.
    std::vector<double> inside(1000000), below_b(1 << 16), above_a(1 << 16);
    for (double &x : inside)
        x = a + (b - a) * unit(random);
    double x = b;
    for (double &v : below_b)
        v = x = std::nextafter(x, a);
    x = a;
    for (double &v : above_a)
        v = x = std::nextafter(x, b);
    const struct {
        const char *name;
        const std::vector<double> *x;
    } sets[] = {{"x uniform in [a, b]", &inside},
                {"x within 2^16 ulps below b", &below_b},
                {"x within 2^16 ulps above a", &above_a}};

    const boost::math::uniform_distribution<double> u(a, b);
    using F = std::function<double(double)>;
    const struct {
        const char *function;
        F ours;
        const char *peer;
        F theirs;
    } of_x[] = {
        {"logcdf", [](double v) { return vqr_cdf_flat_logP(v, a, b); }, "Boost log(cdf)",
         [&](double v) { return std::log(boost::math::cdf(u, v)); }},
        {"logcdf", [](double v) { return vqr_cdf_flat_logP(v, a, b); }, "R punif(log.p)",
         [](double v) { return punif(v, a, b, 1, 1); }},
        {"logsf", [](double v) { return vqr_cdf_flat_logQ(v, a, b); }, "Boost log(cdf(complement))",
         [&](double v) { return std::log(boost::math::cdf(boost::math::complement(u, v))); }},
        {"logsf", [](double v) { return vqr_cdf_flat_logQ(v, a, b); }, "R punif(lower = 0, log.p)",
         [](double v) { return punif(v, a, b, 0, 1); }},
        {"logpdf", [](double v) { return vqr_logpdf_flat(v, a, b); }, "Boost log(pdf)",
         [&](double v) { return std::log(boost::math::pdf(u, v)); }},
        {"logpdf", [](double v) { return vqr_logpdf_flat(v, a, b); }, "R dunif(log)",
         [](double v) { return dunif(v, a, b, 1); }},
    };
    std::printf(
        "a = %g, b = %g\n\n"
        "| function | peer | data | not correctly rounded | largest error, ulps | infinite |\n"
        "|---|---|---|---|---|---|\n",
        a, b);
    for (const auto &f : of_x)
        for (const auto &s : sets) {
            Tally t;
            for (double v : *s.x)
                t.add(f.theirs(v), f.ours(v));
            t.put(f.function, f.peer, s.name);
        }

    // Log-probabilities: logs of uniform probabilities, and within 2^-30
    // of 0 (probabilities next to 1, where exp(lp) keeps few digits of
    // 1 - e^lp, the distance to the far bound).
    std::vector<double> logs(1000000), near_zero(1000000);
    for (double &v : logs)
        v = std::log(unit(random));
    for (double &v : near_zero)
        v = -0x1p-30 * unit(random);
    const struct {
        const char *name;
        const std::vector<double> *lp;
    } log_sets[] = {{"lp = log u, u uniform in (0, 1)", &logs}, {"lp uniform in (-2^-30, 0)", &near_zero}};
    const struct {
        const char *function;
        F ours;
        const char *peer;
        F theirs;
    } of_lp[] = {
        {"logPinv", [](double v) { return vqr_cdf_flat_logPinv(v, a, b); }, "Boost quantile(exp(lp))",
         [&](double v) { return boost::math::quantile(u, std::exp(v)); }},
        {"logPinv", [](double v) { return vqr_cdf_flat_logPinv(v, a, b); }, "R qunif(log.p)",
         [](double v) { return qunif(v, a, b, 1, 1); }},
        {"logPinv", [](double v) { return vqr_cdf_flat_logPinv(v, a, b); },
         "Julia invlogcdf: a + exp(lp) (b - a)", [](double v) { return a + std::exp(v) * (b - a); }},
        {"logQinv", [](double v) { return vqr_cdf_flat_logQinv(v, a, b); },
         "Boost quantile(complement(exp(lq)))",
         [&](double v) { return boost::math::quantile(boost::math::complement(u, std::exp(v))); }},
        {"logQinv", [](double v) { return vqr_cdf_flat_logQinv(v, a, b); }, "R qunif(lower = 0, log.p)",
         [](double v) { return qunif(v, a, b, 0, 1); }},
        {"logQinv", [](double v) { return vqr_cdf_flat_logQinv(v, a, b); },
         "Julia invlogccdf: b + exp(lq) (a - b)", [](double v) { return b + std::exp(v) * (a - b); }},
    };
    std::printf(
        "\n| function | peer | data | not correctly rounded | largest error, ulps "
        "| infinite |\n|---|---|---|---|---|---|\n");
    for (const auto &f : of_lp)
        for (const auto &s : log_sets) {
            Tally t;
            for (double v : *s.lp)
                t.add(f.theirs(v), f.ours(v));
            t.put(f.function, f.peer, s.name);
        }
    // On [0, 1] next to lq = 0 the quantile is 1 - e^lq, about -lq: what
    // exp(lq) rounded keeps of it is its absolute error, not its digits.
    const boost::math::uniform_distribution<double> unit_interval(0, 1);
    const struct {
        const char *peer;
        F theirs;
    } on_unit[] = {
        {"Boost quantile(complement(exp(lq)))",
         [&](double v) {
             return boost::math::quantile(boost::math::complement(unit_interval, std::exp(v)));
         }},
        {"R qunif(lower = 0, log.p)", [](double v) { return qunif(v, 0, 1, 0, 1); }},
        {"Julia invlogccdf: b + exp(lq) (a - b)", [](double v) { return 1 - std::exp(v); }},
    };
    for (const auto &f : on_unit) {
        Tally t;
        for (double v : near_zero)
            t.add(f.theirs(v), vqr_cdf_flat_logQinv(v, 0, 1));
        t.put("logQinv on [0, 1]", f.peer, "lq uniform in (-2^-30, 0)");
    }

    // Bounds: ordinary ones (a in [-10, 10], width in (0, 20)), large ones
    // (both in [1.5e308, 1.7e308]), widths whose square overflows but not
    // their variance (0 and [1.4e154, 4.6e154]), and the widest (|a|, |b|
    // in [1e307, DBL_MAX], opposite signs).
    std::vector<std::pair<double, double>> ordinary(1000000), large(100000), square(100000), wide(100000);
    for (auto &p : ordinary) {
        p.first = 20 * unit(random) - 10;
        p.second = p.first + 20 * unit(random);
    }
    for (auto &p : large)
        p = {1.5e308 + 2e307 * unit(random), 1.5e308 + 2e307 * unit(random)};
    for (auto &p : square)
        p = {0, 1.4e154 + 3.2e154 * unit(random)};
    for (auto &p : wide)
        p = {-1e307 - 1.6e308 * unit(random), 1e307 + 1.6e308 * unit(random)};
    const struct {
        const char *name;
        const std::vector<std::pair<double, double>> *bounds;
    } pairs[] = {{"ordinary bounds", &ordinary},
                 {"bounds in [1.5e308, 1.7e308]", &large},
                 {"0 and b in [1.4e154, 4.6e154]", &square},
                 {"opposite signs, magnitudes in [1e307, 1.7e308]", &wide}};
    using G = std::function<double(double, double)>;
    const auto boost_of = [](double (*f)(const boost::math::uniform_distribution<double> &)) {
        return [f](double lo, double hi) { return f(boost::math::uniform_distribution<double>(lo, hi)); };
    };
    const struct {
        const char *function;
        G ours, theirs;
    } of_bounds[] = {
        {"entropy", vqr_stat_flat_entropy, boost_of([](const boost::math::uniform_distribution<double> &d) {
             return boost::math::entropy(d);
         })},
        {"mean", vqr_stat_flat_mean,
         boost_of([](const boost::math::uniform_distribution<double> &d) { return boost::math::mean(d); })},
        {"variance", vqr_stat_flat_variance, boost_of([](const boost::math::uniform_distribution<double> &d) {
             return boost::math::variance(d);
         })},
    };
    std::printf(
        "\n| function | peer | data | not correctly rounded | largest error, ulps "
        "| infinite |\n|---|---|---|---|---|---|\n");
    for (const auto &f : of_bounds)
        for (const auto &s : pairs) {
            Tally t;
            for (const auto &p : *s.bounds) {
                const double lo = std::fmin(p.first, p.second), hi = std::fmax(p.first, p.second);
                if (lo < hi)
                    t.add(f.theirs(lo, hi), f.ours(lo, hi));
            }
            t.put(f.function, "Boost", s.name);
        }
    return 0;
}
