// SPDX-License-Identifier: MIT
// A driver for callgrind: runs one of the loops below over n elements, so
// that --toggle-collect=vqr_count_<what> counts exactly that loop and what
// it calls: each function's scalar calls (<what> its command) and its array
// form (<command>_array), the quantiles on probabilities and the others on
// x spread a little beyond [a, b], the functions of an interval from each
// such x to x + 2.5, the functions of the bounds (<what> its command) on
// bounds x and x + (b - a) for the same x, and an empty call. --list names
// them.
//
//   vqr-count <what> n
//   vqr-count --list
#include <vqr/flat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../distributions/api/functions.h"

extern "C" double vqr_bench_empty(double p, double a, double b);

extern "C" {
#define LOOPS(NAME, COMMAND, ...)                                                                            \
    __attribute__((noinline)) void vqr_count_##COMMAND(const double *p, std::size_t n, double a, double b,   \
                                                       double *x)                                            \
    {                                                                                                        \
        for (std::size_t i = 0; i < n; ++i)                                                                  \
            x[i] = vqr_##NAME(p[i], a, b);                                                                   \
    }                                                                                                        \
    __attribute__((noinline)) void vqr_count_##COMMAND##_array(const double *p, std::size_t n, double a,     \
                                                               double b, double *x)                          \
    {                                                                                                        \
        vqr_##NAME##_array(p, n, a, b, x);                                                                   \
    }
VQR_FUNCTIONS(LOOPS)
// The other ends of the intervals, made before a loop runs.
static std::vector<double> ends;
#define INTERVAL_LOOPS(NAME, COMMAND, ...)                                                                   \
    __attribute__((noinline)) void vqr_count_##COMMAND(const double *x0, std::size_t n, double a, double b,  \
                                                       double *x)                                            \
    {                                                                                                        \
        for (std::size_t i = 0; i < n; ++i)                                                                  \
            x[i] = vqr_##NAME(x0[i], ends[i], a, b);                                                         \
    }                                                                                                        \
    __attribute__((noinline)) void vqr_count_##COMMAND##_array(const double *x0, std::size_t n, double a,    \
                                                               double b, double *x)                          \
    {                                                                                                        \
        vqr_##NAME##_array(x0, ends.data(), n, a, b, x);                                                     \
    }
VQR_INTERVALS(INTERVAL_LOOPS)
#define STATISTIC_LOOP(NAME, COMMAND, ...)                                                                   \
    __attribute__((noinline)) void vqr_count_##COMMAND(const double *p, std::size_t n, double a, double b,   \
                                                       double *x)                                            \
    {                                                                                                        \
        for (std::size_t i = 0; i < n; ++i)                                                                  \
            x[i] = vqr_##NAME(p[i], p[i] + (b - a));                                                         \
    }
VQR_STATISTICS(STATISTIC_LOOP)
__attribute__((noinline)) void vqr_count_empty(const double *p, std::size_t n, double a, double b, double *x)
{
    for (std::size_t i = 0; i < n; ++i)
        x[i] = vqr_bench_empty(p[i], a, b);
}
}

int main(int argc, char **argv)
{
#define SCALAR(NAME, COMMAND, ARG, ...) {#COMMAND, vqr_count_##COMMAND, VQR_TAKES_PROBABILITY(ARG)},
#define ARRAY(NAME, COMMAND, ARG, ...)                                                                       \
    {#COMMAND "_array", vqr_count_##COMMAND##_array, VQR_TAKES_PROBABILITY(ARG)},
    const struct {
        const char *name;
        void (*loop)(const double *, std::size_t, double, double, double *);
        bool quantile;
#define INTERVAL_SCALAR(NAME, COMMAND, ...) {#COMMAND, vqr_count_##COMMAND, false},
#define INTERVAL_ARRAY(NAME, COMMAND, ...) {#COMMAND "_array", vqr_count_##COMMAND##_array, false},
#define STATISTIC(NAME, COMMAND, ...) {#COMMAND, vqr_count_##COMMAND, false},
    } loops[] = {{"empty", vqr_count_empty, true},
                 VQR_FUNCTIONS(SCALAR) VQR_FUNCTIONS(ARRAY) VQR_INTERVALS(INTERVAL_SCALAR)
                     VQR_INTERVALS(INTERVAL_ARRAY) VQR_STATISTICS(STATISTIC)};
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto &l : loops)
            std::printf("%s\n", l.name);
        return 0;
    }
    if (argc != 3)
        return 2;
    const std::size_t n = std::strtoul(argv[2], nullptr, 10);
    const double a = -3, b = 7;
    std::vector<double> p(n), v(n), x(n);
    ends.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = (static_cast<double>(i) + 0.5) / static_cast<double>(n);
        v[i] = a - 0.5 + (b - a + 1) * p[i];
        ends[i] = v[i] + 2.5;
    }

    // Bind every symbol first, so that lazy binding is not counted.
    double sink = vqr_bench_empty(0.5, 0, 1);
#define BIND(NAME, ...)                                                                                      \
    sink += vqr_##NAME(0.5, 0, 1);                                                                           \
    vqr_##NAME##_array(p.data(), 1, 0, 1, x.data());
    VQR_FUNCTIONS(BIND)
#define INTERVAL_BIND(NAME, ...)                                                                             \
    sink += vqr_##NAME(0.25, 0.5, 0, 1);                                                                     \
    vqr_##NAME##_array(p.data(), p.data(), 1, 0, 1, x.data());
    VQR_INTERVALS(INTERVAL_BIND)
#define BIND_STATISTIC(NAME, ...) sink += vqr_##NAME(0, 1);
    VQR_STATISTICS(BIND_STATISTIC)

    for (const auto &l : loops)
        if (std::strcmp(argv[1], l.name) == 0) {
            l.loop(l.quantile ? p.data() : v.data(), n, a, b, x.data());
            for (double r : x)
                sink += r;
            std::printf("%g\n", sink);
            return 0;
        }
    return 2;
}
