/* Time per element of the quantiles against their floors, in plain C, for
 * the platforms where Google Benchmark does not build (musl, Windows under
 * wine); also the library's own fused multiply-add against the C library's
 * fma, one dependent call after another.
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

#include "own_fma.h"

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

static void Pinv_scalar(const double *p, size_t n, double *x)
{
    for (size_t i = 0; i < n; ++i)
        x[i] = vqr_cdf_flat_Pinv(p[i], a, b);
}
static void Qinv_scalar(const double *p, size_t n, double *x)
{
    for (size_t i = 0; i < n; ++i)
        x[i] = vqr_cdf_flat_Qinv(p[i], a, b);
}
static void empty_call(const double *p, size_t n, double *x)
{
    for (size_t i = 0; i < n; ++i)
        x[i] = vqr_bench_empty(p[i], a, b);
}
static void Pinv_array(const double *p, size_t n, double *x)
{
    vqr_cdf_flat_Pinv_array(p, n, a, b, x);
}
static void Qinv_array(const double *p, size_t n, double *x)
{
    vqr_cdf_flat_Qinv_array(p, n, a, b, x);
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

int main(int argc, char **argv)
{
    const size_t n = argc > 1 ? (size_t)strtoull(argv[1], NULL, 0) : 4096;
    /* One block, so that the layout is the same with every C library's
     * malloc: x starts 2 KiB past a multiple of 4 KiB from p, where loads
     * of p never alias stores to x in the processor's 4 KiB address
     * check. */
    const size_t gap = 256 + (512 - n % 512) % 512;
    double *const block = malloc((2 * n + gap + 8) * sizeof *block);
    if (n == 0 || block == NULL)
        return 2;
    double *const p = block + (8 - ((uintptr_t)block / sizeof *block) % 8) % 8, *const x = p + n + gap;
    unsigned long long s = 42;
    for (size_t i = 0; i < n; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        p[i] = (double)(s >> 11) * 0x1p-53;
    }
    struct {
        const char *name;
        Loop *loop;
        double ns;
    } t[] = {{"Pinv scalar", Pinv_scalar}, {"Qinv scalar", Qinv_scalar}, {"empty call", empty_call},
             {"Pinv array", Pinv_array},   {"Qinv array", Qinv_array},   {"inline fma loop", fma_loop},
             {"own fma", own_fma},         {"C library fma", libc_fma}};
    const int count = sizeof t / sizeof t[0];
    printf("| loop, n = %zu | ns per element |\n|---|---|\n", n);
    for (int i = 0; i < count; ++i) {
        t[i].ns = ns_per_element(t[i].loop, p, n, x);
        printf("| %s | %.3f |\n", t[i].name, t[i].ns);
    }
    printf("\n| ratio | measured | target |\n|---|---|---|\n");
    printf("| Pinv scalar / empty call | %.2f | <= 1.2 |\n", t[0].ns / t[2].ns);
    printf("| Qinv scalar / empty call | %.2f | <= 1.2 |\n", t[1].ns / t[2].ns);
    printf("| Pinv array / inline fma loop | %.2f | <= 1.3 |\n", t[3].ns / t[5].ns);
    printf("| Qinv array / inline fma loop | %.2f | <= 1.3 |\n", t[4].ns / t[5].ns);
    printf("| own fma / C library fma | %.2f | - |\n", t[6].ns / t[7].ns);
    free(block);
    return 0;
}
