/* SPDX-License-Identifier: MIT */
// Run-time choice of instruction set, made once (see platform.h for where).
//
// Each exported function has a build for each instruction set the library
// carries, and builds.cpp chooses the one to run on this processor. Where
// the loader has GNU ifuncs, the choice is the symbol's resolver: the loader
// runs it once and binds the symbol to the build, so a call costs what a
// plain call does. Elsewhere the exported function jumps through a pointer
// that starts at a first-call stub; the stub makes the choice and stores
// its answer. Threads that race there store the same pointer, so a relaxed
// atomic load and store are all the synchronization there is, and a call
// costs one indirect jump more (the scalar functions do without even that:
// entry_points.cpp).
#ifndef VQR_DISTRIBUTIONS_DISPATCH_H
#define VQR_DISTRIBUTIONS_DISPATCH_H

#include "dispatch/platform.h"

#if VQR_RUN_TIME_CHOICE && VQR_ARM32
#include <sys/auxv.h>
#endif

#if VQR_RUN_TIME_CHOICE

// Resolvers run while the loader relocates, before any sanitizer runtime
// is set up: neither they nor what they call may be instrumented. Clang
// marks a function's entry and exit for the thread sanitizer even under
// no_sanitize("thread"); disable_sanitizer_instrumentation (Clang 14) ends
// that.
#if defined(__clang__) && __has_attribute(disable_sanitizer_instrumentation)
#define VQR_UNINSTRUMENTED                                                                                   \
    __attribute__((no_sanitize("address", "undefined", "thread", "coverage"),                                \
                   disable_sanitizer_instrumentation))
#elif defined(__clang__)
#define VQR_UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined", "thread", "coverage")))
#else
#define VQR_UNINSTRUMENTED                                                                                   \
    __attribute__((no_sanitize("address", "undefined", "thread"), no_sanitize_coverage))
#endif

// Hidden like everything not exported; Clang would mangle a static one.
#define VQR_RESOLVER extern "C" VQR_UNINSTRUMENTED

namespace vqr {

// On Arm the builds depend on the auxiliary vector's AT_HWCAP, which the
// GNU loader passes to a resolver and getauxval reads elsewhere.
inline unsigned long hwcap() noexcept
{
#if VQR_ARM32
    return getauxval(AT_HWCAP);
#else
    return 0;
#endif
}

// The function, of type F, that choose picks for this processor.
template <class F> struct Once;
template <class R, class... A> struct Once<R(A...)> {
    template <R (*(*choose)(unsigned long))(A...)> struct Chosen {
        static R first(A... args) noexcept
        {
            R (*const f)(A...) = choose(hwcap());
            __atomic_store_n(&pointer, f, __ATOMIC_RELAXED);
            return f(args...);
        }
        static inline R (*pointer)(A...) = first;

        static R call(A... args) noexcept { return __atomic_load_n(&pointer, __ATOMIC_RELAXED)(args...); }
    };
};

} // namespace vqr

#endif

#endif
