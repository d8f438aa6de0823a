// SPDX-License-Identifier: MIT
// The logarithm kernel (distributions/kernels/log.h) against MPFR, bit for bit and
// flag for flag: log((u - v) / (s - t)) and its negation in all four
// rounding modes, each set as the caller's, with the complement given and
// without, and the exact path (log_exact.cpp) alone. The cases: a table of
// hard ones, then a random sweep (count and seed from the command line).
#include <fenv.h>
#include <mpfr.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>

#include "kernels/log.h"

namespace {

using vqr::Mode;

constexpr Mode modes[] = {Mode::nearest, Mode::downward, Mode::upward, Mode::toward_zero};
constexpr int fe_modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
constexpr mpfr_rnd_t mpfr_modes[] = {MPFR_RNDN, MPFR_RNDD, MPFR_RNDU, MPFR_RNDZ};
const char *const mode_names[] = {"nearest", "downward", "upward", "toward zero"};

uint64_t bits(double x)
{
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

struct Case {
    double u, v, s, t, w, y; // w - y == (s - t) - (u - v), where given
    bool given;
};

// log(N / D) to enough bits that each mode's rounding to binary64 is
// settled; zero where N == D.
class Exact {
public:
    Exact()
    {
        mpfr_inits2(2200, n_, d_, static_cast<mpfr_ptr>(nullptr));
        mpfr_inits2(2300, m_, static_cast<mpfr_ptr>(nullptr));
        mpfr_inits2(64, l_, q_, static_cast<mpfr_ptr>(nullptr));
        mpfr_init2(y_, 53);
    }
    ~Exact() { mpfr_clears(n_, d_, m_, l_, q_, y_, static_cast<mpfr_ptr>(nullptr)); }
    Exact(const Exact &) = delete;
    Exact &operator=(const Exact &) = delete;

    void set(double u, double v, double s, double t)
    {
        wide();
        difference(n_, u, v);
        difference(d_, s, t);
        mpfr_sub(m_, n_, d_, MPFR_RNDN); // exact
        zero_ = mpfr_zero_p(m_);
        if (zero_)
            return;
        for (mpfr_prec_t p = 160;; p *= 2) {
            mpfr_set_prec(l_, p);
            mpfr_set_prec(q_, p + 16);
            // log1p of (N - D) / D near 1, where log(N / D) would lose it.
            mpfr_mul_2si(q_, m_, 1, MPFR_RNDN);
            if (mpfr_cmpabs(q_, d_) < 0) {
                mpfr_div(q_, m_, d_, MPFR_RNDN);
                mpfr_log1p(l_, q_, MPFR_RNDN);
            } else {
                mpfr_div(q_, n_, d_, MPFR_RNDN);
                mpfr_log(l_, q_, MPFR_RNDN);
            }
            // Settled to 54 bits toward zero: no double or midpoint inside.
            if (mpfr_can_round(l_, p - 6, MPFR_RNDN, MPFR_RNDZ, 54))
                break;
        }
        tiny_ = mpfr_get_exp(l_) <= -1022;
    }

    // The double and the flags of round(log) or round(-log) in a mode.
    void rounded(int mode, bool negated, uint64_t &result, int &flags)
    {
        if (zero_) {
            result = bits(negated ? -0.0 : 0.0);
            flags = 0;
            return;
        }
        const mpfr_rnd_t r = mpfr_modes[mode];
        wide();
        int ternary = negated ? mpfr_neg(y_, l_, r) : mpfr_set(y_, l_, r);
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        ternary = mpfr_check_range(y_, ternary, r);
        mpfr_subnormalize(y_, ternary, r);
        result = bits(mpfr_get_d(y_, MPFR_RNDN));
        wide();
        flags = tiny_ ? FE_INEXACT | FE_UNDERFLOW : FE_INEXACT;
    }

private:
    static void wide()
    {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
    }
    static void difference(mpfr_t to, double x, double y)
    {
        mpfr_t a, b;
        mpfr_inits2(53, a, b, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_d(a, x, MPFR_RNDN);
        mpfr_set_d(b, y, MPFR_RNDN);
        mpfr_sub(to, a, b, MPFR_RNDN);
        mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
    }

    mpfr_t n_, d_, m_, l_, q_, y_;
    bool zero_ = false, tiny_ = false;
};

struct Tally {
    long checked = 0, failed = 0, undecided = 0, fast = 0, plain = 0;
};

void report(const char *what, const Case &c, int mode, bool negated, uint64_t got, int got_flags,
            uint64_t want, int want_flags)
{
    printf("%s: log((%a - %a) / (%a - %a))%s, %s: %016llx flags %#x, want %016llx flags %#x\n", what, c.u,
           c.v, c.s, c.t, negated ? " negated" : "", mode_names[mode], static_cast<unsigned long long>(got),
           got_flags, static_cast<unsigned long long>(want), want_flags);
}

void check(Exact &exact, const Case &c, bool slow_too, Tally &tally)
{
    exact.set(c.u, c.v, c.s, c.t);
    for (int mode = 0; mode < 4; ++mode) {
        for (bool negated : {false, true}) {
            uint64_t want;
            int want_flags;
            exact.rounded(mode, negated, want, want_flags);
            const auto compare = [&](const char *what, vqr::Rounded r) {
                ++tally.checked;
                if (bits(r.value) != want || r.flags != want_flags) {
                    if (++tally.failed <= 20)
                        report(what, c, mode, negated, bits(r.value), r.flags, want, want_flags);
                }
            };
            fesetround(fe_modes[mode]);
            // The plain forms, where they settle it, with the flags their
            // steps raised.
            for (bool given : {c.given, false}) {
                feclearexcept(FE_ALL_EXCEPT);
                const vqr::Rounded p =
                    given ? vqr::log_quotient_plain<vqr::baseline_fma>(c.u, c.v, c.s, c.t, c.w, c.y, negated)
                          : vqr::log_quotient_plain<vqr::baseline_fma>(c.u, c.v, c.s, c.t, negated);
                const int raised = fetestexcept(FE_ALL_EXCEPT);
                if (p.flags != vqr::undecided) {
                    ++tally.plain;
                    compare(given ? "plain, with the complement" : "plain, without", {p.value, raised});
#if VQR_MXCSR
                    // Nothing on its way is subnormal: flushing changes nothing.
                    const unsigned csr = vqr::get_csr();
                    vqr::set_csr((csr & ~0x3fu) | 0x8040);
                    const vqr::Rounded f =
                        given ? vqr::log_quotient_plain<vqr::baseline_fma>(c.u, c.v, c.s, c.t, c.w, c.y,
                                                                           negated)
                              : vqr::log_quotient_plain<vqr::baseline_fma>(c.u, c.v, c.s, c.t, negated);
                    const int flushed_raised = static_cast<int>(vqr::get_csr()) & vqr::all_flags;
                    vqr::set_csr(csr);
                    compare("plain, flushing subnormals",
                            {f.flags == vqr::undecided ? 0.0 : f.value, flushed_raised});
#endif
                }
                if (!c.given)
                    break;
            }
            if (c.given)
                compare("with the complement",
                        vqr::log_quotient<vqr::baseline_fma>(c.u, c.v, c.s, c.t, c.w, c.y, negated));
            compare("without the complement",
                    vqr::log_quotient<vqr::baseline_fma>(c.u, c.v, c.s, c.t, negated));
            if (fegetround() != fe_modes[mode] && ++tally.failed <= 20)
                printf("the caller's rounding mode was not restored\n");
            fesetround(FE_TONEAREST);
            if (slow_too)
                compare("exactly", vqr::log_exact(c.u, c.v, c.s, c.t, modes[mode], negated));
            // How often the fast path settles it.
            using vqr::log_fast_range;
            const bool in_range =
                log_fast_range(c.u) && log_fast_range(c.v) && log_fast_range(c.s) && log_fast_range(c.t);
            const vqr::Rounded f = in_range ? vqr::log_fast<vqr::baseline_fma>(false, c.u, c.v, c.s, c.t, 0,
                                                                               0, modes[mode], negated)
                                            : vqr::not_decided;
            ++(f.flags == vqr::undecided ? tally.undecided : tally.fast);
        }
    }
}

// The complement of P = (x - a) / (b - a) is b - x; of Q = (b - x) / (b - a),
// x - a; the log of a width (D = 1) has none that is one difference.
Case P(double x, double a, double b)
{
    return {x, a, b, a, b, x, true};
}

Case Q(double x, double a, double b)
{
    return {b, x, b, a, x, a, true};
}

Case width(double a, double b)
{
    return {a < b ? b : a, a < b ? a : b, 1, 0, 0, 0, false};
}

// The doubles next to x > 0 (for x < 0, nearer 0 and farther from it).
double before(double x)
{
    return vqr::double_of(vqr::bits_of(x) - 1);
}

Case ratio(double x) // log(x) itself
{
    return {x, 0, 1, 0, 1 - x, 0, x >= 0.5 && x <= 2};
}

// Arguments whose logarithm lies closest to a double or a midpoint
// (published worst cases of the double-precision logarithm, CORE-MATH's
// list after Lefevre and Muller): a few of every range.
constexpr double hard[] = {
    0x1.a6ae5142326b5p+0,   0x1.a6ba95b1520f9p+0,   0x1.a702b2ce91b3p+0,    0x1.a775c6c1d8d3ep+0,
    0x1.b072ab04ee9bfp+0,   0x1.c877cba59d0acp+0,   0x1.bbfff9457d5c3p+0,   0x1.1e852e6951306p+1,
    0x1.000976581ce4ep+1,   0x1.009ea32637a95p+1,   0x1.f1ae8a167edd1p+0,   0x1.2c86090791524p+1,
    0x1.ffcd1f1e0c16fp+1,   0x1.006057e9892f7p+2,   0x1.39e3e05fe5f35p+3,   0x1.0af4fba7063b8p+4,
    0x1.0bb1747d46314p+5,   0x1.186e96b6dca56p+6,   0x1.15956b273c365p+8,   0x1.38a3dbb5a6a4fp+10,
    0x1.a455a70c31d8p+13,   0x1.561031d4db97cp+16,  0x1.7d822b508bb3bp+20,  0x1.30dafba546295p+24,
    0x1.187473f1019f6p+31,  0x1.c20cb1c736ec7p+36,  0x1.a6004162f2b8cp+45,  0x1.1bab071a55efap+210,
    0x1.0634ed6474ee8p+211, 0x1.fe7ec868b32acp+213, 0x1.b92af4875c6p+221,   0x1.a38812b5e879p-272,
    0x1.033e55ab9fc7ap-273, 0x1.00e19889005cap-275, 0x1.0121b80aac54ap-280, 0x1.fa64a78891ad6p-280,
    0x1.ffffffffffff8p-1,   0x1.ffffffffffffcp-1,   0x1.ffffffffffffep-1,   0x1.eb85cf7cd78a1p+3,
};

void hard_cases(Exact &exact, Tally &tally)
{
    const double min = 0x1p-1074, max = 0x1.fffffffffffffp+1023, eps = 0x1p-53;
    for (double x : hard) {
        check(exact, ratio(x), true, tally);
        // The same quotient as a ratio of scaled doubles, and its inverse.
        check(exact, {x * 0x1p-600, 0, 0x1p-600, 0, 0, 0, false}, true, tally);
        check(exact, {1, 0, x, 0, 0, 0, false}, true, tally);
    }
    const Case table[] = {
        // Next to 1, on both sides, as one double and as quotients.
        ratio(1 + eps * 2),
        ratio(1 - eps),
        ratio(1 + 3 * eps * 2),
        ratio(1 - 7 * eps),
        ratio(1 + 0x1p-30),
        ratio(1 - 0x1p-9),
        ratio(1 + 0x1p-9),
        ratio(1 - 0x1p-9 - eps),
        ratio(1 + 0x1p-9 + 2 * eps),
        ratio(1 - 0x1p-10),
        ratio(1 + 0x1p-8),
        P(1, 0, 1 + eps * 2),
        P(1 - eps, 0, 1),
        Q(eps, 0, 1),
        // 1 - 2^-1000 and beyond: tiny results, subnormal ones and below.
        P(1 - 0x1p-1000, 0, 1),
        {1, 0x1p-1000, 1, 0, 0x1p-1000, 0, true},
        {1, -0x1p-1000, 1, 0, 0, 0x1p-1000, true},
        {1, 0x1p-1060, 1, 0, 0x1p-1060, 0, true},
        {1, 0x1p-1074, 1, 0, 0x1p-1074, 0, true},
        {0x1p100, 0x1p-1074, 0x1p100, 0, 0x1p-1074, 0, true},
        {0x1p-20, 0x1p-1074, 0x1p-20, 0, 0x1p-1074, 0, true},
        {0x1p1023, -0x1p-1074, 0x1p1023, 0, 0, 0x1p-1074, true},
        // Either side of where the plain path keeps clear of underflow.
        {1, 0x1p-299, 1, 0, 0x1p-299, 0, true},
        {1, -0x1p-301, 1, 0, 0, 0x1p-301, true},
        {1, 0x1p-600, 1, 0, 0x1p-600, 0, true},
        {0x1p-300, 0x1p-900, 0x1p-300, 0, 0x1p-900, 0, true},
        {1, 0x1p-1022, 1, 0, 0x1p-1022, 0, true},
        {1, 0x1.0000000000001p-1022, 1, 0, 0x1.0000000000001p-1022, 0, true},
        {1, 0x1.fffffffffffffp-1023, 1, 0, 0x1.fffffffffffffp-1023, 0, true},
        P(0x1.fffffffffffffp-1, -0x1p-60, 1),
        Q(-0x1p-1074, -1, 0x1p-1074),
        // P near b where b is small against the width: the complement
        // carries what n and d lose.
        P(before(0x1p-20), -1, 0x1p-20),
        P(before(0x1p-300), -0x1p200, 0x1p-300),
        Q(before(-0x1p-40), -0x1p-40, 3),
        // Next to 1 where 2 atanh(s) ~ 2s lies within s^2 of a double, or
        // is one: in fixed point these took up to 2100 bits.
        Q(2, 0x1.0000000000001p-1022, 0x1p1023),
        P(2, 0x1p1023, 0x1.0000000000001p-1022),
        Q(0x1p-1022, 0x1.0000000000001p-1022, 0x1p1023),
        P(0x1.fffffffffffffp1022, -0x1p1023, 0x1p1023),
        {0x1p1000, -1, 0x1p1000, 1, 0, 0, false},
        {0x1p1000, 1, 0x1p1000, -1, 0, 0, false},
        {0x1p1023, -0x1p-1074, 0x1p1023, 0x1p-1074, 0, 0, false},
        {0x1p-900, -0x1p-1074, 0x1p-900, 0x1p-1074, 0, 0, false},
        {0x1p40, -0x1p-20, 0x1p40, 0, 0, 0, false},
        // u + v within 2^-124 of exp(c) for a double c: in the directed
        // modes 128 bits do not decide, 256 do.
        {0x1.1ed3fe64fc855p+2, -0x1.9473b1c740ef1p-65, 1, 0, 0, 0, false},
        {0x1.1ed3fe64ff72ep+2, -0x1.e8c80e81823cap-72, 1, 0, 0, 0, false},
        {0x1.2fd8e4cc2fd05p+1010, -0x1.d627035381a66p+948, 1, 0, 0, 0, false},
        {0x1.2fd8e4dc50030p+1010, 0x1.c22e17587398dp+944, 1, 0, 0, 0, false},
        // Extremes of N and D.
        {min, 0, max, -max, 0, 0, false},
        {max, -max, min, 0, 0, 0, false},
        {min, 0, min, -min, 0, 0, false},
        {max, 0, min, 0, 0, 0, false},
        {min, 0, max, 0, 0, 0, false},
        width(-max, max),
        width(0, min),
        width(-min, min),
        width(-max, -max + 0x1p971 * 3),
        width(0x1p1022, max),
        width(max, max * 0.5),
        width(0x1p-1022, 0x1p-1022 * 3),
        P(min, 0, max),
        Q(max - 0x1p971, -max, max),
        P(0, -max, max),
        P(max * 0.5, -max, max),
        P(-min, -max, min),
        // Quotients whose value takes more than 53 bits.
        {1, 0x1p-80, 3, 0x1p-70, 0, 0, false},
        {0x1.8p0, -0x1p-60, 0x1.8p0 + 0x1p-52, 0x1p-100, 0, 0, false},
        {0x1p60, -1, 0x1p60, 0x1p-40, 0, 1 + 0x1p-40, true},
        {7, -0x1p-1000, 5, 0x1p-900, 0, 0, false},
        {0x1.fffffffffffffp-1, -0x1p-54, 1, 0, 0x1p-54, 0, true},
        // Exact: N == D from different operands, and powers of two.
        {3, 1, 4, 2, 0, 0, true},
        {0x1p-1074, -0x1p-1074, 0x1p-1073, 0, 0, 0, true},
        width(-0.5, 0.5),
        width(0.25, 1.25),
        {4, 0, 1, 0, -3, 0, false},
        {1, 0, 0x1p-1000, 0, 0, 0, false},
        ratio(0x1p-1074),
        ratio(0x1p1023),
        ratio(0.5),
        ratio(2),
        // Both differences negative.
        P(-1, 2, -3),
        Q(-1, 2, -3),
        P(2.5, 3, 1),
        {-1, 0, -3, 0, -2, 0, true},
    };
    for (const Case &c : table)
        check(exact, c, true, tally);
}

// A double of random sign and significand, its exponent uniform in
// [lo, hi] (subnormal below -1022).
double random_double(std::mt19937_64 &random, int lo, int hi, bool sign = true)
{
    std::uniform_int_distribution<int> exponent(lo, hi);
    const int e = exponent(random);
    const uint64_t m = random() >> 12;
    double x = e < -1022 ? static_cast<double>(m >> (-1022 - e)) * 0x1p-1074
                         : vqr::double_of(static_cast<uint64_t>(e + 1023) << 52 | m);
    return sign && (random() & 1) ? -x : x;
}

// a < x < b or b < x < a, each kind of case in turn.
Case random_case(std::mt19937_64 &random, long i)
{
    const int kind = static_cast<int>(i % 8);
    const int lo = kind == 7 ? -1074 : -40, hi = kind == 7 ? 1023 : 40;
    for (;;) {
        double a = random_double(random, lo, hi), b = random_double(random, lo, hi);
        if (kind == 6) { // widths, some near 1
            if (random() & 1)
                b = a + (1 + random_double(random, -60, -2));
            return width(a, b);
        }
        if (a == b)
            continue;
        const double unit = std::uniform_real_distribution<double>(0, 1)(random);
        double x = a + (b - a) * unit;
        const uint64_t step = random() % 2000 + 1;
        // Near b or a, step doubles toward the other bound.
        const double end = kind == 2 ? b : a;
        const bool larger = (kind == 2) != (b > a);
        if (kind == 2 || kind == 3)
            x = vqr::double_of(larger == (end > 0) ? vqr::bits_of(end) + step : vqr::bits_of(end) - step);
        if (!(a < b ? a < x && x < b : b < x && x < a))
            continue;
        return kind % 2 == 0 ? P(x, a, b) : Q(x, a, b);
    }
}

} // namespace

int main(int argc, char **argv)
{
#if defined(__FMA__) && (defined(__x86_64__) || defined(__i386__))
    if (!__builtin_cpu_supports("fma"))
        return 77;
#endif
    const long count = argc > 1 ? atol(argv[1]) : 1000000;
    const unsigned long long seed = argc > 2 ? strtoull(argv[2], nullptr, 0) : std::random_device()();
    Exact exact;
    Tally hard_tally, random_tally;
    hard_cases(exact, hard_tally);
    std::mt19937_64 random(seed);
    for (long i = 0; i < count; ++i)
        check(exact, random_case(random, i), i % 64 == 0, random_tally);
    const long failed = hard_tally.failed + random_tally.failed;
    for (const Tally *t : {&hard_tally, &random_tally})
        printf("%s: %ld results, %ld wrong; the fast path settled %ld of %ld, the plain one %ld\n",
               t == &hard_tally ? "hard cases" : "random", t->checked, t->failed, t->fast,
               t->fast + t->undecided, t->plain);
    printf("seed %#llx\n", seed);
    return failed == 0 ? 0 : 1;
}
