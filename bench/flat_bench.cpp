// SPDX-License-Identifier: MIT
// Time per element of the flat quantiles, CDFs and density, their floors
// and their peers, and of the moments' kernels against their naive
// formulas, for n = 4096 (in cache) and n = 2^22 (in memory).
//
// Throughput: independent elements. Latency: each result is the next
// probability, on bounds (0.25, 0.75) that keep it inside (0, 1).
#include <vqr/flat.h>

#include <benchmark/benchmark.h>

#include <boost/math/distributions/uniform.hpp>

#define MATHLIB_STANDALONE
#include <Rmath.h>

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "../distributions/api/functions.h"
#include "dispatch/builds.h"

extern "C" double vqr_bench_empty(double p, double a, double b);

namespace {

constexpr double a = -3, b = 7;

struct Data {
    std::vector<double> p, x;
    explicit Data(std::size_t n) : p(n), x(n)
    {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> unit(0, 1);
        for (double &v : p)
            v = unit(random);
    }
};

// Time per element is the time per iteration over n (bench/ratios.py).
void per_element(benchmark::State &state, std::size_t n)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

template <class F> void throughput(benchmark::State &state, F f)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Data d(n);
    for (auto _ : state) {
        f(d.p.data(), n, d.x.data());
        benchmark::DoNotOptimize(d.x.data());
        benchmark::ClobberMemory();
    }
    per_element(state, n);
}

template <class G> void latency(benchmark::State &state, G g)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    double v = 0.3;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i)
            v = g(v);
        benchmark::DoNotOptimize(v);
    }
    per_element(state, n);
}

// The array form in place.
void Pinv_array_in_place(benchmark::State &state)
{
    throughput(state, [](const double *, std::size_t n, double *x) {
        vqr_cdf_flat_Pinv_array(x, n, 0.25, 0.75, x);
    });
}

// Floors.
void empty_call(benchmark::State &state)
{
    throughput(state, [](const double *p, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = vqr_bench_empty(p[i], a, b);
    });
}
void empty_call_latency(benchmark::State &state)
{
    latency(state, [](double v) { return vqr_bench_empty(v, 0.25, 0.75); });
}
void memcpy_floor(benchmark::State &state)
{
    throughput(state,
               [](const double *p, std::size_t n, double *x) { std::memcpy(x, p, n * sizeof(double)); });
}
void fma_loop(benchmark::State &state)
{
    throughput(state, [](const double *p, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = std::fma(p[i], b - a, a);
    });
}

// Peers.
void boost_quantile(benchmark::State &state)
{
    throughput(state, [](const double *p, std::size_t n, double *x) {
        const boost::math::uniform_distribution<double> u(a, b);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = boost::math::quantile(u, p[i]);
    });
}
void boost_quantile_complement(benchmark::State &state)
{
    throughput(state, [](const double *p, std::size_t n, double *x) {
        const boost::math::uniform_distribution<double> u(a, b);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = boost::math::quantile(boost::math::complement(u, p[i]));
    });
}
void R_qunif(benchmark::State &state)
{
    throughput(state, [](const double *p, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = qunif(p[i], a, b, 1, 0);
    });
}
void R_qunif_upper(benchmark::State &state)
{
    throughput(state, [](const double *p, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = qunif(p[i], a, b, 0, 0);
    });
}

// The CDFs and the density, on x spread a little beyond [a, b].
template <class F> void cdf_throughput(benchmark::State &state, F f)
{
    throughput(state, [f](const double *p, std::size_t n, double *x) {
        static std::vector<double> spread;
        if (spread.size() != n) {
            spread.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                spread[i] = a - 0.5 + (b - a + 1) * p[i];
        }
        f(spread.data(), n, x);
    });
}

