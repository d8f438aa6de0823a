/* SPDX-License-Identifier: MIT */
/* The builds of the public functions, one per instruction set the library
   carries: each is the sources in builds/ compiled with the flags that
   cmake/Builds.cmake gives it, the scalar forms in the builds of each kind
   of fma (baseline and fma) and a few in avx512, the vector array forms in
   every one. A build B defines vqr_B_NAME and vqr_B_NAME_array for each
   function NAME it has, and their tables vqr_scalar_B and vqr_array_B,
   indexed by vqr_index_NAME; with all its scalar forms the functions of
   the bounds, vqr_B_NAME in the table vqr_statistic_B indexed by
   vqr_statistic_index_NAME; and the functions of an interval, vqr_B_NAME
   and vqr_B_NAME_array in vqr_interval_B and vqr_interval_array_B indexed
   by vqr_interval_index_NAME. Everything else in it has internal linkage.
   builds.cpp lists the builds and chooses among them; the tests and
   benchmarks link them (vqr_builds) to call each one directly. C and C++. */
#ifndef VQR_DISTRIBUTIONS_BUILDS_H
#define VQR_DISTRIBUTIONS_BUILDS_H

#include <stddef.h>

#include "api/functions.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef double vqr_scalar(double, double, double);
typedef void vqr_array(const double *, size_t, double, double, double *);
typedef double vqr_statistic(double, double);
typedef double vqr_interval(double, double, double, double);
typedef void vqr_interval_array(const double *, const double *, size_t, double, double, double *);

#define VQR_INDEX(name, command, arg, kernel, version, summary) vqr_index_##name,
enum { VQR_FUNCTIONS(VQR_INDEX) vqr_function_count };
#undef VQR_INDEX
#define VQR_INDEX(name, command, kernel, version, summary) vqr_statistic_index_##name,
enum { VQR_STATISTICS(VQR_INDEX) vqr_statistic_count };
#undef VQR_INDEX
#define VQR_INDEX(name, command, kernel, version, summary) vqr_interval_index_##name,
enum { VQR_INTERVALS(VQR_INDEX) vqr_interval_count };
#undef VQR_INDEX

/* What a build needs of the processor; AVX-512DQ, the sampler's array form
   (sampler/draws_avx512dq.cpp). */
enum { vqr_needs_fma = 1, vqr_needs_avx2 = 2, vqr_needs_avx512f = 4, vqr_needs_avx512dq = 8 };

struct vqr_build {
    const char *name;
    unsigned needs;
    vqr_scalar *const *scalar;       /* null in a build of array forms only */
    vqr_array *const *array;         /* null where the build has none of its own */
    vqr_statistic *const *statistic; /* null in a build without every scalar form */
    /* The functions of an interval, as scalar and array. */
    vqr_interval *const *interval;
    vqr_interval_array *const *interval_array;
};

/* The builds, in the order the choice prefers them, up to an entry with no
   name; the last, the baseline, has every function and runs everywhere. */
extern const struct vqr_build vqr_builds[];

/* Whether this processor runs the build; has all of needs. */
int vqr_build_runs(const struct vqr_build *build);
int vqr_processor_has(unsigned needs);

#ifdef __cplusplus
}

namespace vqr {

// The build of function f in form F (vqr_scalar, vqr_array,
// vqr_statistic, vqr_interval or vqr_interval_array) that the
// processor runs: the first in vqr_builds it runs that has its own. hwcap
// is the auxiliary vector's AT_HWCAP, which the choice on Arm depends on.
template <class F> F *choose(int f, unsigned long hwcap) noexcept;

} // namespace vqr
#endif

#endif
