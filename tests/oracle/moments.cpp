// SPDX-License-Identifier: MIT
// The moments' kernels (distributions/kernels/moments.h) against MPFR: the bits of
// each result and exactly the flags it raises, in all four rounding modes,
// each case also with subnormals flushed where the processor can, on a
// table of hard cases and on a seeded random sweep.
//
//   moments [--seed S] [--count N]
//
// The model rounds the exact mean, variance or standard deviation once to
// binary64: inexact where it is inexact, underflow where it is also below
// 2^-1022 in magnitude, overflow with inexact where the value rounded with
// an unbounded exponent exceeds DBL_MAX. A NaN is the first NaN argument
// made quiet (any NaN where no argument is one), with invalid for a
// signalling NaN or an infinite bound.
#include "kernels/moments.h"

#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <mpfr.h>

#include "../bits.h"
#include "../rounding.h"
#include "cases.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define FLUSHING 1
#else
#define FLUSHING 0
#endif

namespace {

constexpr int flags_of_interest = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;
const mpfr_rnd_t mpfr_rounding[mode_count] = {MPFR_RNDN, MPFR_RNDD, MPFR_RNDU, MPFR_RNDZ};

enum Function { mean, variance, sd, function_count };
const char *const names[function_count] = {"mean", "variance", "sd"};

struct Expected {
    std::uint64_t bits;
    bool any_nan;
    int flags;
};

// MPFR numbers at the precision given, over MPFR's whole exponent range.
class Real {
public:
    explicit Real(mpfr_prec_t precision) { mpfr_init2(x_, precision); }
    ~Real() { mpfr_clear(x_); }
    Real(const Real &) = delete;
    Real &operator=(const Real &) = delete;
    mpfr_ptr operator*() { return x_; }

private:
    mpfr_t x_;
};

// q, the value rounded to 53 bits with an unbounded exponent (ternary t),
// finished as binary64; tiny: the exact value lies below 2^-1022.
Expected finish(mpfr_ptr q, int t, mpfr_rnd_t r, bool tiny)
{
    const bool overflow = !mpfr_zero_p(q) && mpfr_get_exp(q) > 1024;
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    t = mpfr_check_range(q, t, r);
    t = mpfr_subnormalize(q, t, r);
    const double d = mpfr_get_d(q, MPFR_RNDN);
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    int flags = overflow ? FE_OVERFLOW | FE_INEXACT : 0;
    if (t != 0)
        flags |= FE_INEXACT | (tiny ? FE_UNDERFLOW : 0);
    return {bits(d), false, flags};
}

bool signalling(double x)
{
    return std::isnan(x) && !(bits(x) & 0x0008000000000000);
}

// The four modes' results of one function for one pair of bounds.
void model(Function f, double a, double b, Expected (&out)[mode_count])
{
    if (!std::isfinite(a) || !std::isfinite(b)) {
        const bool invalid = signalling(a) || signalling(b) || std::isinf(a) || std::isinf(b);
        const double first = std::isnan(a) ? a : b;
        const Expected e = {bits(first) | 0x0008000000000000, !std::isnan(first), invalid ? FE_INVALID : 0};
        for (Expected &r : out)
            r = e;
        return;
    }
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    // Sums and differences of doubles are exact in 2200 bits, and a
    // square in twice the bits of what is squared.
    Real A(53), B(53), exact(2200), q(53);
    mpfr_set_d(*A, a, MPFR_RNDN);
    mpfr_set_d(*B, b, MPFR_RNDN);
    mpfr_sub(*exact, *B, *A, MPFR_RNDN);
    Real square(2 * mpfr_min_prec(*exact) + 2);
    mpfr_sqr(*square, *exact, MPFR_RNDN);
    // |D| / sqrt(12) for D = m 2^u, m below 2^k, lies at least 2^-(2k + 113)
    // (relatively) from every double and midpoint: |D^2 - 12 c^2| is a
    // multiple of 2^(2 min(u, ulp(c))), and ulp(c) >= 2^(u - 56). So 2k + 128
    // bits decide its rounding.
    Real root(2 * mpfr_min_prec(*exact) + 128);
    mpfr_div_ui(*root, *square, 12, MPFR_RNDN);
    mpfr_sqrt(*root, *root, MPFR_RNDN);
    for (int m = 0; m < mode_count; ++m) {
        const mpfr_rnd_t r = mpfr_rounding[m];
        switch (f) {
        case mean: {
            // The sign of an exact zero sum depends on the mode.
            mpfr_add(*exact, *A, *B, r);
            const int t = mpfr_div_2ui(*q, *exact, 1, r);
            out[m] = finish(*q, t, r, mpfr_zero_p(*exact) || mpfr_get_exp(*exact) <= -1021);
            break;
        }
        case variance: {
            const int t = mpfr_div_ui(*q, *square, 12, r);
            out[m] = finish(*q, t, r, mpfr_cmp_ui_2exp(*square, 3, -1020) < 0);
            break;
        }
        default: {
            const int t = mpfr_set(*q, *root, r);
            out[m] = finish(*q, t, r, mpfr_cmp_ui_2exp(*square, 3, -2042) < 0);
            break;
        }
        }
    }
}

// The kernel as an exported function would call it, in the caller's
// environment.
double call(Function f, double a, double b)
{
    using namespace vqr;
    switch (f) {
    case mean:
        return correctly_rounded<Mean, baseline_fma>(a, b);
    case variance:
        return correctly_rounded<Variance, baseline_fma>(a, b);
    default:
        return correctly_rounded<Sd, baseline_fma>(a, b);
    }
}

// The part that looks at nothing of the environment; its steps run in the
// caller's, traps and all, so they may raise only flags that are due, even
// where it leaves the case undecided.
bool plain(Function f, double a, double b)
{
    using namespace vqr;
    switch (f) {
    case mean:
        return Mean::plain<baseline_fma>(a, b).flags != undecided;
    case variance:
        return Variance::plain<baseline_fma>(a, b).flags != undecided;
    default:
        return Sd::plain<baseline_fma>(a, b).flags != undecided;
    }
}

struct Failures {
    long count = 0;
    void report(Function f, double a, double b, const char *mode, const char *environment, double got,
                int flags, const Expected &want)
    {
        if (++count > 20)
            return;
        std::printf("%s(%a, %a) %s%s: %a flags %#x, want %a flags %#x\n", names[f], a, b, mode, environment,
                    got, flags, from_bits(want.bits), want.flags);
    }
};

// The flags cleared, with subnormals flushed on input and output or not,
// and the flags raised since; MXCSR directly where the processor has it
// (the C library's functions also see to the x87 unit, at some cost).
#if FLUSHING
unsigned start(bool flushed)
{
    const unsigned csr = _mm_getcsr();
    _mm_setcsr((csr & ~0x3fu) | (flushed ? 0x8040 : 0));
    return csr;
}
int raised(unsigned csr)
{
    const int flags = static_cast<int>(_mm_getcsr()) & flags_of_interest;
    _mm_setcsr(csr);
    return flags;
}
#else
unsigned start(bool)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    return 0;
}
int raised(unsigned)
{
    return std::fetestexcept(flags_of_interest);
}
#endif

