// The quotients of the CDFs and the density, with the flags their results
// are due: the floating-point path, the exact signs near a rounding
// boundary, and the exact quotient. Out of line, once per kind of fma: the
// scalar functions come here past their plain cases, and the array loops
// for the elements they cannot decide.
#include "cdf.h"

#include <stdint.h>

#include "binary64.h"
#include "environment.h"
#include "exact_quotient.h"
#include "fma.h"

namespace vqr {

namespace {

// Whether the exact sum of t[0..k) is positive (1), negative (-1) or zero
// (0), or 2 where that is not settled. To nearest, two-sum is exact, so
// sweeps of it keep the sum and gather it into the last term, until that
// term outweighs the others (by twice their sum of magnitudes, far beyond
// the rounding of that sum).
template <int k> VQR_KERNEL int exact_sign(double (&t)[k]) noexcept
{
    for (int sweep = 0; sweep < 4; ++sweep) {
        for (int i = 1; i < k; ++i) {
            const Sum s = two_diff(t[i], -t[i - 1]);
            t[i] = s.hi;
            t[i - 1] = s.lo;
        }
        double rest = 0;
        for (int i = 0; i < k - 1; ++i)
            rest += magnitude(t[i]);
        if (rest == 0)
            return t[k - 1] > 0 ? 1 : t[k - 1] < 0 ? -1 : 0;
        if (magnitude(t[k - 1]) > 2 * rest)
            return t[k - 1] > 0 ? 1 : -1;
    }
    return 2;
}

// The sign of N - c D, exactly (N = u - v, D = s - t), for c near N / D;
// with half, of N - (c + half) D. It is computed to nearest, where two-sum
// is exact, so that N and D are exact sums; the products' errors come from
// fused multiply-adds, exact while nothing underflows: c and |d.hi| above
// 2^-450, d.lo zero or above 2^-500. 2 where this does not apply or the
// sign is not settled.
template <Fma fma>
VQR_KERNEL int residual_sign_exactly(double u, double v, double s, double t, double c, double half) noexcept
{
    if (!(c > least_fast))
        return 2;
    int sign;
    {
        const ToNearest scope;
        keep(u);
        keep(v);
        keep(s);
        keep(t);
        const Sum n = two_diff(u, v), d = two_diff(s, t);
        const double p1 = c * d.hi;
        if (d.lo == 0) {
            double terms[5] = {n.lo, -fused<fma>(c, d.hi, -p1), -half * d.hi, -p1, n.hi};
            sign = exact_sign(terms);
        } else if (magnitude(d.lo) > 0x1p-500) {
            const double p2 = c * d.lo;
            double terms[8] = {-half * d.lo,
                               -fused<fma>(c, d.lo, -p2),
                               -p2,
                               n.lo,
                               -fused<fma>(c, d.hi, -p1),
                               -half * d.hi,
                               -p1,
                               n.hi};
            sign = exact_sign(terms);
        } else {
            sign = 2;
        }
        // N / D > c where N - c D has the sign of D.
        if (d.hi < 0 && sign != 2)
            sign = -sign;
        keep(sign);
    }
    return sign;
}

// Where the quotient lies within a hair of a rounding boundary between the
// adjacent doubles low and high (their midpoint to nearest; low
// upward, high downward and toward zero, the quotient being positive):
// the sign of N minus the boundary times D decides. A value of 0 where
// that is not settled.
template <Fma fma>
VQR_KERNEL Rounded quotient_near_boundary(double u, double v, double s, double t, double low,
                                          double high) noexcept
{
    if (bits_of(high) != bits_of(low) + 1)
        return {0, 0};
    const Mode mode = rounding_mode();
    const bool nearest = mode == Mode::nearest;
    const double c = nearest || mode == Mode::upward ? low : high;
    const int sign = Exactly<fma>::residual_sign(u, v, s, t, c, nearest ? (high - low) * 0.5 : 0);
    if (sign == 2)
        return {0, 0};
    // To nearest the boundary is a midpoint, never the quotient itself.
    const int inexact = sign == 0 && !nearest ? 0 : FE_INEXACT;
    switch (mode) {
    case Mode::nearest:
        return {sign == 1 || (sign == 0 && (bits_of(low) & 1)) ? high : low, inexact};
    case Mode::upward:
        return {sign == 1 ? high : low, inexact};
    default:
        return {sign == -1 ? low : high, inexact};
    }
}

// The floating-point path for (N = u - v) / (D = s - t), given d, the
// two-sum of s - t, and inverse ~ 1 / d.hi, with least_fast < |d.hi| <
// 2^1023: the correctly rounded quotient where it can tell (the argument is
// in cdf.h, beside its constants), or a value of 0 (the quotient is
// positive, so 0 is never a result here). Where low and high agree on q
// but q1 + q2 lies within exact_slack q of q, the sign of N - q D says
// whether q is exact.
template <Fma fma>
VQR_KERNEL Rounded quotient_fast(double u, double v, double s, double t, Sum d, double inverse) noexcept
{
    const Sum n = two_diff(u, v);
    const double q1 = n.hi * inverse;
    const double r = fused<fma>(-q1, d.hi, n.hi);
    const double q2 = (r + (n.lo - q1 * d.lo)) * inverse;
    const double e = q1 * bracket;
    const double low = q1 + (q2 - e), high = q1 + (q2 + e);
    if (!(q1 > least_fast))
        return {0, 0};
    if (low != high)
        return quotient_near_boundary<fma>(u, v, s, t, low, high);
    if (!may_be_exact(q1, q2, low)) {
        // Every step stays clear of underflow unless one of these is small.
        const bool tiny_steps = (magnitude(q2) < 0x1p-960 && q2 != 0) ||
                                (magnitude(q1 * d.lo) < 0x1p-960 && d.lo != 0) || magnitude(d.hi) > 0x1p1021;
        return {low, tiny_steps ? FE_INEXACT : FE_INEXACT | as_raised};
    }
    const int sign = Exactly<fma>::residual_sign(u, v, s, t, low, 0);
    return {sign == 2 ? 0 : low, sign == 0 ? 0 : FE_INEXACT};
}

template <Fma fma>
VQR_KERNEL Rounded quotient_exactly(double u, double v, double s, double t, bool finite_differences) noexcept
{
    if (finite_differences) {
        const Sum d = two_diff(s, t);
        if (ordinary_width(d.hi)) {
            const Rounded q = quotient_fast<fma>(u, v, s, t, d, 1 / d.hi);
            if (q.value != 0)
                return q;
        }
    }
    return exact_quotient(u, v, s, t);
}

// P = (x - a) / (b - a) and Q = (b - x) / (b - a), clamped to [0, 1]; a
// point mass where a == b. NaN for a NaN argument or an infinite bound.
template <bool lower, Fma fma> VQR_KERNEL Rounded cdf_exactly(double x, double a, double b) noexcept
{
    const bool ordinary_ab = ordinary_bounds(a, b);
    if ((!ordinary_ab && (!finite(a) || !finite(b))) || x != x)
        return nan_result(x, a, b);
    double p;
    if (at_an_end<lower>(x, a, b, p))
        return {p, as_raised};
    return lower ? Exactly<fma>::quotient(x, a, b, a, ordinary_ab)
                 : Exactly<fma>::quotient(b, x, b, a, ordinary_ab);
}

// 1 / |b - a| between a and b, both included; +inf at a point mass.
template <Fma fma> VQR_KERNEL Rounded pdf_exactly(double x, double a, double b) noexcept
{
    if (!finite(a) || !finite(b) || x != x)
        return nan_result(x, a, b);
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    if (x < lo || x > hi)
        return {0, as_raised};
    if (lo == hi)
        return {double_of(0x7ff0000000000000), FE_DIVBYZERO};
    return Exactly<fma>::quotient(1, 0, hi, lo, hi < ordinary && lo > -ordinary);
}

} // namespace

#if !VQR_FMA_INSTRUCTION
Rounded Exactly<Fma::own>::quotient(double u, double v, double s, double t, bool finite_differences) noexcept
{
    return quotient_exactly<Fma::own>(u, v, s, t, finite_differences);
}
int Exactly<Fma::own>::residual_sign(double u, double v, double s, double t, double c, double half) noexcept
{
    return residual_sign_exactly<Fma::own>(u, v, s, t, c, half);
}
Rounded Exactly<Fma::own>::P(double x, double a, double b) noexcept
{
    return cdf_exactly<true, Fma::own>(x, a, b);
}
Rounded Exactly<Fma::own>::Q(double x, double a, double b) noexcept
{
    return cdf_exactly<false, Fma::own>(x, a, b);
}
Rounded Exactly<Fma::own>::pdf(double x, double a, double b) noexcept
{
    return pdf_exactly<Fma::own>(x, a, b);
}
#endif

#if VQR_FMA_INSTRUCTION || VQR_RUN_TIME_CHOICE
VQR_FMA_BUILD Rounded Exactly<Fma::instruction>::quotient(double u, double v, double s, double t,
                                                          bool finite_differences) noexcept
{
    return quotient_exactly<Fma::instruction>(u, v, s, t, finite_differences);
}
VQR_FMA_BUILD int Exactly<Fma::instruction>::residual_sign(double u, double v, double s, double t, double c,
                                                           double half) noexcept
{
    return residual_sign_exactly<Fma::instruction>(u, v, s, t, c, half);
}
VQR_FMA_BUILD Rounded Exactly<Fma::instruction>::P(double x, double a, double b) noexcept
{
    return cdf_exactly<true, Fma::instruction>(x, a, b);
}
VQR_FMA_BUILD Rounded Exactly<Fma::instruction>::Q(double x, double a, double b) noexcept
{
    return cdf_exactly<false, Fma::instruction>(x, a, b);
}
VQR_FMA_BUILD Rounded Exactly<Fma::instruction>::pdf(double x, double a, double b) noexcept
{
    return pdf_exactly<Fma::instruction>(x, a, b);
}
#endif

} // namespace vqr
