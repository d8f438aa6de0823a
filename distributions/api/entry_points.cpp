// SPDX-License-Identifier: MIT
// The exported functions, each bound to the build that the processor runs
// (builds.h, dispatch.h): by the loader where it has GNU ifuncs, else by
// the first call.
#include <vqr/flat.h>

#include "api/export.h"
#include "api/functions.h"
#include "dispatch/builds.h"
#include "dispatch/dispatch.h"

#if VQR_IFUNC

#define VQR_SCALAR(name, command, arg, kernel, version, summary)                                             \
    VQR_RESOLVER vqr_scalar *vqr_resolve_##name(unsigned long hwcap)                                         \
    {                                                                                                        \
        return vqr::choose<vqr_scalar>(vqr_index_##name, hwcap);                                             \
    }                                                                                                        \
    extern "C" VQR_EXPORT double vqr_##name(double arg, double a, double b) noexcept                         \
        __attribute__((ifunc("vqr_resolve_" #name)));

#define VQR_ARRAY(name, command, arg, kernel, version, summary)                                              \
    VQR_RESOLVER vqr_array *vqr_resolve_##name##_array(unsigned long hwcap)                                  \
    {                                                                                                        \
        return vqr::choose<vqr_array>(vqr_index_##name, hwcap);                                              \
    }                                                                                                        \
    extern "C" VQR_EXPORT void vqr_##name##_array(const double *arg, size_t n, double a, double b,           \
                                                  double *out) noexcept                                      \
        __attribute__((ifunc("vqr_resolve_" #name "_array")));

#define VQR_STATISTIC(name, command, kernel, version, summary)                                               \
    VQR_RESOLVER vqr_statistic *vqr_resolve_##name(unsigned long hwcap)                                      \
    {                                                                                                        \
        return vqr::choose<vqr_statistic>(vqr_statistic_index_##name, hwcap);                                \
    }                                                                                                        \
    extern "C" VQR_EXPORT double vqr_##name(double a, double b) noexcept                                     \
        __attribute__((ifunc("vqr_resolve_" #name)));

#define VQR_INTERVAL(name, command, kernel, version, summary)                                                \
    VQR_RESOLVER vqr_interval *vqr_resolve_##name(unsigned long hwcap)                                       \
    {                                                                                                        \
        return vqr::choose<vqr_interval>(vqr_interval_index_##name, hwcap);                                  \
    }                                                                                                        \
    extern "C" VQR_EXPORT double vqr_##name(double x0, double x1, double a, double b) noexcept               \
        __attribute__((ifunc("vqr_resolve_" #name)));                                                        \
    VQR_RESOLVER vqr_interval_array *vqr_resolve_##name##_array(unsigned long hwcap)                         \
    {                                                                                                        \
        return vqr::choose<vqr_interval_array>(vqr_interval_index_##name, hwcap);                            \
    }                                                                                                        \
    extern "C" VQR_EXPORT void vqr_##name##_array(const double *x0, const double *x1, size_t n, double a,    \
                                                  double b, double *out) noexcept                            \
        __attribute__((ifunc("vqr_resolve_" #name "_array")));

#elif VQR_RUN_TIME_CHOICE

namespace {

template <class F, int f> F *chosen(unsigned long hwcap) noexcept
{
    return vqr::choose<F>(f, hwcap);
}

// A scalar call is too short to pay for a jump through a pointer as well:
// the choice is one byte a function, 1 once a first call has found the fma
// build chosen, 2 once it has found another, 0 before, and the fma build is
// reached by a direct jump. (The test is not inlined into that build:
// built for FMA, the exported function could then run instructions of that
// target, a register move, say, ahead of it.)
template <int f> unsigned char fma_chosen;

template <int f, vqr_scalar *fma>
__attribute__((noinline)) double scalar_chosen(double x, double a, double b) noexcept
{
    if (__atomic_load_n(&fma_chosen<f>, __ATOMIC_RELAXED) == 0) {
        const bool chosen_fma = vqr::choose<vqr_scalar>(f, vqr::hwcap()) == fma;
        __atomic_store_n(&fma_chosen<f>, chosen_fma ? 1 : 2, __ATOMIC_RELAXED);
    }
    return vqr::Once<vqr_scalar>::Chosen<chosen<vqr_scalar, f>>::call(x, a, b);
}

} // namespace

#define VQR_SCALAR(name, command, arg, kernel, version, summary)                                             \
    extern "C" vqr_scalar vqr_fma_##name;                                                                    \
    extern "C" VQR_EXPORT double vqr_##name(double arg, double a, double b) noexcept                         \
    {                                                                                                        \
        if (__builtin_expect(__atomic_load_n(&fma_chosen<vqr_index_##name>, __ATOMIC_RELAXED) != 1, 0))      \
            return scalar_chosen<vqr_index_##name, vqr_fma_##name>(arg, a, b);                               \
        return vqr_fma_##name(arg, a, b);                                                                    \
    }

#define VQR_ARRAY(name, command, arg, kernel, version, summary)                                              \
    extern "C" VQR_EXPORT void vqr_##name##_array(const double *arg, size_t n, double a, double b,           \
                                                  double *out) noexcept                                      \
    {                                                                                                        \
        vqr::Once<vqr_array>::Chosen<chosen<vqr_array, vqr_index_##name>>::call(arg, n, a, b, out);          \
    }

#define VQR_STATISTIC(name, command, kernel, version, summary)                                               \
    extern "C" VQR_EXPORT double vqr_##name(double a, double b) noexcept                                     \
    {                                                                                                        \
        return vqr::Once<vqr_statistic>::Chosen<chosen<vqr_statistic, vqr_statistic_index_##name>>::call(a,  \
                                                                                                         b); \
    }

#define VQR_INTERVAL(name, command, kernel, version, summary)                                                \
    extern "C" VQR_EXPORT double vqr_##name(double x0, double x1, double a, double b) noexcept               \
    {                                                                                                        \
        return vqr::Once<vqr_interval>::Chosen<chosen<vqr_interval, vqr_interval_index_##name>>::call(       \
            x0, x1, a, b);                                                                                   \
    }                                                                                                        \
    extern "C" VQR_EXPORT void vqr_##name##_array(const double *x0, const double *x1, size_t n, double a,    \
                                                  double b, double *out) noexcept                            \
    {                                                                                                        \
        vqr::Once<vqr_interval_array>::Chosen<chosen<vqr_interval_array, vqr_interval_index_##name>>::call(  \
            x0, x1, n, a, b, out);                                                                           \
    }

#else

// One build, and nothing to choose: the scalar functions are its scalar
// forms, built here as builds/scalar.cpp would build them (builds.cpp lists
// them), and the array forms jump to its.
#include "builds/build.h"

#define VQR_SCALAR(name, command, arg, kernel, version, summary)                                             \
    extern "C" VQR_EXPORT double vqr_##name(double arg, double a, double b) noexcept                         \
    {                                                                                                        \
        return kernels::kernel::eval<kernels::baseline_fma>(arg, a, b);                                      \
    }

#define VQR_ARRAY(name, command, arg, kernel, version, summary)                                              \
    extern "C" vqr_array vqr_baseline_##name##_array;                                                        \
    extern "C" VQR_EXPORT void vqr_##name##_array(const double *arg, size_t n, double a, double b,           \
                                                  double *out) noexcept                                      \
    {                                                                                                        \
        vqr_baseline_##name##_array(arg, n, a, b, out);                                                      \
    }

#define VQR_STATISTIC(name, command, kernel, version, summary)                                               \
    extern "C" VQR_EXPORT double vqr_##name(double a, double b) noexcept                                     \
    {                                                                                                        \
        return kernels::correctly_rounded<kernels::kernel, kernels::baseline_fma>(a, b);                     \
    }

#define VQR_INTERVAL(name, command, kernel, version, summary)                                                \
    extern "C" VQR_EXPORT double vqr_##name(double x0, double x1, double a, double b) noexcept               \
    {                                                                                                        \
        return kernels::kernel::eval<kernels::baseline_fma>(x0, x1, a, b);                                   \
    }                                                                                                        \
    extern "C" vqr_interval_array vqr_baseline_##name##_array;                                               \
    extern "C" VQR_EXPORT void vqr_##name##_array(const double *x0, const double *x1, size_t n, double a,    \
                                                  double b, double *out) noexcept                            \
    {                                                                                                        \
        vqr_baseline_##name##_array(x0, x1, n, a, b, out);                                                   \
    }

#endif

VQR_FUNCTIONS(VQR_SCALAR)
VQR_FUNCTIONS(VQR_ARRAY)
VQR_STATISTICS(VQR_STATISTIC)
VQR_INTERVALS(VQR_INTERVAL)

extern "C" VQR_EXPORT long vqr_version(void) noexcept
{
    return VQR_VERSION;
}