// The error argument's bounds themselves (moments.h), in each mode:
// q1 + q2 within 2^-100 q1 of the variance and 2^-101 q1 of the standard
// deviation, wherever the floating-point path applies. Most results
// would not show a weaker bound.
class ErrorBounds {
public:
    ErrorBounds(double a, double b) : a_(a), b_(b), variance_(256), sd_(256)
    {
        applies_ = std::isfinite(a) && std::isfinite(b) && vqr::ordinary_bounds(a, b) && a != b;
        if (!applies_)
            return;
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        Real width(2200);
        mpfr_set_d(*variance_, b, MPFR_RNDN);
        mpfr_sub_d(*width, *variance_, a, MPFR_RNDN);
        mpfr_sqr(*variance_, *width, MPFR_RNDN);
        mpfr_div_ui(*variance_, *variance_, 12, MPFR_RNDN);
        mpfr_sqrt(*sd_, *variance_, MPFR_RNDN);
    }
    bool hold(Function f)
    {
        using namespace vqr;
        const Sum d = ordered_diff(b_, a_);
        const double h = magnitude(d.hi);
        if (f == mean || !applies_ || !(h > least_fast) || (f == variance && h >= 0x1p511))
            return true;
        double p, pe;
        const Bracket q =
            f == variance ? variance_bracket<baseline_fma>(d, p, pe) : sd_bracket<baseline_fma>(d);
        Real error(256);
        mpfr_set_d(*error, q.q1, MPFR_RNDN);
        mpfr_add_d(*error, *error, q.q2, MPFR_RNDN);
        mpfr_sub(*error, *error, f == variance ? *variance_ : *sd_, MPFR_RNDN);
        mpfr_div_d(*error, *error, q.q1, MPFR_RNDN);
        mpfr_abs(*error, *error, MPFR_RNDN);
        return mpfr_cmp_ui_2exp(*error, 1, f == variance ? -100 : -101) <= 0;
    }

private:
    double a_, b_;
    bool applies_;
    Real variance_, sd_;
};

