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

// The quantiles of log-probabilities, on the logs of the probabilities.
template <class F> void log_throughput(benchmark::State &state, F f)
{
    throughput(state, [f](const double *p, std::size_t n, double *x) {
        static std::vector<double> logs;
        if (logs.size() != n) {
            logs.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                logs[i] = std::log(p[i]);
        }
        f(logs.data(), n, x);
    });
}

// The inputs of a function of the table: probabilities, their logs, or x.
enum class Input { probability, log_probability, x };
#define INPUT(ARG)                                                                                           \
    (VQR_TAKES_PROBABILITY(ARG)       ? Input::probability                                                   \
     : VQR_TAKES_LOG_PROBABILITY(ARG) ? Input::log_probability                                               \
                                      : Input::x)

template <Input input, class F> void on_inputs(benchmark::State &state, F f)
{
    if constexpr (input == Input::probability)
        throughput(state, f);
    else if constexpr (input == Input::log_probability)
        log_throughput(state, f);
    else
        cdf_throughput(state, f);
}

// Each function of the library's table: its scalar calls through the
// shared library and its array form, the quantiles on probabilities (or
// their logs) and the others on x; and the quantiles' latency.
template <auto scalar, Input input> void scalar_calls(benchmark::State &state)
{
    on_inputs<input>(state, [](const double *v, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = scalar(v[i], a, b);
    });
}
template <auto array, Input input> void array_form(benchmark::State &state)
{
    on_inputs<input>(state, [](const double *v, std::size_t n, double *x) { array(v, n, a, b, x); });
}

// The naive quantiles of log-probabilities through the C library's exp,
// for their targets.
void naive_logPinv(benchmark::State &state)
{
    log_throughput(state, [](const double *v, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = a + (b - a) * std::exp(v[i]);
    });
}
void naive_logQinv(benchmark::State &state)
{
    log_throughput(state, [](const double *v, std::size_t n, double *x) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = b + (a - b) * std::exp(v[i]);
    });
}

