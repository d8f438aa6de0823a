// SPDX-License-Identifier: MIT
// How often Boost.Math and R's standalone mathlib give a correctly rounded
// log CDF, log survival function, log density, entropy, mean and variance
// of the flat distribution, the quantile of a log-probability (with
// Julia's definition of it written out), and an interval's probability and
// its log as differences of their CDFs (with Julia's logdiffcdf as its
// documentation defines it, log(cdf(d, x1) - cdf(d, x0)), on the CDF
// (x - a) / (b - a)), on the data of bench/peers.py (SciPy's side):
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

    // Intervals: ordered pairs uniform in [a, b]; x1 a few ulps above x0;
    // the support but the 2^16 doubles above a, and but those below b.
    std::vector<std::pair<double, double>> spread(1000000), short_(1000000), all_but(2 << 16);
    for (auto &p : spread) {
        const double u = a + (b - a) * unit(random), v = a + (b - a) * unit(random);
        p = {std::fmin(u, v), std::fmax(u, v)};
    }
    for (auto &p : short_) {
        p.first = a + (b - a) * unit(random);
        p.second = p.first;
        for (int k = 1 + static_cast<int>(random() % 16); k > 0; --k)
            p.second = std::nextafter(p.second, INFINITY);
    }
    for (std::size_t i = 0; i < above_a.size(); ++i) {
        all_but[i] = {above_a[i], b};
        all_but[above_a.size() + i] = {a, below_b[i]};
    }
    const struct {
        const char *name;
        const std::vector<std::pair<double, double>> *x;
    } intervals[] = {{"x0 < x1 uniform in [a, b]", &spread},
                     {"x1 1 to 16 ulps above x0", &short_},
                     {"all of [a, b] but 1 to 2^16 ulps at an end", &all_but}};
    const auto julia_cdf = [](double v) { return v <= a ? 0.0 : v >= b ? 1.0 : (v - a) / (b - a); };
    const struct {
        const char *function;
        G ours;
        const char *peer;
        G theirs;
    } of_interval[] = {
        {"interval", [](double x0, double x1) { return vqr_cdf_flat_interval(x0, x1, a, b); },
         "Boost cdf difference",
         [&](double x0, double x1) { return boost::math::cdf(u, x1) - boost::math::cdf(u, x0); }},
        {"interval", [](double x0, double x1) { return vqr_cdf_flat_interval(x0, x1, a, b); },
         "R punif difference",
         [](double x0, double x1) { return punif(x1, a, b, 1, 0) - punif(x0, a, b, 1, 0); }},
        {"loginterval", [](double x0, double x1) { return vqr_cdf_flat_loginterval(x0, x1, a, b); },
         "Boost log of the difference",
         [&](double x0, double x1) { return std::log(boost::math::cdf(u, x1) - boost::math::cdf(u, x0)); }},
        {"loginterval", [](double x0, double x1) { return vqr_cdf_flat_loginterval(x0, x1, a, b); },
         "R log of the difference",
         [](double x0, double x1) { return std::log(punif(x1, a, b, 1, 0) - punif(x0, a, b, 1, 0)); }},
        {"loginterval", [](double x0, double x1) { return vqr_cdf_flat_loginterval(x0, x1, a, b); },
         "Julia logdiffcdf, as defined",
         [&](double x0, double x1) { return std::log(julia_cdf(x1) - julia_cdf(x0)); }},
    };
    std::printf(
        "\n| function | peer | data | not correctly rounded | largest error, ulps | infinite |\n"
        "|---|---|---|---|---|---|\n");
    for (const auto &f : of_interval)
        for (const auto &s : intervals) {
            Tally t;
            for (const auto &p : *s.x)
                t.add(f.theirs(p.first, p.second), f.ours(p.first, p.second));
            t.put(f.function, f.peer, s.name);
        }
    // Next to 1: the support but its first double above a.
    const double x0 = std::nextafter(a, b);
    std::printf(
        "\nloginterval(%a, %g) on [%g, %g]: vqr %a; Boost %a, R %a, Julia's definition %a\n", x0, b, a, b,
        vqr_cdf_flat_loginterval(x0, b, a, b), std::log(boost::math::cdf(u, b) - boost::math::cdf(u, x0)),
        std::log(punif(b, a, b, 1, 0) - punif(x0, a, b, 1, 0)), std::log(julia_cdf(b) - julia_cdf(x0)));
    return 0;
}
