/* SPDX-License-Identifier: MIT */
/*
 * Every function in the floating-point environments a caller may have set.
 *
 * With subnormals flushed to zero (x86's FTZ and DAZ, as -ffast-math sets
 * them at start-up; Arm's FZ) every function, scalar and array, gives the
 * bits and raises the flags that it gives without, in all four rounding
 * modes, on arguments in and near the subnormal range (for the functions
 * of an interval, pairs of them), and leaves the
 * caller's controls as they were; only a scalar quantile that meets a
 * subnormal may raise "underflow" and "inexact" besides, from the flushed
 * attempt that sends it to its unflushed path. The functions of the
 * bounds give the same bits and flags too, and the sampler draws the same
 * doubles from the same words, and raises nothing (but "invalid" for an
 * infinite bound). Were a path to stall under
 * flushing, this test would not finish: its time limit fails it.
 *
 * With every trap unmasked (where the C library can unmask them and the
 * processor delivers them), a function traps only where its flags say it
 * must: an exact result traps nothing, an inexact one traps on "inexact".
 */
#define _GNU_SOURCE 1 /* feenableexcept */
#include <vqr/flat.h>

#include <fenv.h>
#include <float.h>
#include <math.h>
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "bits.h"
#include "functions.h"
#include "rounding.h"

#if defined(__SSE2_MATH__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

/* The five flags of IEEE 754; some C libraries count x86's "denormal" in
   FE_ALL_EXCEPT too. */
#define IEEE_FLAGS (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT)

static const double xs[] = {0x1p-1074,   0x1.8p-1073, 0x1p-1050, 0x1p-1030, 0x1p-1023, 0x1p-1022,
                            0x1.8p-1022, -0x1p-1074,  1e-300,    0.25,      0.5,       0x1.fffffffffffffp-1,
                            1,           0,           -0.0,      2,         0x1p-1060, -0x1p-1060,
                            1.5,         INFINITY};
enum { x_count = sizeof xs / sizeof xs[0] };

static const double bounds[][2] = {
    {0, 1},
    {0, 0x1p-1073},
    {0, 0x1p30},
    {-DBL_MAX, DBL_MAX},
    {0x1p-1074, 0x1p-1072},
    {-1, 0x1p-1050},
    {1, 0x1p-1074},
    {0x1p-1000, 0x1p-999},
    {-0x1p-1060, 0x1p-1060},
    {0x1p-1070, 0x1p-1070},
    {1e-300, -1e-300},
    {0x1p-1022, 0x1.0000000000001p-1022},
    /* A subnormal P read as zero gives 1 - P == 1 exactly, and P * b an
       invalid infinity times zero; so does a subnormal b, with (1 - Q) * b.
       Flushed, a product of subnormal b, or a subnormal product, makes the
       weighted sum a midpoint that rounds to nearest up into overflow (1.5
       a is the midpoint between DBL_MAX and 2^1024). */
    {1, 0},
    {-0.0, -INFINITY},
    {-1, 0x1p-1023},
    {-0x1p1023, -0x1p-1060},
    {0x1.5555555555555p1023, 0x1p-1022},
    /* A density 1 / |b - a| that is subnormal, from bounds that are not. */
    {-0x1.4p1021, 0x1.4p1021},
    /* The corners of the box where log P, log Q and the entropy take one
       lane of the vector logarithm: the least and the largest magnitudes
       it takes, a width with a low part (2^-300 against 2^300), and x = 1,
       2 near a, x = 1 - 2^-53 near b. */
    {0x1p-300, 0x1.fffffffffffffp299},
    {-0x1.fffffffffffffp299, 0x1p-300},
    {0x1p-300, 1},
};
enum { bound_count = sizeof bounds / sizeof bounds[0] };

/* Every result and the flags of each call, for one rounding mode; for
   the sampler, eight scalar draws and eight of the array form on each
   bound pair, and the flags they raised. */
