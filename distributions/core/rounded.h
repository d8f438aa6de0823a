/* SPDX-License-Identifier: MIT */
// What every path of the library returns: a value and the flags due, or
// that it cannot tell. Plain data, shared by the builds and the exact
// paths; the protocol that puts the flags in the caller's environment is
// kernels/rounding.h.
#ifndef VQR_DISTRIBUTIONS_ROUNDED_H
#define VQR_DISTRIBUTIONS_ROUNDED_H

namespace vqr {

// A correctly rounded result and the exception flags that rounding it once
// raises (FE_* bits): inexact where it is inexact, underflow where it is
// also below 2^-1022 before rounding, overflow with inexact where it is
// above DBL_MAX.
struct Rounded {
    double value;
    int flags;
};

// Beside the FE_* bits, above all of them, two marks in flags. as_raised:
// the steps raised exactly the flags due, so that none need putting right
// (the clamped ends, the fast paths where nothing came near underflow).
// undecided: the path cannot tell, and a slower one must; not_decided is
// the one way to say so, decided (kernels/rounding.h) the one way to ask.
constexpr int as_raised = 0x10000;
constexpr int undecided = 0x20000;
constexpr Rounded not_decided = {0, undecided};

} // namespace vqr

#endif
