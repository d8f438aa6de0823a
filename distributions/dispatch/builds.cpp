// SPDX-License-Identifier: MIT
// The builds this library carries, and the choice among them.
#include "dispatch/builds.h"

#include <vqr/flat.h>

#include "dispatch/dispatch.h"
#include "dispatch/platform.h"

extern "C" {

extern vqr_array *const vqr_array_baseline[vqr_function_count];
#if VQR_RUN_TIME_CHOICE
extern vqr_scalar *const vqr_scalar_baseline[vqr_function_count];
extern vqr_scalar *const vqr_scalar_fma[vqr_function_count];
extern vqr_array *const vqr_array_fma[vqr_function_count];
extern vqr_statistic *const vqr_statistic_baseline[vqr_statistic_count];
extern vqr_statistic *const vqr_statistic_fma[vqr_statistic_count];
#endif
#if VQR_RUN_TIME_CHOICE && VQR_X86
extern vqr_array *const vqr_array_avx2[vqr_function_count];
extern vqr_array *const vqr_array_avx512[vqr_function_count];
#endif
#if !VQR_RUN_TIME_CHOICE
// The one build's scalar forms are the exported functions (entry_points.cpp).
#define VQR_EXPORTED(name, command, arg, kernel, version, summary) vqr_##name,
static vqr_scalar *const vqr_scalar_baseline[vqr_function_count] = {VQR_FUNCTIONS(VQR_EXPORTED)};
#define VQR_EXPORTED_STATISTIC(name, command, kernel, version, summary) vqr_##name,
static vqr_statistic *const vqr_statistic_baseline[vqr_statistic_count] = {
    VQR_STATISTICS(VQR_EXPORTED_STATISTIC)};
#endif

const vqr_build vqr_builds[] = {
#if VQR_RUN_TIME_CHOICE && VQR_X86
    {"avx512", vqr_needs_avx512f, nullptr, vqr_array_avx512, nullptr},
    {"avx2", vqr_needs_avx2 | vqr_needs_fma, nullptr, vqr_array_avx2, nullptr},
#endif
#if VQR_RUN_TIME_CHOICE
    {"fma", vqr_needs_fma, vqr_scalar_fma, vqr_array_fma, vqr_statistic_fma},
#endif
    {"baseline", 0, vqr_scalar_baseline, vqr_array_baseline, vqr_statistic_baseline},
    {nullptr, 0, nullptr, nullptr, nullptr},
};

} // extern "C"

#if VQR_RUN_TIME_CHOICE

namespace {

// What the processor has of what the builds need.
VQR_UNINSTRUMENTED unsigned features(unsigned long hwcap) noexcept
{
#if VQR_X86
    (void)hwcap;
    // Resolvers may run before constructors, so the CPU model is set up
    // here first.
    __builtin_cpu_init();
    return (__builtin_cpu_supports("fma") ? vqr_needs_fma : 0u) |
           (__builtin_cpu_supports("avx2") ? vqr_needs_avx2 : 0u) |
           (__builtin_cpu_supports("avx512f") ? vqr_needs_avx512f : 0u);
#else
    const unsigned long vfpv4 = 1ul << 16; // Linux's HWCAP_VFPv4
    return (hwcap & vfpv4) != 0 ? vqr_needs_fma : 0u;
#endif
}

VQR_UNINSTRUMENTED inline vqr_scalar *const *table(const vqr_build &b, vqr_scalar *) noexcept
{
    return b.scalar;
}

VQR_UNINSTRUMENTED inline vqr_array *const *table(const vqr_build &b, vqr_array *) noexcept
{
    return b.array;
}

VQR_UNINSTRUMENTED inline vqr_statistic *const *table(const vqr_build &b, vqr_statistic *) noexcept
{
    return b.statistic;
}

} // namespace

template <class F> VQR_UNINSTRUMENTED F *vqr::choose(int f, unsigned long hwcap) noexcept
{
    const unsigned cpu = features(hwcap);
    for (const vqr_build *b = vqr_builds; b->name != nullptr; ++b) {
        F *const *const t = table(*b, static_cast<F *>(nullptr));
        if ((b->needs & ~cpu) == 0 && t != nullptr && t[f] != nullptr)
            return t[f];
    }
    return nullptr; // not reached: the baseline has every function
}

template vqr_scalar *vqr::choose(int, unsigned long) noexcept;
template vqr_array *vqr::choose(int, unsigned long) noexcept;
template vqr_statistic *vqr::choose(int, unsigned long) noexcept;

#endif

extern "C" int vqr_build_runs(const vqr_build *build)
{
#if VQR_RUN_TIME_CHOICE
    return (build->needs & ~features(vqr::hwcap())) == 0;
#else
    return build->needs == 0;
#endif
}
