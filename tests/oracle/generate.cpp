// SPDX-License-Identifier: MIT
// Writes test vectors for the replay program: the inputs and, for each
// function and rounding mode, the bits that the MPFR model gives.
//
//   vqr-oracle [--cdf | --log | --log-quantile | --fma | --statistics] [--seed S] [--count N]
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
// (mean, variance, sd), one line a pair of bounds. The
// first line records the seed; the seed is also printed on standard error,
// and a run is repeated by passing it back.
#include <cinttypes>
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
        "usage: vqr-oracle [--cdf | --log | --log-quantile | --fma | --statistics] [--seed S] [--count N]\n",
        stderr);
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    std::uint64_t seed = std::random_device{}() * 0x100000001ull ^ std::random_device{}();
    unsigned long long count = 1000000;
    bool fma = false, cdf = false, log = false, statistics = false, log_quantile = false;
    for (int i = 1; i < argc; ++i) {
        char *end = nullptr;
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
    oracle::Random random(seed);
    std::string line;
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