// Each function of the library's table: its scalar calls through the
// shared library and its array form, the quantiles on probabilities and the
// others on x; and the quantiles' latency.
template <auto scalar, bool quantile> void scalar_calls(benchmark::State &state)
{
    const auto loop = [](const double *v, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = scalar(v[i], a, b);
    };
    if constexpr (quantile)
        throughput(state, loop);
    else
        cdf_throughput(state, loop);
}
template <auto array, bool quantile> void array_form(benchmark::State &state)
{
    const auto loop = [](const double *v, std::size_t n, double *x) { array(v, n, a, b, x); };
    if constexpr (quantile)
        throughput(state, loop);
    else
        cdf_throughput(state, loop);
}
template <auto scalar> void scalar_latency(benchmark::State &state)
{
    latency(state, [](double v) { return scalar(v, 0.25, 0.75); });
}

// The floor: the naive quotient with a branch-free clamp, vectorized for
// this machine.
void naive_cdf_loop(benchmark::State &state)
{
    cdf_throughput(state, [](const double *v, std::size_t n, double *x) {
        const double inverse = 1 / (b - a);
        for (std::size_t i = 0; i < n; ++i) {
            const double q = (v[i] - a) * inverse;
            x[i] = q < 0 ? 0 : q > 1 ? 1 : q;
        }
    });
}
void boost_cdf(benchmark::State &state)
{
    cdf_throughput(state, [](const double *v, std::size_t n, double *x) {
        const boost::math::uniform_distribution<double> u(a, b);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = boost::math::cdf(u, v[i]);
    });
}
void boost_cdf_complement(benchmark::State &state)
{
    cdf_throughput(state, [](const double *v, std::size_t n, double *x) {
        const boost::math::uniform_distribution<double> u(a, b);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = boost::math::cdf(boost::math::complement(u, v[i]));
    });
}
void boost_pdf(benchmark::State &state)
{
    cdf_throughput(state, [](const double *v, std::size_t n, double *x) {
        const boost::math::uniform_distribution<double> u(a, b);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = boost::math::pdf(u, v[i]);
    });
}
void R_punif(benchmark::State &state)
{
    cdf_throughput(state, [](const double *v, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = punif(v[i], a, b, 1, 0);
    });
}
void R_punif_upper(benchmark::State &state)
{
    cdf_throughput(state, [](const double *v, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = punif(v[i], a, b, 0, 0);
    });
}
void R_dunif(benchmark::State &state)
{
    cdf_throughput(state, [](const double *v, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = dunif(v[i], a, b, 0);
    });
}

// The array CDFs in each rounding mode, set around the timed loop, and on
// x86 each build of the library's loop, whatever this processor would
// choose.
template <int mode, class F> void in_mode(benchmark::State &state, F f)
{
    const int caller = std::fegetround();
    std::fesetround(mode);
    cdf_throughput(state, f);
    std::fesetround(caller);
}
void P_array_downward(benchmark::State &state)
{
    in_mode<FE_DOWNWARD>(
        state, [](const double *v, std::size_t n, double *x) { vqr_cdf_flat_P_array(v, n, a, b, x); });
}
void P_array_upward(benchmark::State &state)
{
    in_mode<FE_UPWARD>(
        state, [](const double *v, std::size_t n, double *x) { vqr_cdf_flat_P_array(v, n, a, b, x); });
}
void Q_array_toward_zero(benchmark::State &state)
{
    in_mode<FE_TOWARDZERO>(
        state, [](const double *v, std::size_t n, double *x) { vqr_cdf_flat_Q_array(v, n, a, b, x); });
}

// Sampling, n = 2^20 draws on [a, b): the library's forms and the affine
// map a + (b - a) u, u = (w >> 11) 2^-53, each with SplitMix64 called
// through a pointer (which the compiler cannot see through).
std::uint64_t splitmix64(void *state)
{
    std::uint64_t &s = *static_cast<std::uint64_t *>(state);
    std::uint64_t z = s += 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}
std::uint64_t (*volatile generator)(void *) = splitmix64;

