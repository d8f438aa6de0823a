/* SPDX-License-Identifier: MIT */
/*
 * Each build the library carries, called directly (builds.h), gives the
 * bits that the exported function gives and raises the same flags, scalar
 * and array (in place and from an odd start too), and the functions of
 * the bounds and the functions of an interval (on pairs of the arguments),
 * in all four rounding modes, on bounds and arguments of every kind drawn
 * from a fixed seed. A
 * build this processor cannot run is left out, and said so.
 */
#include <vqr/flat.h>

#include <fenv.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "bits.h"
#include "dispatch/builds.h"
#include "rounding.h"

#define IEEE_FLAGS (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT)

#define EXPORTED(name, command, arg, kernel, version, summary) {#command, vqr_##name, vqr_##name##_array},
static const struct {
    const char *name;
    vqr_scalar *scalar;
    vqr_array *array;
} exported[vqr_function_count] = {VQR_FUNCTIONS(EXPORTED)};
#define EXPORTED_STATISTIC(name, command, kernel, version, summary) {#command, vqr_##name},
static const struct {
    const char *name;
    vqr_statistic *function;
} statistics[vqr_statistic_count] = {VQR_STATISTICS(EXPORTED_STATISTIC)};
#define EXPORTED_INTERVAL(name, command, kernel, version, summary) {#command, vqr_##name, vqr_##name##_array},
static const struct {
    const char *name;
    vqr_interval *scalar;
    vqr_interval_array *array;
} intervals[vqr_interval_count] = {VQR_INTERVALS(EXPORTED_INTERVAL)};

/* A row of arguments for each pair of bounds: odd, so that the vector
   loops leave a tail, and longer than two of the CDFs' blocks. */
enum { bound_count = 48, row = 83 };
static double bounds[bound_count][2], args[bound_count][row], partners[bound_count][row];

