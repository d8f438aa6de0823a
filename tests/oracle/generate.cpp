// SPDX-License-Identifier: MIT
// Writes test vectors for the replay program: the inputs and, for each
// function and rounding mode, the bits that the MPFR model gives.
//
//   vqr-oracle [--cdf | --log | --log-quantile | --fma | --statistics | --interval] [--seed S]
//              [--count N]
//
// One line per case: P a b, then the results of each quantile in the order
// of the library's table (Pinv, Qinv) to nearest, downward, upward and
// toward zero, each as 16 hex digits of its bit pattern, or "nan" where any
// NaN is right. Consecutive lines with the same a and b form a group. With
// --cdf, the cases are x a b and the results of the functions of x (P, Q,
// pdf); with --log, the same for those in log space (logP, logQ, logpdf);
// with --log-quantile, lp a b and the quantiles of log-probabilities;
// with --fma, x y z and the fused multiply-add's four results; with
// --statistics, 0 a b and the results of the functions of the bounds
// (mean, variance, sd), one line a pair of bounds; with --interval, x0 x1
// a b and the results of the functions of an interval (interval,
// loginterval), x0 and x1 drawn as the CDFs' x are, paired, ordered,
// reversed, a few ulps apart, or one of them infinite. The
// first line records the seed; the seed is also printed on standard error,
// and a run is repeated by passing it back.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "../../distributions/api/functions.h"
#include "../bits.h"
#include "cases.h"
#include "model.h"

