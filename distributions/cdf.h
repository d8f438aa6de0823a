// The arithmetic of the flat CDFs and density: (x - a) / (b - a),
// (b - x) / (b - a) and 1 / |b - a|, each rounded once from its exact value.
//
// Floating point gets close: the differences as unevaluated sums hi + lo
// (exact to nearest, and within a few units of lo's last place in the
// directed modes), a first quotient q1 from a reciprocal, its remainder by
// a fused multiply-add, and a correction q2, which decide the rounding but
// near a rounding boundary (the argument is below, with its constants). Within 2^-38 ulp of a rounding
// boundary (ties and exact quotients among them), an exact sign taken to nearest decides. The rest (results
// below 2^-450, widths below 2^-450, bounds whose differences could overflow, signs left unsettled) is
// rounded exactly, in integers (exact_quotient.cpp). Those paths are out of line (cdf.cpp).
//
// Each path says which exception flags its result is due (Rounded), and
// correctly_rounded makes the caller's flags say exactly that; the common
// cases are decided first by a single division (cdf_plain, pdf_plain),
// which needs no look at the environment.
#ifndef VQR_DISTRIBUTIONS_CDF_H
#define VQR_DISTRIBUTIONS_CDF_H

#include <stdint.h>

#include "binary64.h"
#include "environment.h"
#include "exact_quotient.h"
#include "fma.h"

