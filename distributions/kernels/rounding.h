/* SPDX-License-Identifier: MIT */
// The rounding protocol, once for every function. A kernel F gives
// F::plain, the common cases decided without a look at the environment
// (its steps raise exactly the flags due), and F::rounded, every case, its
// value with the flags due in a Rounded (core/rounded.h); either may say
// it cannot tell (not_decided), and decided tells that apart.
// correctly_rounded runs plain, and where it cannot tell, settle, out of
// line, puts rounded's flags in the caller's environment.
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
VQR_COLD Rounded rounded_out_of_line(double x, Args... rest) noexcept
{
    return F::template rounded<fma>(x, rest...);
}

// What plain could not decide, with exactly the flags that rounding it once
// raises, whatever the environment: where it flushes subnormals or traps,
// the arithmetic runs in a plain one and the flags due are raised in the
// caller's; elsewhere the flags that the steps raised are put right. Rare,
// and out of line: once for each list of arguments, given the function.
template <class... Args>
VQR_COLD double settle(Rounded (*rounded)(double, Args...), double x, Args... rest) noexcept
{
    const Environment caller = Environment::read();
    if (__builtin_expect(!caller.plain(), 0)) {
        Held scope(caller);
        keep(x);
        Rounded r = rounded(x, rest...);
        keep(r.value);
        scope.restore_and_raise(r.flags & all_flags);
        return r.value;
    }
    keep(x);
    Rounded r = rounded(x, rest...);
    keep(r.value);
    if (!(r.flags & as_raised))
        settle_flags(caller.flags() | r.flags);
    return r.value;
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
    return settle<Args...>(rounded_out_of_line<F, fma, Args...>, x, rest...);
}

} // namespace vqr

#endif