namespace {

void put(std::uint64_t u, std::string &line)
{
    char word[20];
    std::snprintf(word, sizeof word, " %016" PRIx64, u);
    line += word;
}

void put(const oracle::Result &r, std::string &line)
{
    if (r.any_nan)
        line += " nan";
    else
        put(r.bits, line);
}

[[noreturn]] void usage()
{
    std::fputs(
        "usage: vqr-oracle [--cdf | --log | --log-quantile | --fma | --statistics | --interval] [--seed S]"
        " [--count N]\n",
        stderr);
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    std::uint64_t seed = std::random_device{}() * 0x100000001ull ^ std::random_device{}();
    unsigned long long count = 1000000;
    bool fma = false, cdf = false, log = false, statistics = false, interval = false, log_quantile = false;
    for (int i = 1; i < argc; ++i) {
        char *end = nullptr;
        if (std::strcmp(argv[i], "--interval") == 0) {
            interval = true;
            continue;
        }
        if (std::strcmp(argv[i], "--log-quantile") == 0) {
            log_quantile = true;
            continue;
        }
        if (std::strcmp(argv[i], "--fma") == 0 || std::strcmp(argv[i], "--cdf") == 0 ||
            std::strcmp(argv[i], "--log") == 0 || std::strcmp(argv[i], "--statistics") == 0) {
            (argv[i][2] == 'f' ? fma : argv[i][2] == 'c' ? cdf : argv[i][2] == 'l' ? log : statistics) = true;
            continue;
        }
        if (i + 1 < argc && std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[++i], &end, 0);
        else if (i + 1 < argc && std::strcmp(argv[i], "--count") == 0)
            count = std::strtoull(argv[++i], &end, 0);
        else
            usage();
        if (*end != '\0')
            usage();
    }
    std::fprintf(stderr, "vqr-oracle: seed %" PRIu64 ", %llu cases\n", seed, count);
    std::printf("# seed %" PRIu64 "\n", seed);

    // Each function's model, named as its command, whether it takes a
    // probability, and whether it works in log space.
    const struct {
        oracle::Result (*model)(double, double, double, oracle::Rounding);
        bool quantile, log, log_quantile;
    } functions[] = {
#define MODEL(NAME, COMMAND, ARG, ...)                                                                       \
    {oracle::COMMAND, VQR_TAKES_PROBABILITY(ARG), VQR_IN_LOG_SPACE(COMMAND), VQR_TAKES_LOG_PROBABILITY(ARG)},
        VQR_FUNCTIONS(MODEL)
#undef MODEL
    };
    oracle::Result (*const of_bounds[])(double, double, oracle::Rounding) = {
#define MODEL(NAME, COMMAND, ...) oracle::COMMAND,
        VQR_STATISTICS(MODEL)
#undef MODEL
    };
    oracle::Result (*const of_interval[])(double, double, double, double, oracle::Rounding) = {
#define MODEL(NAME, COMMAND, ...) oracle::COMMAND,
        VQR_INTERVALS(MODEL)
#undef MODEL
    };
    oracle::Random random(seed);
    std::string line;
    if (interval) {
        for (unsigned long long written = 0; written < count;) {
            const oracle::Group g = oracle::draw_cdf_group(random);
            const std::size_t n = g.first.size();
            for (std::size_t i = 0; i < n && written < count; ++i, ++written) {
                double x0 = g.first[i], x1 = g.first[random.below(n)];
                switch (random.below(6)) {
                case 0: // as drawn, either order
                    break;
                case 1: { // ordered
                    const double lower = std::fmin(x0, x1);
                    x1 = std::fmax(x0, x1);
                    x0 = lower;
                    break;
                }
                case 2: // a few ulps apart
                    x1 = x0;
                    for (int k = 1 + static_cast<int>(random.below(3)); k > 0; --k)
                        x1 = std::nextafter(x1, HUGE_VAL);
                    break;
                case 3:
                    x0 = -HUGE_VAL;
                    break;
                case 4:
                    x1 = HUGE_VAL;
                    break;
                default: // the whole support but a few ulps at an end
                    x0 = std::nextafter(std::fmin(g.a, g.b), random.below(2) ? -HUGE_VAL : HUGE_VAL);
                    x1 = random.below(2) ? std::fmax(g.a, g.b) : x1;
                }
                line.clear();
                for (double v : {x0, x1, g.a, g.b})
                    put(bits(v), line);
                for (const auto model : of_interval)
                    for (int r = 0; r < mode_count; ++r)
                        put(model(x0, x1, g.a, g.b, static_cast<oracle::Rounding>(r)), line);
                line += '\n';
                std::fputs(line.c_str() + 1, stdout);
            }
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (statistics) {
        for (unsigned long long written = 0; written < count; ++written) {
            const oracle::Group g = oracle::draw_cdf_group(random);
            line.clear();
            for (double v : {0.0, g.a, g.b})
                put(bits(v), line);
            for (const auto model : of_bounds)
                for (int r = 0; r < mode_count; ++r)
                    put(model(g.a, g.b, static_cast<oracle::Rounding>(r)), line);
            line += '\n';
            std::fputs(line.c_str() + 1, stdout);
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (fma) {
        for (unsigned long long written = 0; written < count; ++written) {
            const oracle::Triple t = oracle::draw_triple(random);
            line.clear();
            for (double v : {t.x, t.y, t.z})
                put(bits(v), line);
            for (int r = 0; r < mode_count; ++r)
                put(oracle::fma(t.x, t.y, t.z, static_cast<oracle::Rounding>(r)), line);
            line += '\n';
            std::fputs(line.c_str() + 1, stdout);
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    for (unsigned long long written = 0; written < count;) {
        const oracle::Group g = log_quantile ? oracle::draw_log_quantile_group(random)
                                : cdf || log ? oracle::draw_cdf_group(random)
                                             : oracle::draw_group(random);
        for (std::size_t i = 0; i < g.first.size() && written < count; ++i, ++written) {
            line.clear();
            for (double x : {g.first[i], g.a, g.b})
                put(bits(x), line);
            for (const auto &f : functions)
                if (log_quantile ? f.log_quantile
                                 : !f.log_quantile && f.quantile == !(cdf || log) && f.log == log)
                    for (int r = 0; r < mode_count; ++r)
                        put(f.model(g.first[i], g.a, g.b, static_cast<oracle::Rounding>(r)), line);
            line += '\n';
            std::fputs(line.c_str() + 1, stdout);
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