static uint64_t seed = 0x5eed;
static uint64_t next(void) /* splitmix64 */
{
    uint64_t z = (seed += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}
static double unit(void)
{
    return (double)(next() >> 11) * 0x1p-53;
}

static const double fixed_bounds[][2] = {
    {0, 1},
    {10, 2},
    {-3, 7},
    {1, 1},
    {-DBL_MAX, DBL_MAX},
    {0x1p-1074, 0x1p-1073},
    {0, 0x1p-1073},
    {-INFINITY, 0},
    {0, INFINITY},
    {NAN, 1},
    {1, NAN},
    {0x1p-1000, 0x1p-999},
    {1e300, -1e300},
    {-0.0, 0},
    {-1, 0x1p-1050},
    {0x1p-1022, 0x1.0000000000001p-1022},
};
enum { fixed_count = sizeof fixed_bounds / sizeof fixed_bounds[0] };

static const double specials[] = {
    0,
    -0.0,
    1,
    -1,
    0.5,
    0x1.fffffffffffffp-1,
    0x1.0000000000001p0,
    0x1p-1074,
    -0x1p-1074,
    0x1p-1022,
    1e-300,
    2,
    7,
    -3,
    10,
    1e300,
    DBL_MAX,
    -DBL_MAX,
    INFINITY,
    -INFINITY,
    NAN,
};
enum { special_count = sizeof specials / sizeof specials[0] };

static double random_bound(int kind)
{
    switch (kind) {
    case 0:
        return unit() * 200 - 100;
    case 1:
        return from_bits(next()); /* anything, NaN and infinities included */
    default:
        return ldexp(unit() + 1, (int)(next() % 2098) - 1074) * (next() & 1 ? -1 : 1);
    }
}

static void make_cases(void)
{
    for (int k = 0; k < bound_count; ++k) {
        double a, b;
        if (k < fixed_count) {
            a = fixed_bounds[k][0];
            b = fixed_bounds[k][1];
        } else {
            a = random_bound(k % 3);
            b = k % 4 == 0 ? from_bits(bits(a) + next() % 64) : random_bound((k / 3) % 3);
        }
        bounds[k][0] = a;
        bounds[k][1] = b;
        double *x = args[k];
        int i = 0;
        for (int s = 0; s < special_count; ++s)
            x[i++] = specials[s];
        x[i++] = from_bits(0x7ff0000000000001); /* signalling */
        x[i++] = from_bits(0xfff8000000000123); /* negative, with a payload */
        x[i++] = a;
        x[i++] = b;
        x[i++] = from_bits(bits(a) + 1);
        x[i++] = from_bits(bits(b) - 1);
        for (int j = 0; j < 20; ++j)
            x[i++] = unit(); /* probabilities */
        for (int j = 0; j < 20; ++j)
            x[i++] = a + unit() * (b - a); /* between the bounds, roughly */
        while (i < row)
            x[i++] = from_bits(next());
        for (int j = row - 1; j > 0; --j) {
            const int r = (int)(next() % (uint64_t)(j + 1));
            const double t = x[j];
            x[j] = x[r];
            x[r] = t;
        }
        /* The other end of an interval: the argument two on, so that both
           orders come. */
        for (int j = 0; j < row; ++j)
            partners[k][j] = x[(j + 2) % row];
    }
}

/* One call's results and flags. The array forms run three ways: from the
   start, in place, and from the second element. */
typedef struct Result {
    double scalar[row], array[3][row];
    int scalar_flags[row], array_flags[3];
} Result;

static void run_interval(vqr_interval *scalar, vqr_interval_array *array, int k, Result *r)
{
    const double a = bounds[k][0], b = bounds[k][1], *x0 = args[k], *x1 = partners[k];
    if (scalar)
        for (int i = 0; i < row; ++i) {
            feclearexcept(FE_ALL_EXCEPT);
            r->scalar[i] = scalar(x0[i], x1[i], a, b);
            r->scalar_flags[i] = fetestexcept(IEEE_FLAGS);
        }
    if (array) {
        feclearexcept(FE_ALL_EXCEPT);
        array(x0, x1, row, a, b, r->array[0]);
        r->array_flags[0] = fetestexcept(IEEE_FLAGS);
        memcpy(r->array[1], x1, sizeof r->array[1]);
        feclearexcept(FE_ALL_EXCEPT);
        array(x0, r->array[1], row, a, b, r->array[1]);
        r->array_flags[1] = fetestexcept(IEEE_FLAGS);
        r->array[2][0] = 0;
        feclearexcept(FE_ALL_EXCEPT);
        array(x0 + 1, x1 + 1, row - 1, a, b, r->array[2] + 1);
        r->array_flags[2] = fetestexcept(IEEE_FLAGS);
    }
}

static void run(vqr_scalar *scalar, vqr_array *array, int k, Result *r)
{
    const double a = bounds[k][0], b = bounds[k][1], *x = args[k];
    if (scalar)
        for (int i = 0; i < row; ++i) {
            feclearexcept(FE_ALL_EXCEPT);
            r->scalar[i] = scalar(x[i], a, b);
            r->scalar_flags[i] = fetestexcept(IEEE_FLAGS);
        }
    if (array) {
        feclearexcept(FE_ALL_EXCEPT);
        array(x, row, a, b, r->array[0]);
        r->array_flags[0] = fetestexcept(IEEE_FLAGS);
        memcpy(r->array[1], x, sizeof r->array[1]);
        feclearexcept(FE_ALL_EXCEPT);
        array(r->array[1], row, a, b, r->array[1]);
        r->array_flags[1] = fetestexcept(IEEE_FLAGS);
        r->array[2][0] = 0;
        feclearexcept(FE_ALL_EXCEPT);
        array(x + 1, row - 1, a, b, r->array[2] + 1);
        r->array_flags[2] = fetestexcept(IEEE_FLAGS);
    }
}

static int failures;

static void report(const char *build, const char *name, const char *form, int m, int k, double x, double got,
                   int got_flags, double want, int want_flags)
{
    if (++failures > 20)
        return;
    printf("%s %s%s(%a, %a, %a) %s: 0x%016llx flags 0x%02x, exported 0x%016llx flags 0x%02x\n", build, name,
           form, x, bounds[k][0], bounds[k][1], modes[m].name, (unsigned long long)bits(got), got_flags,
           (unsigned long long)bits(want), want_flags);
}

/* For function f of its kind, named name: whether the build has a
   scalar form and an array form of its own. */
static void compare(const struct vqr_build *build, const char *name, int scalar, int array, int m, int k,
                    const Result *got, const Result *want)
{
    const double *x = args[k];
    if (scalar)
        for (int i = 0; i < row; ++i)
            if (bits(got->scalar[i]) != bits(want->scalar[i]) ||
                got->scalar_flags[i] != want->scalar_flags[i])
                report(build->name, name, "", m, k, x[i], got->scalar[i], got->scalar_flags[i],
                       want->scalar[i], want->scalar_flags[i]);
    static const char *const forms[3] = {"_array", "_array in place", "_array from the second"};
    if (array)
        for (int w = 0; w < 3; ++w) {
            int bad = got->array_flags[w] != want->array_flags[w] ? 0 : -1;
            for (int i = 0; i < row && bad < 0; ++i)
                if (bits(got->array[w][i]) != bits(want->array[w][i]))
                    bad = i;
            if (bad >= 0)
                report(build->name, name, forms[w], m, k, x[bad], got->array[w][bad], got->array_flags[w],
                       want->array[w][bad], want->array_flags[w]);
        }
}

int main(void)
{
    make_cases();
    static Result want, got;
    for (const struct vqr_build *build = vqr_builds; build->name; ++build) {
        if (!vqr_build_runs(build)) {
            printf("%s: not run, this processor lacks what it needs\n", build->name);
            continue;
        }
        const int before = failures;
        int scalars = 0, arrays = 0;
        for (int f = 0; f < vqr_function_count; ++f) {
            vqr_scalar *const scalar = build->scalar ? build->scalar[f] : NULL;
            vqr_array *const array = build->array ? build->array[f] : NULL;
            scalars += scalar != NULL;
            arrays += array != NULL;
            for (int m = 0; m < mode_count; ++m) {
                fesetround(modes[m].round);
                for (int k = 0; k < bound_count; ++k) {
                    run(exported[f].scalar, exported[f].array, k, &want);
                    run(scalar, array, k, &got);
                    compare(build, exported[f].name, scalar != NULL, array != NULL, m, k, &got, &want);
                }
            }
            fesetround(FE_TONEAREST);
        }
        for (int f = 0; f < vqr_interval_count; ++f) {
            vqr_interval *const scalar = build->interval ? build->interval[f] : NULL;
            vqr_interval_array *const array = build->interval_array ? build->interval_array[f] : NULL;
            arrays += array != NULL;
            for (int m = 0; m < mode_count; ++m) {
                fesetround(modes[m].round);
                for (int k = 0; k < bound_count; ++k) {
                    run_interval(intervals[f].scalar, intervals[f].array, k, &want);
                    run_interval(scalar, array, k, &got);
                    compare(build, intervals[f].name, scalar != NULL, array != NULL, m, k, &got, &want);
                }
            }
            fesetround(FE_TONEAREST);
        }
        for (int f = 0; build->statistic && f < vqr_statistic_count; ++f)
            for (int m = 0; m < mode_count; ++m) {
                fesetround(modes[m].round);
                for (int k = 0; k < bound_count; ++k) {
                    feclearexcept(FE_ALL_EXCEPT);
                    const double w = statistics[f].function(bounds[k][0], bounds[k][1]);
                    const int want_flags = fetestexcept(IEEE_FLAGS);
                    feclearexcept(FE_ALL_EXCEPT);
                    const double g = build->statistic[f](bounds[k][0], bounds[k][1]);
                    const int got_flags = fetestexcept(IEEE_FLAGS);
                    if ((bits(g) != bits(w) || got_flags != want_flags) && ++failures <= 20)
                        printf("%s %s(%a, %a) %s: 0x%016llx flags 0x%02x, exported 0x%016llx flags 0x%02x\n",
                               build->name, statistics[f].name, bounds[k][0], bounds[k][1], modes[m].name,
                               (unsigned long long)bits(g), got_flags, (unsigned long long)bits(w),
                               want_flags);
                }
                fesetround(FE_TONEAREST);
            }
        printf("%s: %d scalar and %d array forms of its own, %d cases each in %d modes: %s\n", build->name,
               scalars, arrays, bound_count * row, mode_count,
               failures == before ? "the exported bits and flags" : "FAILED");
    }
    return failures != 0;
}
