/* SPDX-License-Identifier: MIT */
/* Time per element of the library's functions against their floors, in
 * plain C, for the platforms where Google Benchmark does not build (musl,
 * Windows under wine): the quantiles on probabilities, the others on x
 * spread a little beyond [a, b]. Also the library's own fused multiply-add
 * against the C library's fma, one dependent call after another.
 *
 *   vqr-timing [n]
 *
 * Each figure is the fastest of 15 rounds of about 10 ms: the least
 * disturbed, not a bound. */
#include <vqr/flat.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "api/functions.h"
#include "core/own_fma.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

double vqr_bench_empty(double p, double a, double b);

static double now(void)
{
#ifdef _WIN32
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return (double)t.QuadPart / (double)f.QuadPart;
#else
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
#endif
}

static const double a = -3, b = 7;
static volatile double sink;

/* Each function's scalar calls through the shared library, and its array
 * form. */
#define LOOPS(NAME, COMMAND, ...)                                                                            \
    static void COMMAND##_scalar(const double *p, size_t n, double *x)                                       \
    {                                                                                                        \
        for (size_t i = 0; i < n; ++i)                                                                       \
            x[i] = vqr_##NAME(p[i], a, b);                                                                   \
    }                                                                                                        \
    static void COMMAND##_array(const double *p, size_t n, double *x)                                        \
    {                                                                                                        \
        vqr_##NAME##_array(p, n, a, b, x);                                                                   \
    }
VQR_FUNCTIONS(LOOPS)

static void empty_call(const double *p, size_t n, double *x)
{
    for (size_t i = 0; i < n; ++i)
        x[i] = vqr_bench_empty(p[i], a, b);
}
/* The floor of the array forms: one inline fused multiply-add an element. */
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FLOOR_TARGET __attribute__((target("avx2,fma")))
#else
#define FLOOR_TARGET
#endif
FLOOR_TARGET static void fma_loop(const double *p, size_t n, double *x)
{
    for (size_t i = 0; i < n; ++i)
        x[i] = __builtin_fma(p[i], b - a, a);
}
/* Chains of dependent calls: the latency of one fma. */
static void own_fma(const double *p, size_t n, double *x)
{
    double v = 0.3;
    for (size_t i = 0; i < n; ++i)
        v = vqr_own_fma(v, p[i], 0.25);
    x[0] = v;
}
static void libc_fma(const double *p, size_t n, double *x)
{
    double v = 0.3;
    double (*volatile f)(double, double, double) = fma; /* the library's, never inlined */
    double (*const g)(double, double, double) = f;
    for (size_t i = 0; i < n; ++i)
        v = g(v, p[i], 0.25);
    x[0] = v;
}

typedef void Loop(const double *, size_t, double *);

/* A loop, whether it takes probabilities (else x), and its time. */
typedef struct {
    const char *name;
    Loop *loop;
    int quantile;
    double ns;
} Timed;

static double ns_per_element(Loop *loop, const double *p, size_t n, double *x)
{
    size_t reps = 1;
    double best = 1e300;
    for (;;) {
        const double t0 = now();
        for (size_t r = 0; r < reps; ++r)
            loop(p, n, x);
        if (now() - t0 > 0.01)
            break;
        reps *= 2;
    }
    for (int round = 0; round < 15; ++round) {
        const double t0 = now();
        for (size_t r = 0; r < reps; ++r)
            loop(p, n, x);
        const double t = (now() - t0) / (double)reps / (double)n * 1e9;
        best = t < best ? t : best;
        sink = x[0];
    }
    return best;
}

static void run(Timed *t, int count, const double *p, const double *v, size_t n, double *x)
{
    for (int i = 0; i < count; ++i) {
        t[i].ns = ns_per_element(t[i].loop, t[i].quantile ? p : v, n, x);
        printf("| %s | %.3f |\n", t[i].name, t[i].ns);
    }
}

int main(int argc, char **argv)
{
    const size_t n = argc > 1 ? (size_t)strtoull(argv[1], NULL, 0) : 4096;
    /* One block, so that the layout is the same with every C library's
     * malloc: x starts 2 KiB past a multiple of 4 KiB from p, and the
     * variates v as far past x, where loads of p or v never alias stores
     * to x in the processor's 4 KiB address check. */
    const size_t gap = 256 + (512 - n % 512) % 512;
    double *const block = malloc((3 * n + 2 * gap + 8) * sizeof *block);
    if (n == 0 || block == NULL)
        return 2;
    double *const p = block + (8 - ((uintptr_t)block / sizeof *block) % 8) % 8, *const x = p + n + gap,
                  *const v = x + n + gap;
    unsigned long long s = 42;
    for (size_t i = 0; i < n; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        p[i] = (double)(s >> 11) * 0x1p-53;
        v[i] = a - 0.5 + (b - a + 1) * p[i];
    }
#define SCALAR(NAME, COMMAND, ARG, ...) {#COMMAND " scalar", COMMAND##_scalar, VQR_TAKES_PROBABILITY(ARG), 0},
#define ARRAY(NAME, COMMAND, ARG, ...) {#COMMAND " array", COMMAND##_array, VQR_TAKES_PROBABILITY(ARG), 0},
    Timed scalars[] = {VQR_FUNCTIONS(SCALAR)}, arrays[] = {VQR_FUNCTIONS(ARRAY)};
    Timed floors[] = {{"empty call", empty_call, 1, 0},
                      {"inline fma loop", fma_loop, 1, 0},
                      {"own fma", own_fma, 1, 0},
                      {"C library fma", libc_fma, 1, 0}};
    const int count = sizeof scalars / sizeof scalars[0];
    printf("| loop, n = %zu | ns per element |\n|---|---|\n", n);
    run(scalars, count, p, v, n, x);
    run(floors, 1, p, v, n, x);
    run(arrays, count, p, v, n, x);
    run(floors + 1, 3, p, v, n, x);
    printf("\n| ratio | measured | target |\n|---|---|---|\n");
    for (int i = 0; i < count; ++i)
        printf("| %s / empty call | %.2f | %s |\n", scalars[i].name, scalars[i].ns / floors[0].ns,
               scalars[i].quantile ? "<= 1.2" : "-");
    for (int i = 0; i < count; ++i)
        if (arrays[i].quantile)
            printf("| %s / inline fma loop | %.2f | <= 1.3 |\n", arrays[i].name, arrays[i].ns / floors[1].ns);
    printf("| own fma / C library fma | %.2f | - |\n", floors[2].ns / floors[3].ns);
    free(block);
    return 0;
}