namespace vqr {

VQR_KERNEL double magnitude(double x) noexcept
{
    return double_of(bits_of(x) & 0x7fffffffffffffff);
}

// x - y as hi + lo (Knuth's two-sum).
struct Sum {
    double hi, lo;
};
VQR_KERNEL Sum two_diff(double x, double y) noexcept
{
    const double s = x - y;
    const double y1 = s - x;
    return {s, (x - (s - y1)) - (y + y1)};
}

// The floating-point path's error argument, and its constants. With n the
// two-sum of N = u - v and d that of D = s - t, q1 = n.hi * RN(1 / d.hi)
// is within two ulps of N / D, and q2 = (fma(-q1, d.hi, n.hi) + (n.lo -
// q1 d.lo)) / d.hi corrects it: the exact quotient lies within 2^-46
// ulp(q1) of q1 + q2. Rounded in the caller's mode, low = q1 + (q2 - e) and
// high = q1 + (q2 + e) with e = bracket * q1 (2^-38 ulps) bracket it; where
// they round alike, so does every value between them, the exact quotient
// among them. They differ only within e of a rounding boundary: on a double
// in the directed modes, which is where exact quotients lie, and near
// midpoints to nearest, where ties lie. Where they agree on q, N / D == q
// only if q1 + q2 lies within 2^-97 q of q (exact_slack leaves room for
// the rounding of that test). q1 and |d.hi| above least_fast keep every
// step, and the fused multiply-adds of the exact signs, clear of underflow.
constexpr double bracket = 0x1p-90;
constexpr double exact_slack = 0x1p-95;
constexpr double least_fast = 0x1p-450;

// Marks a result whose steps raised exactly its flags, so that none need
// putting right: the clamped ends, and the fast path where nothing came
// near underflow.
constexpr int as_raised = 0x10000;

// Whether q1 + q2, close to N / D, may be the double q itself: false where
// N / D is certainly not q.
VQR_KERNEL bool may_be_exact(double q1, double q2, double q) noexcept
{
    return magnitude((q1 - q) + q2) <= q * exact_slack;
}

// Bounds this far inside the finite range leave every difference finite.
constexpr double ordinary = 0x1p1022;

VQR_KERNEL bool ordinary_bounds(double a, double b) noexcept
{
    return a < ordinary && a > -ordinary && b < ordinary && b > -ordinary;
}

VQR_KERNEL bool ordinary_width(double w) noexcept
{
    return w > least_fast || w < -least_fast;
}

// Whether x lies at or beyond a bound, or a == b (a point mass), and then
// P or Q there, exactly, in p.
template <bool lower> VQR_KERNEL bool at_an_end(double x, double a, double b, double &p) noexcept
{
    const double at_a = lower ? 0 : 1, at_b = lower ? 1 : 0;
    if (a == b)
        p = x < a ? at_a : at_b;
    else if (a < b ? x <= a : x >= a)
        p = at_a;
    else if (a < b ? x >= b : x <= b)
        p = at_b;
    else
        return false;
    return true;
}

VQR_KERNEL int field_of(double x) noexcept
{
    return static_cast<int>(bits_of(x) >> 52 & 0x7ff);
}

// Zero, or normal from 2^-969 up and below 2^1022 in magnitude, on the
// bits: differences of such doubles are finite, and zero or normal.
VQR_KERNEL bool moderate(double x) noexcept
{
    return (bits_of(x) << 1) == 0 || (field_of(x) >= 54 && field_of(x) < 2045);
}

// Whether u - v is a double, for moderate u and v, on the bits alone: it
// is where its bits, from the higher leading bit (one higher for opposite
// signs) down to the lower last set bit, span at most 53 places.
VQR_KERNEL bool difference_is_double(double u, double v) noexcept
{
    const uint64_t bu = bits_of(u), bv = bits_of(v), implicit = uint64_t(1) << 52;
    if ((bu << 1) == 0 || (bv << 1) == 0)
        return true;
    const int eu = field_of(u), ev = field_of(v);
    const int lu = eu + __builtin_ctzll(bu | implicit), lv = ev + __builtin_ctzll(bv | implicit);
    return (eu > ev ? eu : ev) + static_cast<int>((bu ^ bv) >> 63) <= (lu < lv ? lu : lv);
}

// Marks a result that cdf_plain or pdf_plain could not give.
constexpr int undecided = 0x20000;

// The common cases, without looking at the environment: moderate
// arguments, differences that are doubles, a normal quotient. Then the
// clamped ends, and a single division, correctly rounded in the caller's
// mode, raise exactly what they should (nothing is subnormal, so flushing
// changes nothing, and an unmasked trap is taken where it is due).
template <bool lower> VQR_KERNEL Rounded cdf_plain(double x, double a, double b) noexcept
{
    if (!(moderate(x) && moderate(a) && moderate(b)))
        return {0, undecided};
    double p;
    if (at_an_end<lower>(x, a, b, p))
        return {p, 0};
    const double u = lower ? x : b, v = lower ? a : x;
    if (!difference_is_double(u, v) || !difference_is_double(b, a))
        return {0, undecided};
    const double n = u - v, d = b - a;
    if (field_of(n) < field_of(d) - 1000)
        return {0, undecided};
    return {n / d, 0};
}

VQR_KERNEL Rounded pdf_plain(double x, double a, double b) noexcept
{
    if (!(moderate(x) && moderate(a) && moderate(b)))
        return {0, undecided};
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    if (x < lo || x > hi)
        return {0, 0};
    if (lo == hi || !difference_is_double(hi, lo))
        return {0, undecided};
    return {1 / (hi - lo), 0};
}

// A NaN result and its flags: "invalid" for a signalling NaN argument, and
// for an infinite bound, which makes the arithmetic invalid.
VQR_KERNEL Rounded nan_result(double x, double a, double b) noexcept
{
    const bool invalid = is_signalling(x) || is_signalling(a) || is_signalling(b) ||
                         (!finite(a) && !is_nan(a)) || (!finite(b) && !is_nan(b));
    return {first_nan(x, a, b, (a - a) + (b - b)), invalid ? FE_INVALID : 0};
}

// (u - v) / (s - t) for finite doubles, the quotient positive, rounded
// once with its flags: by floating point where the differences are known
// to be finite, and otherwise or where that cannot tell, exactly. Out of
// line (cdf.cpp), once per kind of fma.
// residual_sign is its exact sign near a rounding boundary (cdf.cpp). P, Q
// and the density on every path, with their flags, likewise.
template <Fma fma> struct Exactly;
#if !VQR_FMA_INSTRUCTION
template <> struct Exactly<Fma::own> {
    static Rounded quotient(double u, double v, double s, double t, bool finite_differences) noexcept;
    static int residual_sign(double u, double v, double s, double t, double c, double half) noexcept;
    static Rounded P(double x, double a, double b) noexcept;
    static Rounded Q(double x, double a, double b) noexcept;
    static Rounded pdf(double x, double a, double b) noexcept;
};
#endif
#if VQR_FMA_INSTRUCTION || VQR_RUN_TIME_CHOICE
template <> struct Exactly<Fma::instruction> {
    static VQR_FMA_BUILD Rounded quotient(double u, double v, double s, double t,
                                          bool finite_differences) noexcept;
    static VQR_FMA_BUILD int residual_sign(double u, double v, double s, double t, double c,
                                           double half) noexcept;
    static VQR_FMA_BUILD Rounded P(double x, double a, double b) noexcept;
    static VQR_FMA_BUILD Rounded Q(double x, double a, double b) noexcept;
    static VQR_FMA_BUILD Rounded pdf(double x, double a, double b) noexcept;
};
#endif

template <bool lower, Fma fma> VQR_KERNEL Rounded cdf(double x, double a, double b) noexcept
{
    return lower ? Exactly<fma>::P(x, a, b) : Exactly<fma>::Q(x, a, b);
}

template <Fma fma> VQR_KERNEL Rounded pdf(double x, double a, double b) noexcept
{
    return Exactly<fma>::pdf(x, a, b);
}

// A function's value with exactly the flags that rounding it once raises,
// whatever the environment: where it flushes subnormals or traps, the
// arithmetic runs in a plain one and the flags due are raised in the
// caller's; elsewhere the flags that the steps raised are put right.
template <class F, Fma fma> VQR_KERNEL double correctly_rounded(double x, double a, double b) noexcept
{
    const Rounded plain = F::plain(x, a, b);
    if (__builtin_expect(plain.flags != undecided, 1))
        return plain.value;
    const Environment caller = Environment::read();
    if (__builtin_expect(!caller.plain(), 0)) {
        Held scope(caller);
        keep(x);
        Rounded r = F::template rounded<fma>(x, a, b);
        keep(r.value);
        scope.restore_and_raise(r.flags & all_flags);
        return r.value;
    }
    keep(x);
    Rounded r = F::template rounded<fma>(x, a, b);
    keep(r.value);
    if (!(r.flags & as_raised))
        settle_flags(caller.flags() | r.flags);
    return r.value;
}

template <bool lower> struct Cdf {
    static VQR_KERNEL Rounded plain(double x, double a, double b) noexcept
    {
        return cdf_plain<lower>(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double x, double a, double b) noexcept
    {
        return cdf<lower, fma>(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL double eval(double x, double a, double b) noexcept
    {
        return correctly_rounded<Cdf, fma>(x, a, b);
    }
};

struct Pdf {
    static VQR_KERNEL Rounded plain(double x, double a, double b) noexcept { return pdf_plain(x, a, b); }
    template <Fma fma> static VQR_KERNEL Rounded rounded(double x, double a, double b) noexcept
    {
        return pdf<fma>(x, a, b);
    }
    template <Fma fma> static VQR_KERNEL double eval(double x, double a, double b) noexcept
    {
        return correctly_rounded<Pdf, fma>(x, a, b);
    }
};

} // namespace vqr

#endif