enum { draw_count = 16 };
typedef struct {
    uint64_t scalar[function_count][bound_count][x_count], array[function_count][bound_count][x_count];
    int scalar_flags[function_count][bound_count][x_count], array_flags[function_count][bound_count];
    uint64_t draws[bound_count][draw_count];
    int draw_flags[bound_count];
    uint64_t statistic[statistic_count][bound_count];
    int statistic_flags[statistic_count][bound_count];
    uint64_t interval[interval_count][bound_count][x_count],
        interval_array[interval_count][bound_count][x_count];
    int interval_flags[interval_count][bound_count][x_count],
        interval_array_flags[interval_count][bound_count];
} Results;

/* The other end of an interval with xs[i] at one: three on, so that both
   orders come. */
static double partner(int i)
{
    return xs[(i + 3) % x_count];
}

static uint64_t splitmix64(void *state)
{
    uint64_t z = *(uint64_t *)state += 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

static void run_all(Results *r)
{
    for (int f = 0; f < function_count; ++f)
        for (int k = 0; k < bound_count; ++k) {
            const double a = bounds[k][0], b = bounds[k][1];
            double out[x_count];
            for (int i = 0; i < x_count; ++i) {
                feclearexcept(FE_ALL_EXCEPT);
                r->scalar[f][k][i] = bits(functions[f].scalar(xs[i], a, b));
                r->scalar_flags[f][k][i] = fetestexcept(IEEE_FLAGS);
            }
            feclearexcept(FE_ALL_EXCEPT);
            functions[f].array(xs, x_count, a, b, out);
            r->array_flags[f][k] = fetestexcept(IEEE_FLAGS);
            for (int i = 0; i < x_count; ++i)
                r->array[f][k][i] = bits(out[i]);
        }
    for (int f = 0; f < interval_count; ++f)
        for (int k = 0; k < bound_count; ++k) {
            const double a = bounds[k][0], b = bounds[k][1];
            double x1[x_count], out[x_count];
            for (int i = 0; i < x_count; ++i) {
                x1[i] = partner(i);
                feclearexcept(FE_ALL_EXCEPT);
                r->interval[f][k][i] = bits(intervals[f].scalar(xs[i], x1[i], a, b));
                r->interval_flags[f][k][i] = fetestexcept(IEEE_FLAGS);
            }
            feclearexcept(FE_ALL_EXCEPT);
            intervals[f].array(xs, x1, x_count, a, b, out);
            r->interval_array_flags[f][k] = fetestexcept(IEEE_FLAGS);
            for (int i = 0; i < x_count; ++i)
                r->interval_array[f][k][i] = bits(out[i]);
        }
    for (int f = 0; f < statistic_count; ++f)
        for (int k = 0; k < bound_count; ++k) {
            feclearexcept(FE_ALL_EXCEPT);
            r->statistic[f][k] = bits(statistics[f].function(bounds[k][0], bounds[k][1]));
            r->statistic_flags[f][k] = fetestexcept(IEEE_FLAGS);
        }
    for (int k = 0; k < bound_count; ++k) {
        uint64_t state = 1;
        double out[draw_count / 2];
        feclearexcept(FE_ALL_EXCEPT);
        for (int i = 0; i < draw_count / 2; ++i)
            r->draws[k][i] = bits(vqr_sample_flat(splitmix64, &state, bounds[k][0], bounds[k][1]));
        vqr_sample_flat_array(splitmix64, &state, draw_count / 2, bounds[k][0], bounds[k][1], out);
        r->draw_flags[k] = fetestexcept(IEEE_FLAGS);
        for (int i = 0; i < draw_count / 2; ++i)
            r->draws[k][draw_count / 2 + i] = bits(out[i]);
    }
}

/* The processor's flush-to-zero controls: set to one of the settings, and
   the whole control word, to see that the library leaves it alone. */
#if defined(__SSE2_MATH__) || defined(_M_X64)
static const struct {
    const char *name;
    unsigned bits;
} flushes[] = {{"FTZ", 0x8000}, {"DAZ", 0x40}, {"FTZ and DAZ", 0x8040}};
static unsigned control(void)
{
    return _mm_getcsr() & ~0x3fu;
}
static void set_flush(unsigned bits)
{
    _mm_setcsr((_mm_getcsr() & ~0x8040u) | bits);
}
#elif defined(__GNUC__) && defined(__aarch64__)
static const struct {
    const char *name;
    unsigned long bits;
} flushes[] = {{"FZ", 1ul << 24}};
static unsigned long control(void)
{
    unsigned long v;
    __asm__ volatile("mrs %0, fpcr" : "=r"(v));
    return v;
}
static void set_flush(unsigned long bits)
{
    const unsigned long v = (control() & ~(1ul << 24)) | bits;
    __asm__ volatile("msr fpcr, %0" : : "r"(v));
}
#elif defined(__GNUC__) && defined(__arm__) && defined(__ARM_FP) && !defined(__SOFTFP__)
static const struct {
    const char *name;
    unsigned bits;
} flushes[] = {{"FZ", 1u << 24}};
static unsigned control(void)
{
    unsigned v;
    __asm__ volatile("vmrs %0, fpscr" : "=r"(v));
    return v & ~0xf000009fu; /* not the comparison's NZCV, nor the flags */
}
static void set_flush(unsigned bits)
{
    unsigned v;
    __asm__ volatile("vmrs %0, fpscr" : "=r"(v));
    v = (v & ~(1u << 24)) | bits;
    __asm__ volatile("vmsr fpscr, %0" : : "r"(v));
}
#else
#define VQR_NO_FLUSH 1
#endif

static int compare(const Results *want, const Results *got, const char *where, int flushed)
{
    int wrong = 0;
    for (int f = 0; f < function_count; ++f)
        for (int k = 0; k < bound_count; ++k) {
            const int extra = flushed && functions[f].quantile ? FE_UNDERFLOW | FE_INEXACT : 0;
            for (int i = 0; i < x_count; ++i) {
                const int flags = got->scalar_flags[f][k][i];
                if (got->scalar[f][k][i] != want->scalar[f][k][i] ||
                    (flags & ~extra) != (want->scalar_flags[f][k][i] & ~extra) ||
                    (flags & want->scalar_flags[f][k][i]) != want->scalar_flags[f][k][i])
                    wrong +=
                        fprintf(stderr,
                                "%s: %s(%a, %a, %a) = 0x%016llx, flags %#x; plainly 0x%016llx, flags %#x\n",
                                where, functions[f].name, xs[i], bounds[k][0], bounds[k][1],
                                (unsigned long long)got->scalar[f][k][i],
                                (unsigned)got->scalar_flags[f][k][i],
                                (unsigned long long)want->scalar[f][k][i],
                                (unsigned)want->scalar_flags[f][k][i]) > 0;
                if (got->array[f][k][i] != want->scalar[f][k][i])
                    wrong +=
                        fprintf(stderr,
                                "%s: %s_array element %d on (%a, %a) = 0x%016llx, the scalar 0x%016llx\n",
                                where, functions[f].name, i, bounds[k][0], bounds[k][1],
                                (unsigned long long)got->array[f][k][i],
                                (unsigned long long)want->scalar[f][k][i]) > 0;
            }
            int each = 0;
            for (int i = 0; i < x_count; ++i)
                each |= want->scalar_flags[f][k][i];
            if (got->array_flags[f][k] != each)
                wrong += fprintf(stderr, "%s: %s_array on (%a, %a) raised %#x, its elements %#x\n", where,
                                 functions[f].name, bounds[k][0], bounds[k][1],
                                 (unsigned)got->array_flags[f][k], (unsigned)each) > 0;
        }
    for (int f = 0; f < statistic_count; ++f)
        for (int k = 0; k < bound_count; ++k)
            if (got->statistic[f][k] != want->statistic[f][k] ||
                got->statistic_flags[f][k] != want->statistic_flags[f][k])
                wrong +=
                    fprintf(stderr, "%s: %s(%a, %a) = 0x%016llx, flags %#x; plainly 0x%016llx, flags %#x\n",
                            where, statistics[f].name, bounds[k][0], bounds[k][1],
                            (unsigned long long)got->statistic[f][k], (unsigned)got->statistic_flags[f][k],
                            (unsigned long long)want->statistic[f][k],
                            (unsigned)want->statistic_flags[f][k]) > 0;
    for (int f = 0; f < interval_count; ++f)
        for (int k = 0; k < bound_count; ++k) {
            int each = 0;
            for (int i = 0; i < x_count; ++i) {
                each |= want->interval_flags[f][k][i];
                if (got->interval[f][k][i] != want->interval[f][k][i] ||
                    got->interval_flags[f][k][i] != want->interval_flags[f][k][i] ||
                    got->interval_array[f][k][i] != want->interval[f][k][i])
                    wrong += fprintf(stderr,
                                     "%s: %s(%a, %a, %a, %a) = 0x%016llx, flags %#x, array 0x%016llx; "
                                     "plainly 0x%016llx, flags %#x\n",
                                     where, intervals[f].name, xs[i], partner(i), bounds[k][0], bounds[k][1],
                                     (unsigned long long)got->interval[f][k][i],
                                     (unsigned)got->interval_flags[f][k][i],
                                     (unsigned long long)got->interval_array[f][k][i],
                                     (unsigned long long)want->interval[f][k][i],
                                     (unsigned)want->interval_flags[f][k][i]) > 0;
            }
            if (got->interval_array_flags[f][k] != each)
                wrong += fprintf(stderr, "%s: %s_array on (%a, %a) raised %#x, its elements %#x\n", where,
                                 intervals[f].name, bounds[k][0], bounds[k][1],
                                 (unsigned)got->interval_array_flags[f][k], (unsigned)each) > 0;
        }
    for (int k = 0; k < bound_count; ++k) {
        const int due = isfinite(bounds[k][0]) && isfinite(bounds[k][1]) ? 0 : FE_INVALID;
        if (memcmp(got->draws[k], want->draws[k], sizeof got->draws[k]) != 0 || got->draw_flags[k] != due)
            wrong += fprintf(stderr, "%s: sample on (%a, %a): other draws, or flags %#x\n", where,
                             bounds[k][0], bounds[k][1], (unsigned)got->draw_flags[k]) > 0;
    }
    return wrong;
}

static int flushing(void)
{
#if defined(VQR_NO_FLUSH)
    printf("no flush-to-zero control on this processor\n");
    return 0;
#else
    static Results plain, flushed;
    int wrong = 0;
    for (int m = 0; m < mode_count; ++m) {
        fesetround(modes[m].round);
        run_all(&plain);
        /* The plain environment agrees with itself, arrays with scalars. */
        wrong += compare(&plain, &plain, modes[m].name, 0);
        for (size_t s = 0; s < sizeof flushes / sizeof flushes[0]; ++s) {
            char where[64];
            snprintf(where, sizeof where, "%s, %s", flushes[s].name, modes[m].name);
            set_flush(flushes[s].bits);
            const unsigned long long before = control();
            run_all(&flushed);
            const unsigned long long after = control();
            set_flush(0);
            wrong += compare(&plain, &flushed, where, 1);
            if (before != after)
                wrong += fprintf(stderr, "%s: the controls changed from %#llx to %#llx\n", where, before,
                                 after) > 0;
        }
    }
    fesetround(FE_TONEAREST);
    return wrong;
#endif
}

#if defined(__GLIBC__) && !defined(__SOFTFP__)
static sigjmp_buf trapped;

static volatile sig_atomic_t illegal;

static void on_trap(int signal)
{
    illegal = signal == SIGILL;
    siglongjmp(trapped, 1);
}

/* Whether f(x, a, b) traps with the traps in `enabled` unmasked. */
static int traps(Scalar *f, double x, double a, double b, int enabled)
{
    volatile int took = 0;
    feclearexcept(FE_ALL_EXCEPT);
    if (sigsetjmp(trapped, 1) == 0) {
        feenableexcept(enabled);
        volatile double r = f(x, a, b);
        (void)r;
    } else {
        took = 1;
    }
    if (illegal)
        return 0; /* nothing was unmasked */
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    return took;
}

static double third(double x, double a, double b)
{
    volatile double one = x + a + b;
    return one / 3;
}

/* The functions of an interval from 0 to x. */
static double interval_from_zero(double x, double a, double b)
{
    return vqr_cdf_flat_interval(0, x, a, b);
}

static double loginterval_from_zero(double x, double a, double b)
{
    return vqr_cdf_flat_loginterval(0, x, a, b);
}

static int trapping(void)
{
    /* Some emulators lack an instruction that the C library unmasks traps
       with. */
    signal(SIGFPE, on_trap);
    signal(SIGILL, on_trap);
    const int delivered = traps(third, 1, 0, 0, FE_INEXACT) && !illegal;
    signal(SIGILL, SIG_DFL);
    if (!delivered) {
        printf("floating-point traps are not delivered here\n");
        return 0;
    }
    static const struct {
        Scalar *f;
        double x, a, b;
        int enabled;
        int want;
    } cases[] = {
        {vqr_cdf_flat_P, 5, 0, 10, IEEE_FLAGS, 0},
        {vqr_cdf_flat_Q, 2.5, 0, 10, IEEE_FLAGS, 0},
        {vqr_cdf_flat_P, 0x1p-1074, 0, 0x1p-1073, IEEE_FLAGS, 0},
        {vqr_pdf_flat, 1, 0, 0.5, IEEE_FLAGS, 0},
        {vqr_cdf_flat_P, 0.5, 0x1p-1074, 1, FE_UNDERFLOW | FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO, 0},
        {vqr_cdf_flat_Q, 0x1p-1074, 0, 2, FE_UNDERFLOW, 0},
        {vqr_cdf_flat_P, 3, 0, 10, FE_INEXACT, 1},
        {vqr_cdf_flat_P, 0x1p-1074, 0, 3, FE_UNDERFLOW, 1},
        {vqr_pdf_flat, 3, 3, 3, FE_DIVBYZERO, 1},
        {vqr_pdf_flat, 0, 0, 0x1p-1074, FE_OVERFLOW, 1},
        {vqr_cdf_flat_P, 0.5, 0, INFINITY, FE_INVALID, 1},
        {vqr_cdf_flat_Pinv, 0.5, 0, 10, IEEE_FLAGS, 0},
        {vqr_cdf_flat_Pinv, 1, INFINITY, 2, IEEE_FLAGS, 0},
        {interval_from_zero, 5, 0, 10, IEEE_FLAGS, 0},
        {interval_from_zero, 3, 0, 10, FE_INEXACT, 1},
        {interval_from_zero, 0x1p-1074, 0, 3, FE_UNDERFLOW, 1},
        {loginterval_from_zero, 1, 0, 1, IEEE_FLAGS, 0},
        {loginterval_from_zero, 0, 0, 1, FE_DIVBYZERO, 1},
        {loginterval_from_zero, 0.5, 0, 1, FE_INEXACT, 1},
    };
    int wrong = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        for (int m = 0; m < mode_count; ++m) {
            fesetround(modes[m].round);
            if (traps(cases[i].f, cases[i].x, cases[i].a, cases[i].b, cases[i].enabled) != cases[i].want)
                wrong += fprintf(stderr, "case %zu, %s: %s\n", i, modes[m].name,
                                 cases[i].want ? "no trap where one is due" : "a trap where none is due") > 0;
        }
    fesetround(FE_TONEAREST);
    return wrong;
}
#else
static int trapping(void)
{
    printf("traps cannot be unmasked through this C library\n");
    return 0;
}
#endif

int main(void)
{
    const int wrong = flushing() + trapping();
    printf("%s\n", wrong == 0 ? "ok" : "FAILED");
    return wrong != 0;
}