// Each function in each mode, plain and, where the processor can, flushing.
void check(double a, double b, Failures &failures)
{
    Expected want[function_count][mode_count];
    for (int f = 0; f < function_count; ++f)
        model(static_cast<Function>(f), a, b, want[f]);
    ErrorBounds bounds(a, b);
    for (int m = 0; m < mode_count; ++m) {
        std::fesetround(modes[m].round);
        for (int f = 0; f < function_count; ++f) {
            const Expected &w = want[f][m];
            if (!bounds.hold(static_cast<Function>(f)))
                failures.report(static_cast<Function>(f), a, b, modes[m].name, ", beyond the error bound", 0,
                                0, w);
            for (int flushed = 0; flushed <= FLUSHING; ++flushed) {
                const unsigned saved = start(flushed);
                volatile double x = a, y = b;
                const double got = call(static_cast<Function>(f), x, y);
                const int flags = raised(saved);
                if (!(w.any_nan ? std::isnan(got) : bits(got) == w.bits) || flags != w.flags)
                    failures.report(static_cast<Function>(f), a, b, modes[m].name,
                                    flushed ? ", flushing" : "", got, flags, w);
                const unsigned again = start(flushed);
                const bool decided = plain(static_cast<Function>(f), x, y);
                const int plain_flags = raised(again);
                if (plain_flags & ~w.flags)
                    failures.report(static_cast<Function>(f), a, b, modes[m].name,
                                    decided ? ", plain part" : ", plain part undecided", got, plain_flags, w);
            }
        }
    }
    std::fesetround(FE_TONEAREST);
}

const double inf = HUGE_VAL, tiny = 0x1p-1074, max = DBL_MAX;
const double qnan = from_bits(0x7ff8000000000123), snan = from_bits(0xfff0000000000456);
// The width whose variance is DBL_MAX, rounded; the ties of the variance
// that 3 (2^26 + 1) and 3 (2^26 + 3) make (3 K^2 / 4 with 54 bits).
const double overflowing = 0x1.bb67ae8584caap+513, tie = 3 * (0x1p26 + 1), tie2 = 3 * (0x1p26 + 3);

const struct {
    double a, b;
} table[] = {
    // Point masses and symmetric bounds.
    {1, 1},
    {0, 0},
    {-0.0, 0},
    {0, -0.0},
    {-0.0, -0.0},
    {tiny, tiny},
    {max, max},
    {-max, -max},
    {-3, 3},
    {-max, max},
    {max, -max},
    {-tiny, tiny},
    // The widest halves, the sums that overflow before halving.
    {max, 0x1p1023},
    {max, std::nextafter(max, 0)},
    {max, tiny},
    {-max, -tiny},
    {0x1p1023, 3 * tiny},
    // Subnormal and tiny means: ties, and 2^-1022 - 2^-1075, which rounds
    // to 2^-1022 (to nearest and upward) from below.
    {tiny, 0},
    {-tiny, 0},
    {3 * tiny, 0},
    {0x1p-1021 - tiny, 0},
    {0x1p-1022, tiny},
    {0x1p-1022 + tiny, 0x1p-1022},
    {-0x1p-1021, 3 * tiny},
    {0x1p-969, -0x1p-969 + 0x1p-1021},
    // Widths near 2^-1074, and below 2^-450.
    {0, tiny},
    {tiny, 2 * tiny},
    {-tiny, 2 * tiny},
    {0x1p-1022, 0x1p-1022 + tiny},
    {1, 1 + 0x1p-52},
    {0x1p-451, 0},
    {0, 0x1p-450},
    // Exact variances, and ties of the variance to nearest.
    {0, 6},
    {1, 7},
    {-1.5, 1.5},
    {0, 12},
    {0, 3 * 0x1p-500},
    {0, 3 * 0x1p500},
    {0, tie},
    {-tie, 0},
    {0.5, 0.5 + tie},
    {0, tie2},
    {0, 0x1p-400 * tie},
    // Variances about DBL_MAX, on either side, and widths from 2^511.
    {0, overflowing},
    {0, std::nextafter(overflowing, inf)},
    {0, std::nextafter(overflowing, 0)},
    {-overflowing / 2, overflowing / 2},
    {0, 0x1p511},
    {-0x1p511, 0x1p511},
    {0, 0x1p514},
    {-0x1p1021, 0x1p1021},
    // Differences of about 2000 bits.
    {0x1p1000, 0x1p-1000},
    {-0x1p1000, 0x1p-1000},
    {0x1p1021, -tiny},
    {0x1p511, tiny},
    {0x1p-400, -0x1p-1074},
    {1, 0x1p-1074},
    // Not finite.
    {qnan, 1},
    {1, snan},
    {snan, qnan},
    {inf, 1},
    {1, -inf},
    {-inf, inf},
    {inf, qnan},
};

