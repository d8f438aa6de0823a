/* SPDX-License-Identifier: MIT */
// The rounding protocol, once for every function. A kernel F gives
// F::plain, the common cases decided without a look at the environment
// (its steps raise exactly the flags due), and F::rounded, every case, its
// value with the flags due in a Rounded (core/rounded.h); either may say
// it cannot tell (not_decided), and decided tells that apart.
// correctly_rounded runs plain, and where it cannot tell, settle puts
// rounded's flags in the caller's environment: out of line, but where
// plain leaves common cases to rounded (often_rounded), inlined.
#ifndef VQR_DISTRIBUTIONS_ROUNDING_H
#define VQR_DISTRIBUTIONS_ROUNDING_H

#include "core/fma.h"
#include "core/rounded.h"
#include "dispatch/platform.h"
#include "environment/environment.h"

namespace vqr {

VQR_KERNEL bool decided(Rounded r) noexcept
{
    return r.flags != undecided;
}

// The path that rounds exactly, out of line once per function and kind of
// fma, for both of settle's cases.
template <class F, Fma fma, class... Args>
VQR_OUT_OF_LINE Rounded rounded_out_of_line(double x, Args... rest) noexcept
{
    return F::template rounded<fma>(x, rest...);
}

// Whether plain leaves F's common cases to rounded (F::often_rounded), as
// the CDFs' and the density's leaves those whose differences are no
// doubles: then settling is inlined into the entry, and such an F gives
// its rounded path out of line too, as F::elsewhere.
template <class F> constexpr auto often_rounded(int) noexcept -> decltype(F::often_rounded)
{
    return F::often_rounded;
}
template <class F> constexpr bool often_rounded(long) noexcept
{
    return false;
}

// Where the caller's environment flushes subnormals or traps: the
// arithmetic runs in a plain one and the flags due are raised in the
// caller's. Rare, and out of line.
template <class F, Fma fma, class... Args>
VQR_COLD double settle_held(Environment caller, double x, Args... rest) noexcept
{
    Held scope(caller);
    keep(x);
    Rounded r;
    if constexpr (often_rounded<F>(0))
        r = F::template elsewhere<fma>(x, rest...);
    else
        r = rounded_out_of_line<F, fma>(x, rest...);
    keep(r.value);
    scope.restore_and_raise(r.flags & all_flags);
    return r.value;
}

// What plain could not decide, with exactly the flags that rounding it once
// raises, whatever the environment: in a plain one the flags that the steps
// raised are put right, elsewhere settle_held takes it. rounded is F's
// path inlined (here) or out of line.
template <class F, Fma fma, bool inlined, class... Args>
VQR_KERNEL double settle_in_line(double x, Args... rest) noexcept
{
    const Environment caller = Environment::read();
    if (__builtin_expect(!caller.plain(), 0))
        return settle_held<F, fma>(caller, x, rest...);
    keep(x);
    Rounded r = inlined ? F::template rounded<fma>(x, rest...) : rounded_out_of_line<F, fma>(x, rest...);
    keep(r.value);
    if (!(r.flags & as_raised))
        settle_flags(caller.flags() | r.flags);
    return r.value;
}

template <class F, Fma fma, class... Args> VQR_OUT_OF_LINE double settle(double x, Args... rest) noexcept
{
    return settle_in_line<F, fma, false>(x, rest...);
}

// A function's value, correctly rounded with exactly its flags: the common
// cases by F::plain, which needs no look at the environment, the rest by
// settle.
template <class F, Fma fma, class... Args>
VQR_KERNEL double correctly_rounded(double x, Args... rest) noexcept
{
    const Rounded plain = F::template plain<fma>(x, rest...);
    if (__builtin_expect(decided(plain), 1))
        return plain.value;
    if (often_rounded<F>(0))
        return settle_in_line<F, fma, true>(x, rest...);
    return settle<F, fma>(x, rest...);
}

} // namespace vqr

#endif