// One call on arguments that the floating-point path cannot decide, the
// exact path's work: a value a hair from a double (1 - 2^-1074 rounded
// downward), a cancellation next to zero, the squarings of e^-1500, a
// tiny result, a hair beyond b, b + (b - a) lp cancelling, the most
// squarings beside a, and an overflow from the least width.
void logPinv_hostile(benchmark::State &state, double lp, double lo, double hi, int mode)
{
    const int saved = std::fegetround();
    std::fesetround(mode);
    double v = lp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(vqr_cdf_flat_logPinv(v, lo, hi));
    }
    std::fesetround(saved);
}
// The functions of an interval, on ordered pairs of x spread as for the
// CDFs: the scalar calls and the array form.
template <class F> void interval_throughput(benchmark::State &state, F f)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Data d(2 * n);
    std::vector<double> x0(n), x1(n), out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double u = a - 0.5 + (b - a + 1) * d.p[2 * i], v = a - 0.5 + (b - a + 1) * d.p[2 * i + 1];
        x0[i] = u < v ? u : v;
        x1[i] = u < v ? v : u;
    }
    for (auto _ : state) {
        f(x0.data(), x1.data(), n, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    per_element(state, n);
}
template <auto scalar> void interval_calls(benchmark::State &state)
{
    interval_throughput(state, [](const double *x0, const double *x1, std::size_t n, double *out) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = scalar(x0[i], x1[i], a, b);
    });
}
template <auto array> void interval_array_form(benchmark::State &state)
{
    interval_throughput(state, [](const double *x0, const double *x1, std::size_t n, double *out) {
        array(x0, x1, n, a, b, out);
    });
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
    BENCHMARK(scalar_calls<vqr_##NAME, INPUT(ARG)>)->Name(#COMMAND "_scalar")->SIZES;
#define LATENCY(NAME, COMMAND, ARG, ...)                                                                     \
    [[maybe_unused]] auto *const COMMAND##_latency =                                                         \
        VQR_TAKES_PROBABILITY(ARG)                                                                           \
            ? benchmark::RegisterBenchmark(#COMMAND "_scalar_latency", scalar_latency<vqr_##NAME>)->SIZES    \
            : nullptr;
#define ARRAY(NAME, COMMAND, ARG, ...)                                                                       \
    BENCHMARK(array_form<vqr_##NAME##_array, INPUT(ARG)>)->Name(#COMMAND "_array")->SIZES;
VQR_FUNCTIONS(SCALAR)
VQR_FUNCTIONS(LATENCY)
VQR_FUNCTIONS(ARRAY)
#define INTERVAL(NAME, COMMAND, ...)                                                                         \
    BENCHMARK(interval_calls<vqr_##NAME>)->Name(#COMMAND "_scalar")->SIZES;                                  \
    BENCHMARK(interval_array_form<vqr_##NAME##_array>)->Name(#COMMAND "_array")->SIZES;
VQR_INTERVALS(INTERVAL)
BENCHMARK(Pinv_array_in_place)->SIZES;
BENCHMARK(empty_call)->SIZES;
BENCHMARK(empty_call_latency)->SIZES;
BENCHMARK(memcpy_floor)->SIZES;
BENCHMARK(fma_loop)->SIZES;
BENCHMARK(naive_cdf_loop)->SIZES;
BENCHMARK(naive_logPinv)->SIZES;
BENCHMARK(naive_logQinv)->SIZES;
BENCHMARK_CAPTURE(logPinv_hostile, one_minus_least_downward, -0x1p-1074, 0.0, 1.0, FE_DOWNWARD);
BENCHMARK_CAPTURE(logPinv_hostile, next_to_zero, -0x1.62e42fefa39efp-1, -1.0, 1.0, FE_TONEAREST);
BENCHMARK_CAPTURE(logPinv_hostile, e_to_the_minus_1500, -1500.0, 0.0, 1.0, FE_UPWARD);
BENCHMARK_CAPTURE(logPinv_hostile, subnormal, -745.1, 0.0, 1.0, FE_TONEAREST);
BENCHMARK_CAPTURE(logPinv_hostile, beyond_b_widest, 0x1p-1074, -0x1p1023, 0x1p1023, FE_UPWARD);
BENCHMARK_CAPTURE(logPinv_hostile, b_cancels, -0x1p-59, -1.0, 0x1p-59, FE_TOWARDZERO);
BENCHMARK_CAPTURE(logPinv_hostile, e_to_the_minus_1559_beside_a, -1559.0, -1.0, 1e300, FE_UPWARD);
BENCHMARK_CAPTURE(logPinv_hostile, overflow_from_the_least_width, 1499.0, 0.0, 0x1p-1074, FE_UPWARD);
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
// A function of x, as P, pdf and logpdf.
void x_array_build(benchmark::State &state, const char *build, int function)
{
    vqr_array *const f = own_array(build, function);
    if (!f)
        return state.SkipWithError("no array form of its own, or not run here");
    cdf_throughput(state, [f](const double *v, std::size_t n, double *x) { f(v, n, a, b, x); });
}
void P_array_build(benchmark::State &state, const char *build)
{
    x_array_build(state, build, vqr_index_cdf_flat_P);
}
void pdf_array_build(benchmark::State &state, const char *build)
{
    x_array_build(state, build, vqr_index_pdf_flat);
}
void logpdf_array_build(benchmark::State &state, const char *build)
{
    x_array_build(state, build, vqr_index_logpdf_flat);
}
void interval_array_build(benchmark::State &state, const char *build)
{
    vqr_interval_array *f = nullptr;
    for (const vqr_build *b = vqr_builds; b->name; ++b)
        if (std::strcmp(b->name, build) == 0 && vqr_build_runs(b) && b->interval_array)
            f = b->interval_array[vqr_interval_index_cdf_flat_interval];
    if (!f)
        return state.SkipWithError("no interval_array of its own, or not run here");
    interval_throughput(state, [f](const double *x0, const double *x1, std::size_t n, double *out) {
        f(x0, x1, n, a, b, out);
    });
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

// The scalar CDFs and density of each build, called directly, on four
// kinds of data: x spread beyond [a, b] as above; x, a and b on a grid of
// 2^-10, so that every difference is a double; bounds drawn apart, of
// magnitudes from 2^-10 to 2^10, with x between; and the exact paths'
// bounds (subnormal, huge, widest). Each element has its own bounds.
vqr_scalar *own_scalar(const char *build, int function)
{
    for (const vqr_build *b = vqr_builds; b->name; ++b)
        if (std::strcmp(b->name, build) == 0)
            return vqr_build_runs(b) && b->scalar ? b->scalar[function] : nullptr;
    return nullptr;
}

enum Kind { spread, exact, bounds, hostile };

struct Cases {
    std::vector<double> x, a, b;
    Cases(Kind kind, std::size_t n) : x(n), a(n), b(n)
    {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> unit(0, 1);
        const auto scaled = [&](int from, int to) {
            return std::ldexp(1 + unit(random), from + static_cast<int>(random() % unsigned(to - from + 1)));
        };
        static const double far[] = {0x1p-1074, 0x1.8p-1060, 0x1p-1022, -0x1p-1000, 0x1p1022,
                                     -0x1p1022, 0x1p1023,    -0x1p1023, 3};
        for (std::size_t i = 0; i < n; ++i) {
            double lo = ::a, hi = ::b, v = lo - 0.5 + (hi - lo + 1) * unit(random);
            if (kind == exact) {
                v = std::ldexp(static_cast<double>(random() % 16384), -10) - 8;
            } else if (kind == bounds) {
                lo = scaled(-10, 10) * (random() & 1 ? -1 : 1);
                hi = lo + scaled(-10, 10);
                v = lo + (hi - lo) * unit(random);
            } else if (kind == hostile) {
                lo = far[random() % 9] * (1 + unit(random));
                hi = far[random() % 9];
                v = lo / 2 + hi / 2 + (hi / 2 - lo / 2) * (unit(random) - 0.5);
            }
            const bool swap = random() & 1;
            x[i] = v;
            a[i] = swap ? hi : lo;
            b[i] = swap ? lo : hi;
        }
    }
};

void scalar_build(benchmark::State &state, const char *build, int function, Kind kind)
{
    vqr_scalar *const f = own_scalar(build, function);
    if (!f)
        return state.SkipWithError("no scalar form of its own, or not run here");
    const auto n = static_cast<std::size_t>(state.range(0));
    const Cases c(kind, n);
    std::vector<double> out(n);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = f(c.x[i], c.a[i], c.b[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    per_element(state, n);
}

// The floor for those: the empty call on the same loop.
void empty_call_build(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const Cases c(spread, n);
    std::vector<double> out(n);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = vqr_bench_empty(c.x[i], c.a[i], c.b[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    per_element(state, n);
}

} // namespace

BENCHMARK_CAPTURE(logP_array_build, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(logP_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(logP_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(logQ_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(logQ_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(logP_array_build_downward, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(logP_array_build_downward, avx512, "avx512")->SIZES;
BENCHMARK(empty_call_build)->Arg(4096);
#define SCALAR_BUILD(f, kind)                                                                                \
    BENCHMARK_CAPTURE(scalar_build, f##_fma_##kind, "fma", vqr_index_##f, kind)->Arg(4096);                  \
    BENCHMARK_CAPTURE(scalar_build, f##_avx512_##kind, "avx512", vqr_index_##f, kind)->Arg(4096);
#define SCALAR_BUILDS(f)                                                                                     \
    SCALAR_BUILD(f, spread) SCALAR_BUILD(f, exact) SCALAR_BUILD(f, bounds) SCALAR_BUILD(f, hostile)
SCALAR_BUILDS(cdf_flat_P)
SCALAR_BUILDS(cdf_flat_Q)
SCALAR_BUILDS(pdf_flat)

BENCHMARK_CAPTURE(Pinv_array_build, baseline, "baseline")->SIZES;
BENCHMARK_CAPTURE(Pinv_array_build, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(Pinv_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(Pinv_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(P_array_build, baseline, "baseline")->SIZES;
BENCHMARK_CAPTURE(P_array_build, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(P_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(P_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(pdf_array_build, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(pdf_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(pdf_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(logpdf_array_build, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(logpdf_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(logpdf_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(P_array_build_downward, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(interval_array_build, baseline, "baseline")->SIZES;
BENCHMARK_CAPTURE(interval_array_build, fma, "fma")->SIZES;
BENCHMARK_CAPTURE(interval_array_build, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(interval_array_build, avx512, "avx512")->SIZES;
BENCHMARK_CAPTURE(P_array_build_downward, avx2, "avx2")->SIZES;
BENCHMARK_CAPTURE(P_array_build_downward, avx512, "avx512")->SIZES;

BENCHMARK_MAIN();
