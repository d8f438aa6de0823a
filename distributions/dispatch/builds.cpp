// SPDX-License-Identifier: MIT
// The builds this library carries, and the choice among them.
#include "dispatch/builds.h"

#include <vqr/flat.h>

#include "dispatch/dispatch.h"
#include "dispatch/platform.h"

#if VQR_RUN_TIME_CHOICE && VQR_X86
#include <cpuid.h>
#endif

extern "C" {

extern vqr_array *const vqr_array_baseline[vqr_function_count];
extern vqr_interval_array *const vqr_interval_array_baseline[vqr_interval_count];
#if VQR_RUN_TIME_CHOICE
extern vqr_interval *const vqr_interval_baseline[vqr_interval_count];
extern vqr_interval *const vqr_interval_fma[vqr_interval_count];
extern vqr_interval_array *const vqr_interval_array_fma[vqr_interval_count];
extern vqr_scalar *const vqr_scalar_baseline[vqr_function_count];
extern vqr_scalar *const vqr_scalar_fma[vqr_function_count];
extern vqr_array *const vqr_array_fma[vqr_function_count];
extern vqr_statistic *const vqr_statistic_baseline[vqr_statistic_count];
extern vqr_statistic *const vqr_statistic_fma[vqr_statistic_count];
#endif
#if VQR_RUN_TIME_CHOICE && VQR_X86
extern vqr_array *const vqr_array_avx2[vqr_function_count];
extern vqr_array *const vqr_array_avx512[vqr_function_count];
extern vqr_interval_array *const vqr_interval_array_avx2[vqr_interval_count];
extern vqr_interval_array *const vqr_interval_array_avx512[vqr_interval_count];
extern vqr_scalar *const vqr_scalar_avx512[vqr_function_count]; // P, Q and the density
#endif
#if !VQR_RUN_TIME_CHOICE
// The one build's scalar forms are the exported functions (entry_points.cpp).
#define VQR_EXPORTED(name, command, arg, kernel, version, summary) vqr_##name,
static vqr_scalar *const vqr_scalar_baseline[vqr_function_count] = {VQR_FUNCTIONS(VQR_EXPORTED)};
#define VQR_EXPORTED_STATISTIC(name, command, kernel, version, summary) vqr_##name,
static vqr_statistic *const vqr_statistic_baseline[vqr_statistic_count] = {
    VQR_STATISTICS(VQR_EXPORTED_STATISTIC)};
#define VQR_EXPORTED_INTERVAL(name, command, kernel, version, summary) vqr_##name,
static vqr_interval *const vqr_interval_baseline[vqr_interval_count] = {VQR_INTERVALS(VQR_EXPORTED_INTERVAL)};
#endif

const vqr_build vqr_builds[] = {
#if VQR_RUN_TIME_CHOICE && VQR_X86
    {"avx512", vqr_needs_avx512f, vqr_scalar_avx512, vqr_array_avx512, nullptr, nullptr,
     vqr_interval_array_avx512},
    {"avx2", vqr_needs_avx2 | vqr_needs_fma, nullptr, vqr_array_avx2, nullptr, nullptr,
     vqr_interval_array_avx2},
#endif
#if VQR_RUN_TIME_CHOICE
    {"fma", vqr_needs_fma, vqr_scalar_fma, vqr_array_fma, vqr_statistic_fma, vqr_interval_fma,
     vqr_interval_array_fma},
#endif
    {"baseline", 0, vqr_scalar_baseline, vqr_array_baseline, vqr_statistic_baseline, vqr_interval_baseline,
     vqr_interval_array_baseline},
    {nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
};

} // extern "C"

#if VQR_RUN_TIME_CHOICE

namespace {

#if VQR_X86
// The extended state the operating system saves (XCR0), which instructions
// on the AVX and AVX-512 registers need beside the processor's support.
VQR_UNINSTRUMENTED unsigned saved_state() noexcept
{
    unsigned low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}
#endif

// What the processor has of what the builds need. On x86, read from cpuid
// here rather than by the compiler's run-time support, 4 KB that the
// library would link for three bits.
VQR_UNINSTRUMENTED unsigned features(unsigned long hwcap) noexcept
{
#if VQR_X86
    (void)hwcap;
    // The macros, not cpuid.h's functions, which instrumentation could
    // reach, and resolvers run before it is set up.
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
    const unsigned leaves = a;
    if (leaves < 1)
        return 0;
    __cpuid(1, a, b, c, d);
    if (!(c & bit_OSXSAVE))
        return 0;
    const unsigned state = saved_state();
    const bool ymm = (state & 0x6) == 0x6;   // SSE and AVX state
    const bool zmm = (state & 0xe6) == 0xe6; // and the opmask and upper ZMM state
    unsigned has = ymm && (c & bit_AVX) && (c & bit_FMA) ? vqr_needs_fma : 0u;
    if (leaves >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        has |= (ymm && (b & bit_AVX2) ? vqr_needs_avx2 : 0u) |
               (zmm && (b & bit_AVX512F) ? vqr_needs_avx512f : 0u) |
               (zmm && (b & bit_AVX512F) && (b & bit_AVX512DQ) ? vqr_needs_avx512dq : 0u);
    }
    return has;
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

VQR_UNINSTRUMENTED inline vqr_interval *const *table(const vqr_build &b, vqr_interval *) noexcept
{
    return b.interval;
}

VQR_UNINSTRUMENTED inline vqr_interval_array *const *table(const vqr_build &b, vqr_interval_array *) noexcept
{
    return b.interval_array;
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
template vqr_interval *vqr::choose(int, unsigned long) noexcept;
template vqr_interval_array *vqr::choose(int, unsigned long) noexcept;

#endif

#if VQR_RUN_TIME_CHOICE
extern "C" VQR_UNINSTRUMENTED int vqr_processor_has(unsigned needs)
{
    return (needs & ~features(vqr::hwcap())) == 0;
}
#else
extern "C" int vqr_processor_has(unsigned needs)
{
    return needs == 0;
}
#endif

extern "C" int vqr_build_runs(const vqr_build *build)
{
    return vqr_processor_has(build->needs);
}