template <class F> void draws(benchmark::State &state, F f)
{
    std::vector<double> x(static_cast<std::size_t>(state.range(0)));
    std::uint64_t seed = 1;
    const auto next = generator;
    for (auto _ : state) {
        f(next, &seed, x);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    per_element(state, x.size());
}

void sample_array(benchmark::State &state)
{
    draws(state, [](auto next, void *s, std::vector<double> &x) {
        vqr_sample_flat_array(next, s, x.size(), a, b, x.data());
    });
}

void sample_scalar(benchmark::State &state)
{
    draws(state, [](auto next, void *s, std::vector<double> &x) {
        for (double &v : x)
            v = vqr_sample_flat(next, s, a, b);
    });
}

void affine_map(benchmark::State &state)
{
    draws(state, [](auto next, void *s, std::vector<double> &x) {
        for (double &v : x)
            v = a + (b - a) * (static_cast<double>(next(s) >> 11) * 0x1p-53);
    });
}

// Words a draw reads, on the intervals that make it read most: the widest
// lattices (W = 2^63 on [-1, 1), not a power of two on [-1, 0.75)),
// bounds that are not on the lattice, cells of few doubles.
void sample_words(benchmark::State &state, double lo, double hi)
{
    struct Counting {
        std::uint64_t seed = 1, words = 0;
    } c;
    const auto next = [](void *p) -> std::uint64_t {
        auto &c = *static_cast<Counting *>(p);
        ++c.words;
        return splitmix64(&c.seed);
    };
    std::vector<double> x(1 << 20);
    std::uint64_t drawn = 0;
    for (auto _ : state) {
        vqr_sample_flat_array(next, &c, x.size(), lo, hi, x.data());
        drawn += x.size();
    }
    state.counters["words_per_draw"] = static_cast<double>(c.words) / static_cast<double>(drawn);
}

// The moments' kernels, one call an element, on bounds as a caller might
// have them (a in [-10, 10], the width in (0, 20)), against the naive
// formulas inline (vectorized for this machine) and through a call.
struct Bounds {
    std::vector<double> a, b, x;
    explicit Bounds(std::size_t n) : a(n), b(n), x(n)
    {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> unit(0, 1);
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = 20 * unit(random) - 10;
            b[i] = a[i] + 20 * unit(random);
        }
    }
};
template <class F> void over_bounds(benchmark::State &state, F f)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Bounds d(n);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i)
            d.x[i] = f(d.a[i], d.b[i]);
        benchmark::DoNotOptimize(d.x.data());
        benchmark::ClobberMemory();
    }
    per_element(state, n);
}
void moment_calls(benchmark::State &state, double (*f)(double, double) noexcept)
{
    over_bounds(state, f);
}
[[gnu::noinline]] double naive_mean(double a, double b) noexcept
{
    return (a + b) / 2;
}
[[gnu::noinline]] double naive_variance(double a, double b) noexcept
{
    return (b - a) * (b - a) / 12;
}
[[gnu::noinline]] double naive_sd(double a, double b) noexcept
{
    return std::fabs(b - a) / std::sqrt(12.0);
}
[[gnu::noinline]] double naive_entropy(double a, double b) noexcept
{
    return std::log(std::fabs(b - a));
}
void naive_inline_mean(benchmark::State &state)
{
    over_bounds(state, [](double a, double b) { return (a + b) / 2; });
}
void naive_inline_variance(benchmark::State &state)
{
    over_bounds(state, [](double a, double b) { return (b - a) * (b - a) / 12; });
}
void naive_inline_sd(benchmark::State &state)
{
    over_bounds(state, [](double a, double b) { return std::fabs(b - a) / std::sqrt(12.0); });
}

// log P = log((x - a) / (b - a)) for x inside (a, b), naively through the C
// library's log.
void log_P_naive(benchmark::State &state)
{
    cdf_throughput(state, [](const double *x, std::size_t n, double *out) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::log((x[i] - a) / (b - a));
    });
}

// The latency of log P and of its naive form: each call's x is 5 plus the
// last value, which settles near 4.74, inside (a, b).
void logP_scalar_latency(benchmark::State &state)
{
    latency(state, [](double v) { return 5 + vqr_cdf_flat_logP(v, a, b); });
}
void log_P_naive_latency(benchmark::State &state)
{
    latency(state, [](double v) { return 5 + std::log((v - a) / (b - a)); });
}

} // namespace

