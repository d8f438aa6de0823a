/* SPDX-License-Identifier: MIT */
/* Threads in rounding modes of their own, which make their first calls at
   once and then call every function, scalar and array (those of an
   interval on pairs of the values), and the sampler, over and over: each
   gets the bits that one thread alone gets in its mode, and keeps its
   mode. */
#define _POSIX_C_SOURCE 200809L
#include <vqr/flat.h>

#include <fenv.h>
#include <float.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "bits.h"
#include "functions.h"
#include "rounding.h"

static const double bounds[][2] = {
    {0, 1}, {10, 2}, {-3, 7}, {-DBL_MAX, DBL_MAX}, {0x1p-1074, 0x1p-1073}, {1, 1}, {-INFINITY, 0},
};

/* Arguments P, Q or x alike, in and about the bounds above; a row of
   results is a multiple of 64 bytes. */
enum { value_count = 21, row = 24 };
/* clang-format off */
static _Alignas(64) const double values[row] = {
    -INFINITY, -DBL_MAX, -1.5,                                      /* far below */
    -0x1p-1074, -0.0, 0, 0x1p-1074, 0x1p-1022,                      /* about 0 */
    0.1, 0x1.5555555555555p-2, 0.5, 0.75, 0x1.fffffffffffffp-1, 1,  /* within [0, 1] */
    2, 7, 10, 1e300, DBL_MAX, INFINITY, NAN,                        /* beyond */
};
/* clang-format on */

enum {
    bound_count = sizeof bounds / sizeof bounds[0],
    thread_count = 16,
    rounds = 100,
};

/* Every record has the same alignment, so that an array form takes the
   same path through each. */
typedef struct Record {
    _Alignas(64) double out[function_count][bound_count][2][row];
    _Alignas(64) double interval_out[interval_count][bound_count][2][row];
    double draws[row][bound_count];
} Record;

/* The other ends of the intervals: the values five on. */
static double partners[row];

static uint64_t splitmix64(void *state)
{
    uint64_t *s = (uint64_t *)state, z = *s += 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

static void fill(Record *r)
{
    /* The sampler's draws, from bounds that change at every call. */
    uint64_t state = 1;
    for (int i = 0; i < row; ++i)
        for (int k = 0; k < bound_count; ++k)
            r->draws[i][k] = vqr_sample_flat(splitmix64, &state, bounds[k][0], bounds[k][1]);

    for (int f = 0; f < function_count; ++f)
        for (int k = 0; k < bound_count; ++k) {
            const double a = bounds[k][0], b = bounds[k][1];
            for (int i = 0; i < value_count; ++i)
                r->out[f][k][0][i] = functions[f].scalar(values[i], a, b);
            functions[f].array(values, value_count, a, b, r->out[f][k][1]);
        }
    for (int f = 0; f < interval_count; ++f)
        for (int k = 0; k < bound_count; ++k) {
            const double a = bounds[k][0], b = bounds[k][1];
            for (int i = 0; i < value_count; ++i)
                r->interval_out[f][k][0][i] = intervals[f].scalar(values[i], partners[i], a, b);
            intervals[f].array(values, partners, value_count, a, b, r->interval_out[f][k][1]);
        }
}

static pthread_barrier_t start;
static Record first[thread_count], again[thread_count], alone[mode_count];
static int mode_of[thread_count], failures_of[thread_count];

static void *run(void *arg)
{
    const int t = *(const int *)arg;
    fesetround(modes[mode_of[t]].round);
    pthread_barrier_wait(&start);
    fill(&first[t]);
    for (int n = 1; n < rounds; ++n) {
        fill(&again[t]);
        failures_of[t] += memcmp(&again[t], &first[t], sizeof(Record)) != 0;
    }
    failures_of[t] += fegetround() != modes[mode_of[t]].round;
    return NULL;
}

int main(void)
{
    pthread_t threads[thread_count];
    int ids[thread_count];
    for (int i = 0; i < value_count; ++i)
        partners[i] = values[(i + 5) % value_count];
    if (pthread_barrier_init(&start, NULL, thread_count) != 0)
        return 1;
    for (int t = 0; t < thread_count; ++t) {
        ids[t] = t;
        mode_of[t] = t % mode_count;
        if (pthread_create(&threads[t], NULL, run, &ids[t]) != 0) {
            fprintf(stderr, "cannot start thread %d\n", t);
            return 1;
        }
    }
    for (int t = 0; t < thread_count; ++t)
        pthread_join(threads[t], NULL);

    for (int m = 0; m < mode_count; ++m) {
        fesetround(modes[m].round);
        fill(&alone[m]);
    }
    fesetround(FE_TONEAREST);

    int failures = 0;
    for (int t = 0; t < thread_count; ++t) {
        if (failures_of[t] != 0) {
            fprintf(stderr, "thread %d (%s): results changed from one round to the next, or its mode did\n",
                    t, modes[mode_of[t]].name);
            ++failures;
        }
        for (int f = 0; f < function_count; ++f)
            for (int k = 0; k < bound_count; ++k)
                for (int form = 0; form < 2; ++form)
                    for (int i = 0; i < value_count; ++i) {
                        const uint64_t got = bits(first[t].out[f][k][form][i]);
                        const uint64_t want = bits(alone[mode_of[t]].out[f][k][form][i]);
                        if (got == want)
                            continue;
                        if (++failures <= 20)
                            fprintf(stderr, "thread %d (%s): %s%s(%a, %a, %a) = 0x%016llx, alone 0x%016llx\n",
                                    t, modes[mode_of[t]].name, functions[f].name, form ? "_array" : "",
                                    values[i], bounds[k][0], bounds[k][1], (unsigned long long)got,
                                    (unsigned long long)want);
                    }
        for (int i = 0; i < row; ++i)
            for (int k = 0; k < bound_count; ++k) {
                const uint64_t got = bits(first[t].draws[i][k]), want = bits(alone[0].draws[i][k]);
                if (got != want && ++failures <= 20)
                    fprintf(stderr, "thread %d: draw %d from [%a, %a) 0x%016llx, alone 0x%016llx\n", t, i,
                            bounds[k][0], bounds[k][1], (unsigned long long)got, (unsigned long long)want);
            }
        for (int f = 0; f < interval_count; ++f)
            for (int k = 0; k < bound_count; ++k)
                for (int form = 0; form < 2; ++form)
                    for (int i = 0; i < value_count; ++i) {
                        const uint64_t got = bits(first[t].interval_out[f][k][form][i]);
                        const uint64_t want = bits(alone[mode_of[t]].interval_out[f][k][form][i]);
                        if (got != want && ++failures <= 20)
                            fprintf(stderr,
                                    "thread %d (%s): %s%s(%a, %a, %a, %a) = 0x%016llx, alone 0x%016llx\n", t,
                                    modes[mode_of[t]].name, intervals[f].name, form ? "_array" : "",
                                    values[i], partners[i], bounds[k][0], bounds[k][1],
                                    (unsigned long long)got, (unsigned long long)want);
                    }
    }
    printf("%d threads, %d rounds: %s\n", thread_count, rounds, failures == 0 ? "ok" : "FAILED");
    return failures != 0;
}
