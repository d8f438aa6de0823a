/* SPDX-License-Identifier: MIT */
// The last step of the exact paths, once for all of them: from a value
// known by comparisons, or by its truncation and what lies below it, to
// the double it rounds to in the mode, with the flags of that rounding
// (inexact iff inexact; underflow where also tiny, below 2^-1022 before
// rounding; overflow beyond DBL_MAX).
#ifndef VQR_DISTRIBUTIONS_FINAL_ROUNDING_H
#define VQR_DISTRIBUTIONS_FINAL_ROUNDING_H

#include <stdint.h>

#include "core/binary64.h"
#include "core/rounded.h"
#include "environment/environment.h"

namespace vqr {

namespace {

// The flags of an inexact result, tiny or not.
inline int inexact_flags(bool tiny) noexcept
{
    return tiny ? FE_INEXACT | FE_UNDERFLOW : FE_INEXACT;
}

// A positive value X from c, the bits of the largest double at most X (the
// pattern after DBL_MAX standing for 2^1024), and rest, where X lies
// between c and the next double.
inline Rounded round_from(uint64_t c, Rest rest, Mode mode) noexcept
{
    const Rounded overflow = {overflowed(mode, false), FE_OVERFLOW | FE_INEXACT};
    if (c >= 0x7ff0000000000000)
        return overflow;
    if (rest == Rest::none)
        return {double_of(c), 0};
    const bool up = rounds_away(mode, false, rest, c & 1);
    if (up && c + 1 == 0x7ff0000000000000)
        return overflow;
    // Tiny where even the double above c is at most 2^-1022.
    return {double_of(up ? c + 1 : c), inexact_flags(c < 0x0010000000000000)};
}

// A positive value X known by sign(m, e), the sign of X - m 2^e: c is
// stepped from estimate, a double near X, to the largest double at most X;
// X is c where may_be_double and it compares equal; to nearest the
// midpoint above c says where X lies between them (elsewhere only
// whether it is c matters).
template <class Sign>
Rounded round_by_sign(Sign sign, uint64_t estimate, bool may_be_double, Mode mode) noexcept
{
    const auto at_most = [&sign](uint64_t c) {
        const Unpacked u = unpack(c);
        return sign(u.m, u.e) >= 0;
    };
    uint64_t c = estimate;
    while (c > 0 && !at_most(c))
        --c;
    while (c < 0x7ff0000000000000 && at_most(c + 1))
        ++c;
    if (c == 0x7ff0000000000000)
        return round_from(c, Rest::above_half, mode);
    const Unpacked cu = unpack(c);
    if (may_be_double && sign(cu.m, cu.e) == 0)
        return round_from(c, Rest::none, mode);
    Rest rest = Rest::below_half;
    if (mode == Mode::nearest) {
        const int at_midpoint = sign(2 * cu.m + 1, cu.e - 1);
        rest = at_midpoint < 0 ? Rest::below_half : at_midpoint == 0 ? Rest::half : Rest::above_half;
    }
    return round_from(c, rest, mode);
}

} // namespace

} // namespace vqr

#endif