#define SIZES Arg(4096)->Arg(1 << 22)
BENCHMARK(sample_array)->Arg(1 << 20);
BENCHMARK(sample_scalar)->Arg(1 << 20);
BENCHMARK(affine_map)->Arg(1 << 20);
BENCHMARK_CAPTURE(sample_words, -3_7, -3.0, 7.0)->Iterations(64);
BENCHMARK_CAPTURE(sample_words, 0_1, 0.0, 1.0)->Iterations(64);
BENCHMARK_CAPTURE(sample_words, -1_1, -1.0, 1.0)->Iterations(64);
BENCHMARK_CAPTURE(sample_words, -1_0.75, -1.0, 0.75)->Iterations(64);
BENCHMARK_CAPTURE(sample_words, -3_5, -3.0, 5.0)->Iterations(64);
BENCHMARK_CAPTURE(sample_words, widest, -0x1.fffffffffffffp1023, 0x1.fffffffffffffp1023)->Iterations(64);
BENCHMARK_CAPTURE(sample_words, 1 - 2 ^ -53_1 + 2 ^ -52, 1 - 0x1p-53, 1 + 0x1p-52)->Iterations(64);
BENCHMARK_CAPTURE(sample_words, 2 ^ -1074_1, 0x1p-1074, 1.0)->Iterations(64);
BENCHMARK_CAPTURE(sample_words, 0.1_0.7, 0.1, 0.7)->Iterations(64);
#define SCALAR(NAME, COMMAND, ARG, ...)                                                                      \
    BENCHMARK(scalar_calls<vqr_##NAME, VQR_TAKES_PROBABILITY(ARG)>)->Name(#COMMAND "_scalar")->SIZES;
#define LATENCY(NAME, COMMAND, ARG, ...)                                                                     \
    [[maybe_unused]] auto *const COMMAND##_latency =                                                         \
        VQR_TAKES_PROBABILITY(ARG)                                                                           \
            ? benchmark::RegisterBenchmark(#COMMAND "_scalar_latency", scalar_latency<vqr_##NAME>)->SIZES    \
            : nullptr;
#define ARRAY(NAME, COMMAND, ARG, ...)                                                                       \
    BENCHMARK(array_form<vqr_##NAME##_array, VQR_TAKES_PROBABILITY(ARG)>)->Name(#COMMAND "_array")->SIZES;
VQR_FUNCTIONS(SCALAR)
VQR_FUNCTIONS(LATENCY)
VQR_FUNCTIONS(ARRAY)
BENCHMARK(Pinv_array_in_place)->SIZES;
BENCHMARK(empty_call)->SIZES;
BENCHMARK(empty_call_latency)->SIZES;
BENCHMARK(memcpy_floor)->SIZES;
BENCHMARK(fma_loop)->SIZES;
BENCHMARK(naive_cdf_loop)->SIZES;
BENCHMARK(boost_quantile)->SIZES;
BENCHMARK(boost_quantile_complement)->SIZES;
BENCHMARK(R_qunif)->SIZES;
BENCHMARK(R_qunif_upper)->SIZES;
BENCHMARK(boost_cdf)->SIZES;
BENCHMARK(boost_cdf_complement)->SIZES;
BENCHMARK(boost_pdf)->SIZES;
BENCHMARK(R_punif)->SIZES;
BENCHMARK(R_punif_upper)->SIZES;
BENCHMARK(R_dunif)->SIZES;
BENCHMARK(P_array_downward)->SIZES;
BENCHMARK(P_array_upward)->SIZES;
BENCHMARK(Q_array_toward_zero)->SIZES;
#define STATISTIC(NAME, COMMAND, ...) BENCHMARK_CAPTURE(moment_calls, COMMAND, vqr_##NAME)->SIZES;
VQR_STATISTICS(STATISTIC)
BENCHMARK_CAPTURE(moment_calls, naive_mean, naive_mean)->SIZES;
BENCHMARK_CAPTURE(moment_calls, naive_variance, naive_variance)->SIZES;
BENCHMARK_CAPTURE(moment_calls, naive_sd, naive_sd)->SIZES;
BENCHMARK_CAPTURE(moment_calls, naive_entropy, naive_entropy)->SIZES;
BENCHMARK(naive_inline_mean)->SIZES;
BENCHMARK(naive_inline_variance)->SIZES;
BENCHMARK(naive_inline_sd)->SIZES;
BENCHMARK(log_P_naive)->SIZES;
BENCHMARK(logP_scalar_latency)->SIZES;
BENCHMARK(log_P_naive_latency)->SIZES;

// The array forms of each build, called directly (builds.h), as the choice
// would give them on processors with less; skipped where the build has no
// form of its own of the function, or does not run here.
namespace {

vqr_array *own_array(const char *build, int function)
{
    for (const vqr_build *b = vqr_builds; b->name; ++b)
        if (std::strcmp(b->name, build) == 0)
            return vqr_build_runs(b) && b->array ? b->array[function] : nullptr;
    return nullptr;
}

void Pinv_array_build(benchmark::State &state, const char *build)
{
    vqr_array *const f = own_array(build, vqr_index_cdf_flat_Pinv);
    if (!f)
        return state.SkipWithError("no Pinv_array of its own, or not run here");
    throughput(state, [f](const double *p, std::size_t n, double *x) { f(p, n, a, b, x); });
}
void P_array_build(benchmark::State &state, const char *build)
{
    vqr_array *const f = own_array(build, vqr_index_cdf_flat_P);
    if (!f)
        return state.SkipWithError("no P_array of its own, or not run here");
    cdf_throughput(state, [f](const double *v, std::size_t n, double *x) { f(v, n, a, b, x); });
}
void P_array_build_downward(benchmark::State &state, const char *build)
{
    vqr_array *const f = own_array(build, vqr_index_cdf_flat_P);
    if (!f)
        return state.SkipWithError("no P_array of its own, or not run here");
    in_mode<FE_DOWNWARD>(state, [f](const double *v, std::size_t n, double *x) { f(v, n, a, b, x); });
}

// log P's and log Q's array forms of each build, and log P's downward.
void logP_array_build(benchmark::State &state, const char *build)
{
    vqr_array *const f = own_array(build, vqr_index_cdf_flat_logP);
    if (!f)
        return state.SkipWithError("no logP_array of its own, or not run here");
    cdf_throughput(state, [f](const double *v, std::size_t n, double *x) { f(v, n, a, b, x); });
}
void logQ_array_build(benchmark::State &state, const char *build)
{
    vqr_array *const f = own_array(build, vqr_index_cdf_flat_logQ);
    if (!f)
        return state.SkipWithError("no logQ_array of its own, or not run here");
    cdf_throughput(state, [f](const double *v, std::size_t n, double *x) { f(v, n, a, b, x); });
}
void logP_array_build_downward(benchmark::State &state, const char *build)
{
    vqr_array *const f = own_array(build, vqr_index_cdf_flat_logP);
    if (!f)
        return state.SkipWithError("no logP_array of its own, or not run here");
    in_mode<FE_DOWNWARD>(state, [f](const double *v, std::size_t n, double *x) { f(v, n, a, b, x); });
}

} // namespace

BENCHMARK_CAPTURE(logP_array_build, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(logP_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(logP_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(logQ_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(logQ_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(logP_array_build_downward, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(logP_array_build_downward, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(Pinv_array_build, baseline, "baseline")->SIZES;
BENCHMARK_CAPTURE(Pinv_array_build, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(Pinv_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(Pinv_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(P_array_build, baseline, "baseline")->SIZES;
BENCHMARK_CAPTURE(P_array_build, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(P_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(P_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(P_array_build_downward, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(P_array_build_downward, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(P_array_build_downward, avx512, "avx512")->SIZES;

BENCHMARK_MAIN();
