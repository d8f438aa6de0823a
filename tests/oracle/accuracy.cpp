// SPDX-License-Identifier: MIT
// Measures how far the library's results lie from the exact quantile, and
// how often they step backwards as the probability grows.
//
//   accuracy [--count N] [--seed S] [--histogram FILE]
//
// Error: |x - exact| for P (or Q) in [0, 1] and finite bounds, where exact is
// (1 - P) a + P b (Q a + (1 - Q) b for Qinv) computed without rounding, in
// units of the ulp of max(|a|, |b|). Monotonicity: for a < b, how often
// Pinv(next(P)) < Pinv(P) (and Qinv(next(Q)) > Qinv(Q)), next(P) being the
// double after P, and by how much, in the same unit. Overflows counts the
// results that rounded past the largest double (bounds near it), which are
// left out of the error. The histogram, as CSV, counts the errors of each
// function and mode in bins of 1/16 ulp (the last bin takes all from 4 ulp
// on).
#include <vqr/flat.h>

#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>

#include <mpfr.h>

#include "cases.h"
#include "model.h"

namespace {

// Wide enough that (1 - P) a + P b is exact for any doubles.
constexpr mpfr_prec_t exact_bits = 4400;

class Exact {
public:
    Exact()
    {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        for (mpfr_ptr x : {p_, w_, s_, t_, e_})
            mpfr_init2(x, exact_bits);
    }
    ~Exact()
    {
        for (mpfr_ptr x : {p_, w_, s_, t_, e_})
            mpfr_clear(x);
    }
    Exact(const Exact &) = delete;
    Exact &operator=(const Exact &) = delete;

    // |x - (p u + (1 - p) v)| / ulp(max(|u|, |v|))
    double error_ulps(double x, double p, double u, double v)
    {
        mpfr_set_d(p_, p, MPFR_RNDN);
        mpfr_d_sub(w_, 1.0, p_, MPFR_RNDN);
        mpfr_mul_d(s_, p_, u, MPFR_RNDN);
        mpfr_mul_d(t_, w_, v, MPFR_RNDN);
        mpfr_add(e_, s_, t_, MPFR_RNDN);
        mpfr_d_sub(e_, x, e_, MPFR_RNDN);
        mpfr_abs(e_, e_, MPFR_RNDN);
        return in_ulps(e_, std::fmax(std::fabs(u), std::fabs(v)));
    }

    double difference_ulps(double x, double y, double a, double b)
    {
        mpfr_set_d(e_, x, MPFR_RNDN);
        mpfr_sub_d(e_, e_, y, MPFR_RNDN);
        return in_ulps(e_, std::fmax(std::fabs(a), std::fabs(b)));
    }

private:
    static double in_ulps(mpfr_ptr d, double m)
    {
        int e;
        std::frexp(m, &e); // m = f 2^e, f in [1/2, 1)
        const long ulp_exponent = m < 0x1p-1022 ? -1074 : e - 53;
        mpfr_div_2si(d, d, ulp_exponent, MPFR_RNDN);
        return mpfr_get_d(d, MPFR_RNDU);
    }

    mpfr_t p_, w_, s_, t_, e_;
};

double finite_bound(oracle::Random &random)
{
    for (;;) {
        const double x = oracle::draw_bound(random);
        if (std::isfinite(x))
            return x;
    }
}

// P in [0, 1): uniform, near 0, near 1, or tiny.
double unit_probability(oracle::Random &random)
{
    for (;;) {
        const double p = std::fabs(oracle::draw_probability(random));
        if (p < 1)
            return p;
    }
}

constexpr int bins_per_ulp = 16, bins = 4 * bins_per_ulp + 1;

struct Figures {
    unsigned long long cases = 0, overflows = 0, pairs = 0, reversals = 0;
    double max_error = 0, max_reversal = 0;
    double worst[3] = {}; // P, a, b of the largest error
    unsigned long long histogram[bins] = {};
};

void print(const char *name, int mode, const Figures &f)
{
    std::printf("| %s | %s | %llu | %.4g | %llu | %llu | %llu (%.3g%%) | %.4g |\n", name, modes[mode].name,
                f.cases, f.max_error, f.overflows, f.pairs, f.reversals,
                100.0 * static_cast<double>(f.reversals) / static_cast<double>(f.pairs), f.max_reversal);
    std::fprintf(stderr, "%s %s: largest error at P=%a a=%a b=%a\n", name, modes[mode].name, f.worst[0],
                 f.worst[1], f.worst[2]);
}

void print_histogram(std::FILE *to, const char *name, int mode, const Figures &f)
{
    for (int i = 0; i < bins; ++i)
        std::fprintf(to, "%s,%s,%g,%llu\n", name, modes[mode].name, static_cast<double>(i) / bins_per_ulp,
                     f.histogram[i]);
}

} // namespace

