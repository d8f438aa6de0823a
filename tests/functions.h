/* SPDX-License-Identifier: MIT */
/* Every public function, in its scalar and its array form, for the tests
   that run them all: the library's table in C. name is the short name (the
   tool's command); quantile, whether the first argument is a probability;
   log, whether the function works in log space; log_quantile, whether its
   first argument is the logarithm of a probability. */
#ifndef VQR_TESTS_FUNCTIONS_H
#define VQR_TESTS_FUNCTIONS_H

#include <vqr/flat.h>

#include <stddef.h>

#include "../distributions/api/functions.h"

typedef double Scalar(double, double, double);
typedef void Array(const double *, size_t, double, double, double *);

#define VQR_TEST_FUNCTION(NAME, COMMAND, ARG, ...)                                                           \
    {#COMMAND,                                                                                               \
     vqr_##NAME,                                                                                             \
     vqr_##NAME##_array,                                                                                     \
     VQR_TAKES_PROBABILITY(ARG),                                                                             \
     VQR_IN_LOG_SPACE(COMMAND),                                                                              \
     VQR_TAKES_LOG_PROBABILITY(ARG)},

static const struct {
    const char *name;
    Scalar *scalar;
    Array *array;
    int quantile, log, log_quantile;
} functions[] = {VQR_FUNCTIONS(VQR_TEST_FUNCTION)};
enum { function_count = sizeof functions / sizeof functions[0] };

/* The functions of the bounds alone. */
typedef double Statistic(double, double);
#define VQR_TEST_STATISTIC(NAME, COMMAND, ...) {#COMMAND, vqr_##NAME},
static const struct {
    const char *name;
    Statistic *function;
} statistics[] = {VQR_STATISTICS(VQR_TEST_STATISTIC)};
enum { statistic_count = sizeof statistics / sizeof statistics[0] };

/* The functions of an interval (x0, x1]. */
typedef double Interval(double, double, double, double);
typedef void IntervalArray(const double *, const double *, size_t, double, double, double *);
#define VQR_TEST_INTERVAL(NAME, COMMAND, ...)                                                                \
    {#COMMAND, vqr_##NAME, vqr_##NAME##_array, VQR_IN_LOG_SPACE(COMMAND)},
static const struct {
    const char *name;
    Interval *scalar;
    IntervalArray *array;
    int log;
} intervals[] = {VQR_INTERVALS(VQR_TEST_INTERVAL)};
enum { interval_count = sizeof intervals / sizeof intervals[0] };

/* The array form of a scalar function. */
static inline Array *array_of(Scalar *scalar)
{
    for (int f = 0; f < function_count; ++f)
        if (functions[f].scalar == scalar)
            return functions[f].array;
    return NULL;
}

#endif
