// SPDX-License-Identifier: MIT
#include "model.h"

#include <cmath>

#include <mpfr.h>

#include "../bits.h"

namespace oracle {

namespace {

const mpfr_rnd_t mpfr_rounding[mode_count] = {MPFR_RNDN, MPFR_RNDD, MPFR_RNDU, MPFR_RNDZ};

// A binary64 value held by MPFR. With emin = -1073 and emax = 1024 MPFR's
// exponents (significand in [1/2, 1)) span binary64's normal range;
// mpfr_subnormalize then rounds below it as gradual underflow does.
class Binary64 {
public:
    Binary64()
    {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_init2(x_, 53);
    }
    explicit Binary64(double d) : Binary64() { mpfr_set_d(x_, d, MPFR_RNDN); }
    ~Binary64() { mpfr_clear(x_); }
    Binary64(const Binary64 &) = delete;
    Binary64 &operator=(const Binary64 &) = delete;

    mpfr_ptr get() { return x_; }

    // Finishes an operation whose exact result MPFR rounded to 53 bits.
    void round(int ternary, mpfr_rnd_t r)
    {
        ternary = mpfr_check_range(x_, ternary, r);
        mpfr_subnormalize(x_, ternary, r);
    }

    Result result()
    {
        if (mpfr_nan_p(x_))
            return {0, true};
        return {bits(mpfr_get_d(x_, MPFR_RNDN)), false};
    }

private:
    mpfr_t x_;
};

// fma(w, a, t): the product w * a is exact inside MPFR, and only the sum is
// rounded. Zero signs and special values follow a multiplication and an
// addition, as IEEE 754 fusedMultiplyAdd does.
Result fused(Binary64 &w, double a, Binary64 &t, mpfr_rnd_t r)
{
    Binary64 A(a), x;
    x.round(mpfr_fma(x.get(), w.get(), A.get(), t.get(), r), r);
    return x.result();
}

} // namespace

namespace {

Result value(double d)
{
    return {bits(d), false};
}

const Result any_nan = {0, true};

// q, rounded to 53 bits with an unbounded exponent (ternary), as binary64:
// its exponent range applied, gradual underflow rounding once.
Result as_binary64(mpfr_ptr q, int ternary, mpfr_rnd_t r)
{
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    ternary = mpfr_check_range(q, ternary, r);
    mpfr_subnormalize(q, ternary, r);
    const Result result = value(mpfr_get_d(q, MPFR_RNDN));
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    return result;
}

bool nan_or_infinite(double d)
{
    return d != d || d - d != 0;
}

// (u - v) / (s - t), exactly from exact differences, rounded once.
Result quotient(double u, double v, double s, double t, mpfr_rnd_t r)
{
    // Differences of doubles are exact in 2200 bits; they and the
    // quotient may leave binary64's exponent range, which is applied last.
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_t x[4], n, d, q;
    const double in[4] = {u, v, s, t};
    for (int i = 0; i < 4; ++i) {
        mpfr_init2(x[i], 53);
        mpfr_set_d(x[i], in[i], MPFR_RNDN);
    }
    mpfr_inits2(2200, n, d, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(q, 53);
    mpfr_sub(n, x[0], x[1], MPFR_RNDN);
    mpfr_sub(d, x[2], x[3], MPFR_RNDN);
    const Result result = as_binary64(q, mpfr_div(q, n, d, r), r);
    for (mpfr_t &m : x)
        mpfr_clear(m);
    mpfr_clears(n, d, q, static_cast<mpfr_ptr>(nullptr));
    return result;
}

Result cdf(bool lower, double x, double a, double b, Rounding rounding)
{
    if (x != x || nan_or_infinite(a) || nan_or_infinite(b))
        return any_nan;
    const double below = lower ? 0.0 : 1.0, above = lower ? 1.0 : 0.0;
    if (a == b)
        return value(x < a ? below : above);
    if (a < b ? x <= a : x >= a)
        return value(below);
    if (a < b ? x >= b : x <= b)
        return value(above);
    const mpfr_rnd_t r = mpfr_rounding[rounding];
    return lower ? quotient(x, a, b, a, r) : quotient(b, x, b, a, r);
}

} // namespace

Result P(double x, double a, double b, Rounding r)
{
    return cdf(true, x, a, b, r);
}

Result Q(double x, double a, double b, Rounding r)
{
    return cdf(false, x, a, b, r);
}

namespace {

// log((u - v) / (s - t)), negated where asked, rounded once: from the
// exact differences, as log(N / D) where N / D lies beyond [1/2, 3/2] and
// log1p((N - D) / D) within (each then within a relative 2^(2 - p) of the
// value at p bits), to more bits until the rounding is certain (the log of
// a rational other than 1 is never a double nor a midpoint). N == D gives
// +0.
Result log_quotient(double u, double v, double s, double t, bool negated, mpfr_rnd_t r)
{
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_t x[4], n, d, z, q;
    const double in[4] = {u, v, s, t};
    for (int i = 0; i < 4; ++i) {
        mpfr_init2(x[i], 53);
        mpfr_set_d(x[i], in[i], MPFR_RNDN);
    }
    mpfr_inits2(2200, n, d, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(q, 53);
    mpfr_sub(n, x[0], x[1], MPFR_RNDN);
    mpfr_sub(d, x[2], x[3], MPFR_RNDN);
    Result result;
    if (mpfr_equal_p(n, d)) {
        result = value(0.0);
    } else {
        mpfr_t c; // N - D, exact in 2200 bits
        mpfr_init2(c, 2200);
        mpfr_sub(c, n, d, MPFR_RNDN);
        mpfr_mul_2ui(c, c, 1, MPFR_RNDN);
        const bool near_one = mpfr_cmpabs(c, d) < 0; // |N / D - 1| < 1/2
        mpfr_div_2ui(c, c, 1, MPFR_RNDN);
        int ternary = 0;
        for (mpfr_prec_t p = 128;; p *= 2) {
            mpfr_init2(z, p);
            if (near_one) {
                mpfr_div(z, c, d, MPFR_RNDN);
                mpfr_log1p(z, z, MPFR_RNDN);
            } else {
                mpfr_div(z, n, d, MPFR_RNDN);
                mpfr_log(z, z, MPFR_RNDN);
            }
            if (negated)
                mpfr_neg(z, z, MPFR_RNDN);
            // Within a few ulps of p bits, relatively.
            if (mpfr_can_round(z, p - 4, MPFR_RNDN, MPFR_RNDZ, 53 + (r == MPFR_RNDN))) {
                ternary = mpfr_set(q, z, r);
                mpfr_clear(z);
                break;
            }
            mpfr_clear(z);
        }
        mpfr_clear(c);
        result = as_binary64(q, ternary, r);
    }
    for (mpfr_t &m : x)
        mpfr_clear(m);
    mpfr_clears(n, d, q, static_cast<mpfr_ptr>(nullptr));
    return result;
}

Result log_cdf(bool lower, double x, double a, double b, Rounding rounding)
{
    if (x != x || nan_or_infinite(a) || nan_or_infinite(b))
        return any_nan;
    // At and beyond a P is 0 and Q is 1; at and beyond b the reverse.
    const bool at_a = a == b  ? x < a
                      : a < b ? x <= a
                              : x >= a,
               at_b = a == b  ? x >= a
                      : a < b ? x >= b
                              : x <= b;
    if (at_a || at_b)
        return value(at_a == lower ? -HUGE_VAL : 0.0);
    const mpfr_rnd_t r = mpfr_rounding[rounding];
    return lower ? log_quotient(x, a, b, a, false, r) : log_quotient(b, x, b, a, false, r);
}

} // namespace

Result logP(double x, double a, double b, Rounding r)
{
    return log_cdf(true, x, a, b, r);
}

Result logQ(double x, double a, double b, Rounding r)
{
    return log_cdf(false, x, a, b, r);
}

namespace {

// The interval's probability where it is 0 or 1 (then p), else false with
// the clamped ends c0 < c1 inside [lo, hi].
bool interval_at_an_end(double x0, double x1, double a, double b, double (&c)[4], double &p)
{
    if (a == b) {
        p = x0 < a && a <= x1 ? 1.0 : 0.0;
        return true;
    }
    const double lo = std::fmin(a, b), hi = std::fmax(a, b);
    c[0] = std::fmin(std::fmax(x0, lo), hi);
    c[1] = std::fmin(std::fmax(x1, lo), hi);
    c[2] = hi;
    c[3] = lo;
    p = c[0] >= c[1] ? 0.0 : 1.0;
    return c[0] >= c[1] || (c[0] == lo && c[1] == hi);
}

// from + (to - from) e^l rounded once: e^l bracketed by MPFR's roundings
// down and up at a precision that doubles until the two ends of the
// bracket, each carried exactly through the product and the sum, round to
// the same double (rounding is monotone, so the exact value does too).
// Beyond |l| = 2000 a stand-in does: every e^l there leaves the product
// either beyond any double or below a quarter of the least subnormal and of
// from's last place, rounding as any other value there.
Result linear_exp(double l, double from, double to, Rounding rounding)
{
    if (l == 0)
        return value(to);
    if (l == -HUGE_VAL)
        return value(from);
    if (l != l || from != from || to != to)
        return any_nan;
    if (nan_or_infinite(from) || nan_or_infinite(to)) {
        // The sign of each term's infinity, 0 for a finite term, or NaN
        // for zero times infinity; the terms (1 - w) from and w to, w in
        // (0, 1), above 1, or +inf.
        const auto term = [](int sign, bool infinite, double x) {
            if (std::isinf(x))
                return sign * (x < 0 ? -1.0 : 1.0);
            if (!infinite)
                return 0.0;
            return x == 0 ? std::nan("") : sign * (x < 0 ? -1.0 : 1.0);
        };
        const double s = term(l < 0 ? 1 : -1, l == HUGE_VAL, from) + term(1, l == HUGE_VAL, to);
        if (s != s || s == 0)
            return any_nan; // 0: infinities of opposite signs
        return value(s < 0 ? -HUGE_VAL : HUGE_VAL);
    }
    if (l == HUGE_VAL)
        return from == to ? any_nan : value(to < from ? -HUGE_VAL : HUGE_VAL);
    if (from == to)
        return value(from);
    const mpfr_rnd_t r = mpfr_rounding[rounding];
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_t L, A, B, d, e, x, q;
    mpfr_inits2(53, L, A, B, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(L, l < -2000 ? -2000 : l > 2000 ? 2000 : l, MPFR_RNDN);
    mpfr_set_d(A, from, MPFR_RNDN);
    mpfr_set_d(B, to, MPFR_RNDN);
    mpfr_init2(d, 2200);
    mpfr_sub(d, B, A, MPFR_RNDN);
    mpfr_init2(q, 53);
    Result result{};
    for (mpfr_prec_t p = 128;; p *= 2) {
        mpfr_init2(e, p);
        mpfr_init2(x, p + 5200);
        Result ends[2];
        for (int i = 0; i < 2; ++i) {
            mpfr_exp(e, L, i == 0 ? MPFR_RNDD : MPFR_RNDU);
            mpfr_mul(x, d, e, MPFR_RNDN); // exact in p + 2200 bits
            mpfr_add(x, x, A, MPFR_RNDN); // exact: from 2^1024 down to 2^-(4000 + p)
            ends[i] = as_binary64(q, mpfr_set(q, x, r), r);
            mpfr_set_emin(mpfr_get_emin_min());
            mpfr_set_emax(mpfr_get_emax_max());
        }
        mpfr_clears(e, x, static_cast<mpfr_ptr>(nullptr));
        if (ends[0].bits == ends[1].bits) {
            result = ends[0];
            break;
        }
    }
    mpfr_clears(L, A, B, d, q, static_cast<mpfr_ptr>(nullptr));
    return result;
}

} // namespace

Result interval(double x0, double x1, double a, double b, Rounding rounding)
{
    if (x0 != x0 || x1 != x1 || nan_or_infinite(a) || nan_or_infinite(b))
        return any_nan;
    double c[4], p;
    if (interval_at_an_end(x0, x1, a, b, c, p))
        return value(p);
    return quotient(c[1], c[0], c[2], c[3], mpfr_rounding[rounding]);
}

Result loginterval(double x0, double x1, double a, double b, Rounding rounding)
{
    if (x0 != x0 || x1 != x1 || nan_or_infinite(a) || nan_or_infinite(b))
        return any_nan;
    double c[4], p;
    if (interval_at_an_end(x0, x1, a, b, c, p))
        return value(p == 0 ? -HUGE_VAL : 0.0);
    return log_quotient(c[1], c[0], c[2], c[3], false, mpfr_rounding[rounding]);
}

Result logPinv(double lp, double a, double b, Rounding r)
{
    return linear_exp(lp, a, b, r);
}

Result logQinv(double lq, double a, double b, Rounding r)
{
    return linear_exp(lq, b, a, r);
}

Result logpdf(double x, double a, double b, Rounding rounding)
{
    if (x != x || nan_or_infinite(a) || nan_or_infinite(b))
        return any_nan;
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    if (x < lo || x > hi)
        return value(-HUGE_VAL);
    if (lo == hi)
        return value(HUGE_VAL);
    return log_quotient(hi, lo, 1, 0, true, mpfr_rounding[rounding]);
}

Result entropy(double a, double b, Rounding rounding)
{
    if (nan_or_infinite(a) || nan_or_infinite(b))
        return any_nan;
    if (a == b)
        return value(-HUGE_VAL);
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    return log_quotient(hi, lo, 1, 0, false, mpfr_rounding[rounding]);
}

Result pdf(double x, double a, double b, Rounding rounding)
{
    if (x != x || nan_or_infinite(a) || nan_or_infinite(b))
        return any_nan;
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    if (x < lo || x > hi)
        return value(0.0);
    if (lo == hi)
        return value(HUGE_VAL);
    return quotient(1, 0, hi, lo, mpfr_rounding[rounding]);
}

namespace {

// The moments: an exact value in MPFR, rounded once to binary64.
Result rounded(mpfr_ptr exact, mpfr_rnd_t r, int (*step)(mpfr_ptr, mpfr_srcptr, unsigned long, mpfr_rnd_t),
               unsigned long by)
{
    mpfr_t q;
    mpfr_init2(q, 53);
    const Result result = as_binary64(q, step(q, exact, by, r), r);
    mpfr_clear(q);
    return result;
}

enum Moment { mean_of, variance_of, sd_of };

Result moment(Moment which, double a, double b, Rounding rounding)
{
    if (nan_or_infinite(a) || nan_or_infinite(b))
        return any_nan;
    const mpfr_rnd_t r = mpfr_rounding[rounding];
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    // Sums and differences of doubles are exact in 2200 bits, a square in
    // twice the bits of what is squared. |D| / sqrt(12), D of k bits, lies
    // at least 2^-(2k + 113) (relatively) from every double and midpoint,
    // so 2k + 128 bits of it decide its rounding.
    mpfr_t x, y, exact;
    mpfr_inits2(53, x, y, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(exact, 2200);
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    Result result;
    if (which == mean_of) {
        mpfr_add(exact, x, y, r); // exact, but for the sign of a zero sum
        result = rounded(exact, r, mpfr_div_2ui, 1);
    } else {
        mpfr_sub(exact, y, x, MPFR_RNDN);
        const mpfr_prec_t k = mpfr_min_prec(exact);
        mpfr_t square;
        mpfr_init2(square, which == variance_of ? 2 * k + 2 : 2 * k + 128);
        mpfr_sqr(square, exact, MPFR_RNDN);
        if (which == variance_of) {
            result = rounded(square, r, mpfr_div_ui, 12);
        } else {
            mpfr_div_ui(square, square, 12, MPFR_RNDN);
            mpfr_sqrt(square, square, MPFR_RNDN);
            result = rounded(square, r, mpfr_mul_2ui, 0);
        }
        mpfr_clear(square);
    }
    mpfr_clears(x, y, exact, static_cast<mpfr_ptr>(nullptr));
    return result;
}

} // namespace

Result mean(double a, double b, Rounding r)
{
    return moment(mean_of, a, b, r);
}

Result variance(double a, double b, Rounding r)
{
    return moment(variance_of, a, b, r);
}

Result sd(double a, double b, Rounding r)
{
    return moment(sd_of, a, b, r);
}

Result fma(double x, double y, double z, Rounding rounding)
{
    const mpfr_rnd_t r = mpfr_rounding[rounding];
    Binary64 X(x), Y(y), Z(z), f;
    f.round(mpfr_fma(f.get(), X.get(), Y.get(), Z.get(), r), r);
    return f.result();
}

Result Pinv(double P, double a, double b, Rounding rounding)
{
    if (P == 1)
        return {bits(b), false};
    if (P == 0)
        return {bits(a), false};
    const mpfr_rnd_t r = mpfr_rounding[rounding];
    Binary64 p(P), B(b), w, t;
    w.round(mpfr_d_sub(w.get(), 1.0, p.get(), r), r);
    t.round(mpfr_mul(t.get(), p.get(), B.get(), r), r);
    return fused(w, a, t, r);
}

Result Qinv(double Q, double a, double b, Rounding rounding)
{
    if (Q == 0)
        return {bits(b), false};
    if (Q == 1)
        return {bits(a), false};
    const mpfr_rnd_t r = mpfr_rounding[rounding];
    Binary64 q(Q), B(b), w, t;
    w.round(mpfr_d_sub(w.get(), 1.0, q.get(), r), r);
    t.round(mpfr_mul(t.get(), w.get(), B.get(), r), r);
    return fused(q, a, t, r);
}

} // namespace oracle