int main(int argc, char **argv)
{
    std::uint64_t seed = std::random_device{}() * 0x100000001ull ^ std::random_device{}();
    unsigned long long count = 1000000;
    std::FILE *histogram = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            seed = std::strtoull(argv[i + 1], nullptr, 0);
        } else if (std::strcmp(argv[i], "--count") == 0) {
            count = std::strtoull(argv[i + 1], nullptr, 0);
        } else if (std::strcmp(argv[i], "--histogram") == 0) {
            histogram = std::fopen(argv[i + 1], "w");
            if (histogram == nullptr) {
                std::perror(argv[i + 1]);
                return 1;
            }
            std::fputs("function,rounding,ulps,count\n", histogram);
        }
    }
    std::printf("seed %" PRIu64 ", %llu cases per function and rounding mode\n\n", seed, count);
    std::printf(
        "| function | rounding | cases | largest error in the sample (ulp) | overflows | pairs | reversals | "
        "largest reversal "
        "(ulp) |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");

    Exact exact;
    for (int mode = 0; mode < mode_count; ++mode) {
        Figures pinv, qinv;
        oracle::Random random(seed + static_cast<unsigned>(mode));
        for (unsigned long long i = 0; i < count; ++i) {
            double a = finite_bound(random), b = finite_bound(random);
            if (random.below(4) == 0 && std::isfinite(std::ldexp(a, 2)))
                b = std::ldexp(-a, static_cast<int>(random.below(5)) - 2);
            const double p = unit_probability(random), next = std::nextafter(p, 2.0);

            std::fesetround(modes[mode].round);
            const double x = vqr_cdf_flat_Pinv(p, a, b), x_next = vqr_cdf_flat_Pinv(next, a, b);
            const double y = vqr_cdf_flat_Qinv(p, a, b), y_next = vqr_cdf_flat_Qinv(next, a, b);
            std::fesetround(FE_TONEAREST);

            // Pinv weights b by P, Qinv weights a by Q.
            for (auto [f, result, u, v] :
                 {std::make_tuple(&pinv, x, b, a), std::make_tuple(&qinv, y, a, b)}) {
                ++f->cases;
                if (!std::isfinite(result)) {
                    ++f->overflows;
                    continue;
                }
                const double e = exact.error_ulps(result, p, u, v);
                ++f->histogram[e < 4 ? static_cast<int>(e * bins_per_ulp) : bins - 1];
                if (e > f->max_error) {
                    f->max_error = e;
                    f->worst[0] = p, f->worst[1] = a, f->worst[2] = b;
                }
            }
            if (a < b && std::isfinite(x) && std::isfinite(x_next) && std::isfinite(y) &&
                std::isfinite(y_next)) {
                ++pinv.pairs, ++qinv.pairs;
                if (x_next < x) {
                    ++pinv.reversals;
                    pinv.max_reversal = std::fmax(pinv.max_reversal, exact.difference_ulps(x, x_next, a, b));
                }
                if (y_next > y) {
                    ++qinv.reversals;
                    qinv.max_reversal = std::fmax(qinv.max_reversal, exact.difference_ulps(y_next, y, a, b));
                }
            }
        }
        print("Pinv", mode, pinv);
        print("Qinv", mode, qinv);
        if (histogram != nullptr) {
            print_histogram(histogram, "Pinv", mode, pinv);
            print_histogram(histogram, "Qinv", mode, qinv);
        }
    }
    return histogram != nullptr && std::fclose(histogram) != 0 ? 1 : 0;
}
