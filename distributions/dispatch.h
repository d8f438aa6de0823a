// Run-time choice of instruction set, made once when the library loads.
//
// x86-64's baseline has no fused multiply-add instruction, so std::fma
// there is a call into libm. With a GNU toolchain and the GNU C library
// (ifuncs are theirs), each exported function is an ifunc: the loader runs its resolver once and binds the
// symbol to the build that suits the processor, so a call costs what a
// plain call does. Elsewhere (and when the build already targets FMA) the
// functions are defined directly.
#ifndef VQR_DISTRIBUTIONS_DISPATCH_H
#define VQR_DISTRIBUTIONS_DISPATCH_H

#include <cstddef>

#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && defined(__GLIBC__) && !defined(__FMA__)
#define VQR_DISPATCH 1
#else
#define VQR_DISPATCH 0
#endif

namespace vqr {

using Scalar = double(double, double, double);
using Array = void(const double *, std::size_t, double, double, double *);

#if VQR_DISPATCH

// Resolvers run while the loader relocates, before any sanitizer runtime
// is set up: neither they nor what they call may be instrumented.
#if defined(__clang__)
#define VQR_UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined", "coverage")))
#else
#define VQR_UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined"), no_sanitize_coverage))
#endif
#define VQR_RESOLVER extern "C" VQR_UNINSTRUMENTED

template <double (*f)(double, double, double)>
__attribute__((target("fma"))) double scalar_fma(double p, double a, double b) noexcept
{
    return f(p, a, b);
}

template <double (*f)(double, double, double)> double scalar_baseline(double p, double a, double b) noexcept
{
    return f(p, a, b);
}

// Resolvers run before constructors, so they set up the CPU model first.
template <double (*f)(double, double, double)> VQR_UNINSTRUMENTED Scalar *pick_scalar() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") ? scalar_fma<f> : scalar_baseline<f>;
}

#endif

} // namespace vqr

#endif
