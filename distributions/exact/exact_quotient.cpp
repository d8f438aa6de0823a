// SPDX-License-Identifier: MIT
// Every finite double is an integer multiple of 2^-1074, below 2^1024: as
// integers in units of the smallest operand's last place (2^-1074 at the
// least), differences of doubles fit 2151 bits, and
// N - c * D for a candidate c = C * 2^G (C < 2^55) is compared as
// N * 2^-G against C * D (or N against C * D * 2^G), below 2^3300. The
// candidate comes from the leading bits and is stepped to the largest
// double c with c * D <= N; the rounding mode then picks c or the next
// double, to nearest by comparing with the midpoint between them.
#include "exact/exact_quotient.h"

#include <stdint.h>

#include "core/binary64.h"
#include "environment/environment.h"
#include "exact/final_rounding.h"
#include "exact/natural.h"

namespace vqr {

namespace {

// The sign of N - (m * 2^e) * D.
int residual_sign(const Wide &n, const Wide &d, uint64_t m, int e) noexcept
{
    Wide left, right;
    copy(left, n);
    copy(right, d);
    multiply(right, m);
    if (e >= 0)
        shift_left(right, e);
    else
        shift_left(left, -e);
    return compare(left, right);
}

} // namespace

Rounded exact_quotient(double u, double v, double s, double t) noexcept
{
    // The smallest exponent among the operands is the unit: ordinary
    // operands make numbers of a few words.
    const int eu = exponent(u), ev = exponent(v), es = exponent(s), et = exponent(t);
    const int e1 = eu < ev ? eu : ev, e2 = es < et ? es : et, unit = e1 < e2 ? e1 : e2;
    Wide n, d;
    wide_difference(u, v, unit, n);
    wide_difference(s, t, unit, d);
    // Rounded from the sign of N - c D (the quotient is positive), which
    // may be exact.
    const auto sign = [&n, &d](uint64_t m, int e) { return residual_sign(n, d, m, e); };
    return round_by_sign(sign, quotient_estimate(n, d), true, rounding_mode());
}

} // namespace vqr