// A width b - a within a few units of 2^-106 of one whose variance or
// standard deviation is a double or a midpoint c: b rounds t = sqrt(12 c)
// or sqrt(12) c, and -a, moved by a few ulps, the rest.
void near_boundary(oracle::Random &random, double &a, double &b)
{
    const bool root = random.below(2);
    const int e = static_cast<int>(random.below(1200)) - 600;
    Real c(54), t(320), rest(53);
    mpfr_set_ui_2exp(*c, (random.next() >> 10) | 1, e - 54, MPFR_RNDN);
    if (random.below(2))
        mpfr_nextbelow(*c); // a double rather than a midpoint
    if (root) {
        mpfr_sqrt_ui(*t, 12, MPFR_RNDN);
        mpfr_mul(*t, *t, *c, MPFR_RNDN);
    } else {
        mpfr_mul_ui(*t, *c, 12, MPFR_RNDN);
        mpfr_sqrt(*t, *t, MPFR_RNDN);
    }
    b = mpfr_get_d(*t, MPFR_RNDN);
    mpfr_sub_d(*rest, *t, b, MPFR_RNDN);
    a = -mpfr_get_d(*rest, MPFR_RNDN);
    for (int i = static_cast<int>(random.below(7)) - 3; i != 0; i += i < 0 ? 1 : -1)
        a = std::nextafter(a, i < 0 ? -inf : inf);
}

// Bounds for the sweep: those of the CDFs' oracle in the relations it
// draws them in, and bounds made for the moments: short widths (exact
// variances and ties), widths a hair from a rounding boundary, widths about
// the variance's overflow, and bounds of nearby exponents.
void draw(oracle::Random &random, double &a, double &b)
{
    const int e = static_cast<int>(random.below(2000)) - 1074;
    switch (random.below(11)) {
    case 0:
        a = oracle::draw_bound(random);
        b = a;
        break;
    case 1:
        a = oracle::draw_bound(random);
        b = -a;
        break;
    case 2:
        a = oracle::draw_bound(random);
        b = std::nextafter(a, random.below(2) ? inf : -inf);
        break;
    case 3:
    case 4:
        a = oracle::draw_bound(random);
        b = oracle::draw_bound(random);
        break;
    case 5: {
        const double k = static_cast<double>((random.next() >> 38) | 1);
        a = std::ldexp(static_cast<double>(random.below(1 << 20)), e);
        b = a + std::ldexp(3 * k, e);
        break;
    }
    case 6:
        a = std::ldexp(static_cast<double>(random.below(201)) - 100, e);
        b = std::ldexp(static_cast<double>(random.below(201)) - 100, e);
        break;
    case 7: {
        double w = overflowing;
        for (int i = static_cast<int>(random.below(64)) - 32; i != 0; i += i < 0 ? 1 : -1)
            w = std::nextafter(w, i < 0 ? 0 : inf);
        a = random.below(2) ? 0 : -w / 2;
        b = a + w;
        break;
    }
    case 8:
        near_boundary(random, a, b);
        break;
    default:
        a = std::ldexp(random.unit(), e);
        b = std::ldexp(random.unit() - 0.5, e + static_cast<int>(random.below(9)) - 4);
        if (!std::isfinite(b))
            b = 1;
        break;
    }
    if (random.below(2)) {
        const double t = a;
        a = b;
        b = t;
    }
}

[[noreturn]] void usage()
{
    std::fputs("usage: moments [--seed S] [--count N]\n", stderr);
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    std::uint64_t seed = std::random_device{}() * 0x100000001ull ^ std::random_device{}();
    unsigned long long count = 1000000;
    for (int i = 1; i < argc; ++i) {
        char *end = nullptr;
        if (i + 1 < argc && std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[++i], &end, 0);
        else if (i + 1 < argc && std::strcmp(argv[i], "--count") == 0)
            count = std::strtoull(argv[++i], &end, 0);
        else
            usage();
        if (*end != '\0')
            usage();
    }
    std::printf("moments: seed %" PRIu64 ", %llu cases\n", seed, count);
    Failures failures;
    for (const auto &c : table)
        check(c.a, c.b, failures);
    oracle::Random random(seed);
    for (unsigned long long i = 0; i < count; ++i) {
        double a, b;
        draw(random, a, b);
        check(a, b, failures);
    }
    std::printf("%ld mismatches\n", failures.count);
    return failures.count == 0 ? 0 : 1;
}
