/* SPDX-License-Identifier: MIT */
/* The slowest single calls found: every function, scalar and array (one
 * element), over a table of hostile arguments (zeros, subnormals, the
 * ends of the normal range, huge and widest bounds, neighbours of each
 * bound, infinities, NaN) and a few built to need the logarithm's
 * second precision, in each rounding mode, with flush-to-zero and
 * denormals-are-zero, and with the traps unmasked for every flag the call
 * does not raise but underflow (x86; elsewhere the rounding modes alone).
 * Underflow stays masked: unmasked, IEEE 754 signals it for exact tiny
 * results too, which the quantiles' arithmetic makes.
 *
 *   vqr-worst [rounds] [shown]
 *
 * A first pass times every case twice; the slowest cases of each function
 * are then timed again, each the least of `rounds` calls (default 200):
 * the least disturbed call, a measured figure, not a bound. Prints each
 * function's slowest case and the `shown` slowest overall (default 10). */
#include <vqr/flat.h>

#include <fenv.h>
#include <float.h>
#include <math.h>
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "api/functions.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define HAS_MXCSR 1
#else
#define HAS_MXCSR 0
#endif

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

/* The functions, each as a call of three arguments (the statistics and the
 * samplers ignore the first). */
typedef double Call(double, double, double);
#define SCALAR(NAME, ...)                                                                                    \
    static double NAME##_scalar(double x, double a, double b)                                                \
    {                                                                                                        \
        return vqr_##NAME(x, a, b);                                                                          \
    }                                                                                                        \
    static double NAME##_array(double x, double a, double b)                                                 \
    {                                                                                                        \
        double y;                                                                                            \
        vqr_##NAME##_array(&x, 1, a, b, &y);                                                                 \
        return y;                                                                                            \
    }
VQR_FUNCTIONS(SCALAR)
#define STATISTIC(NAME, ...)                                                                                 \
    static double NAME##_bounds(double x, double a, double b)                                                \
    {                                                                                                        \
        (void)x;                                                                                             \
        return vqr_##NAME(a, b);                                                                             \
    }
VQR_STATISTICS(STATISTIC)
/* The samplers draw from SplitMix64: the time of a draw grows with the
 * words it reads, which here are uniform. */
static uint64_t splitmix(void *state)
{
    uint64_t z = *(uint64_t *)state += 0x9e3779b97f4a7c15u;
    z = (z ^ z >> 30) * 0xbf58476d1ce4e5b9u;
    z = (z ^ z >> 27) * 0x94d049bb133111ebu;
    return z ^ z >> 31;
}
static uint64_t words = 42;
#define SAMPLER(NAME, ...)                                                                                   \
    static double NAME##_draw(double x, double a, double b)                                                  \
    {                                                                                                        \
        (void)x;                                                                                             \
        return vqr_##NAME(splitmix, &words, a, b);                                                           \
    }                                                                                                        \
    static double NAME##_draws(double x, double a, double b)                                                 \
    {                                                                                                        \
        double y;                                                                                            \
        (void)x;                                                                                             \
        vqr_##NAME##_array(splitmix, &words, 1, a, b, &y);                                                   \
        return y;                                                                                            \
    }
VQR_SAMPLERS(SAMPLER)
/* The functions of an interval with one end at x and the other infinite,
 * as the CDFs are, or one unit above x, the narrowest interval. */
#define INTERVAL(NAME, ...)                                                                                  \
    static double NAME##_above(double x, double a, double b)                                                 \
    {                                                                                                        \
        return vqr_##NAME(x, INFINITY, a, b);                                                                \
    }                                                                                                        \
    static double NAME##_below(double x, double a, double b)                                                 \
    {                                                                                                        \
        return vqr_##NAME(-INFINITY, x, a, b);                                                               \
    }                                                                                                        \
    static double NAME##_narrow(double x, double a, double b)                                                \
    {                                                                                                        \
        return vqr_##NAME(x, nextafter(x, INFINITY), a, b);                                                  \
    }                                                                                                        \
    static double NAME##_narrow_array(double x, double a, double b)                                          \
    {                                                                                                        \
        const double x1 = nextafter(x, INFINITY);                                                            \
        double y;                                                                                            \
        vqr_##NAME##_array(&x, &x1, 1, a, b, &y);                                                            \
        return y;                                                                                            \
    }
VQR_INTERVALS(INTERVAL)

typedef struct {
    const char *name;
    Call *call;
    int probability; /* takes a probability; else x, or nothing */
    int bounds_only;
} Function;

#define SCALAR_ENTRY(NAME, COMMAND, ARG, ...)                                                                \
    {#COMMAND, NAME##_scalar, VQR_TAKES_PROBABILITY(ARG), 0},                                                \
        {#COMMAND "_array", NAME##_array, VQR_TAKES_PROBABILITY(ARG), 0},
#define STATISTIC_ENTRY(NAME, COMMAND, ...) {#COMMAND, NAME##_bounds, 0, 1},
#define SAMPLER_ENTRY(NAME, COMMAND, ...)                                                                    \
    {#COMMAND, NAME##_draw, 0, 1}, {#COMMAND "_array", NAME##_draws, 0, 1},
#define INTERVAL_ENTRY(NAME, COMMAND, ...)                                                                   \
    {#COMMAND "(x, inf)", NAME##_above, 0, 0}, {#COMMAND "(-inf, x)", NAME##_below, 0, 0},                   \
        {#COMMAND "(x, x + ulp)", NAME##_narrow, 0, 0},                                                      \
        {#COMMAND "_array(x, x + ulp)", NAME##_narrow_array, 0, 0},
static const Function functions[] = {VQR_FUNCTIONS(SCALAR_ENTRY) VQR_INTERVALS(INTERVAL_ENTRY)
                                         VQR_STATISTICS(STATISTIC_ENTRY) VQR_SAMPLERS(SAMPLER_ENTRY)};
enum { function_count = sizeof functions / sizeof functions[0] };

/* Bounds and x: each sign of zero, subnormals, the ends of the normal
 * range and its neighbours, moderate values and their neighbours, powers
 * of two at the extreme exponents, the largest doubles, infinities, NaN. */
static const double values[] = {0.0,
                                -0.0,
                                0x1p-1074,
                                -0x1p-1074,
                                0x3p-1074,
                                0x0.fffffffffffffp-1022,
                                0x1p-1022,
                                0x1.0000000000001p-1022,
                                -0x1.0000000000001p-1022,
                                0x1p-1000,
                                0x1p-537,
                                0x1.999999999999ap-4,
                                -3,
                                7,
                                0x1.fffffffffffffp-1,
                                1,
                                0x1.0000000000001p0,
                                -1,
                                2,
                                3,
                                0x1p52,
                                0x1.0000000000001p53,
                                0x1p511,
                                0x1p1022,
                                0x1p1023,
                                -0x1p1023,
                                0x1.ffffffffffffep1023,
                                DBL_MAX,
                                -DBL_MAX,
                                INFINITY,
                                -INFINITY,
                                NAN};
enum { value_count = sizeof values / sizeof values[0] };

/* Bounds whose width u + v lies within 2^-124 of exp(c) for a double c
 * (found by a search over c): log |b - a| needs 256 bits in the directed
 * modes. */
static const double built[][2] = {{-0x1.9473b1c740ef1p-65, 0x1.1ed3fe64fc855p+2},
                                  {-0x1.e8c80e81823cap-72, 0x1.1ed3fe64ff72ep+2},
                                  {-0x1.d627035381a66p+948, 0x1.2fd8e4cc2fd05p+1010},
                                  {0x1.c22e17587398dp+944, 0x1.2fd8e4dc50030p+1010}};
enum { built_count = sizeof built / sizeof built[0] };

/* Probabilities for the quantiles. */
static const double probabilities[] = {0.0,
                                       -0.0,
                                       0x1p-1074,
                                       0x1p-1022,
                                       0x1p-53,
                                       0x1.999999999999ap-4,
                                       0.5,
                                       0x1.5555555555555p-1,
                                       0x1.fffffffffffffp-1,
                                       1,
                                       0x1.0000000000001p0,
                                       2,
                                       -1,
                                       DBL_MAX,
                                       INFINITY,
                                       NAN};
enum { probability_count = sizeof probabilities / sizeof probabilities[0] };

static const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
static const char *const mode_names[] = {"nearest", "upward", "downward", "toward zero"};
/* Environments: plain, flush-to-zero with denormals-are-zero, the traps
 * unmasked, both. */
enum { environment_count = HAS_MXCSR ? 4 : 1 };
static const char *const environment_names[] = {"", " ftz daz", " traps", " ftz daz traps"};

typedef struct {
    double x, a, b;
    int mode, environment;
} Case;

typedef struct {
    Case c;
    double ns;
    int function;
} Timed;

static volatile double sink;
static sigjmp_buf trapped;

static void on_trap(int sig)
{
    (void)sig;
    siglongjmp(trapped, 1);
}

#if HAS_MXCSR
/* The MXCSR flag bits a call raises in the case's mode and flushing,
 * traps masked. */
static unsigned flags_of(const Function *f, const Case *c, unsigned base)
{
    _mm_setcsr(base | 0x1f80);
    sink = f->call(c->x, c->a, c->b);
    return _mm_getcsr() & 0x3f;
}
#endif

/* The least of `rounds` calls, in ns (the timer's own cost included). */
static double time_case(const Function *f, const Case *c, int rounds)
{
    fesetround(modes[c->mode]);
#if HAS_MXCSR
    unsigned csr = _mm_getcsr() & 0x6000; /* the rounding mode kept */
    csr |= 0x1f80;
    if (c->environment & 1)
        csr |= 0x8040;
    if (c->environment & 2)
        csr &= ~(~flags_of(f, c, csr) << 7 & 0x1680); /* unmask what is not raised */
#endif
    volatile double best = 1e300;
    if (sigsetjmp(trapped, 1)) {
        fprintf(stderr, "trap: %s(%a, %a, %a) %s%s\n", f->name, c->x, c->a, c->b, mode_names[c->mode],
                environment_names[c->environment]);
        best = -1;
    } else {
        for (int r = 0; r < rounds; ++r) {
#if HAS_MXCSR
            _mm_setcsr(csr);
#endif
            const double t0 = now();
            sink = f->call(c->x, c->a, c->b);
            const double t = now() - t0;
            best = t < best ? t : best;
        }
    }
#if HAS_MXCSR
    _mm_setcsr(0x1f80);
#endif
    fesetround(FE_TONEAREST);
    return best;
}

static void describe(const Function *f, const Timed *t)
{
    if (f->bounds_only)
        printf("%s(%a, %a)", f->name, t->c.a, t->c.b);
    else
        printf("%s(%a, %a, %a)", f->name, t->c.x, t->c.a, t->c.b);
    printf(" %s%s: %.0f ns\n", mode_names[t->c.mode], environment_names[t->c.environment], t->ns);
}

enum { kept = 24 };
static Timed slowest_of[function_count][kept];

/* Keeps the `kept` slowest of a function's first pass, slowest first. */
static void keep(Timed *slowest, const Case *c, double ns)
{
    if (ns <= slowest[kept - 1].ns)
        return;
    int i = kept - 1;
    for (; i > 0 && slowest[i - 1].ns < ns; --i)
        slowest[i] = slowest[i - 1];
    slowest[i].c = *c;
    slowest[i].ns = ns;
    slowest[i].function = (int)(slowest - slowest_of[0]) / kept;
}

static void sweep(const Function *f, const Case *c, Timed *slowest)
{
    Case k = *c;
    for (k.mode = 0; k.mode < 4; ++k.mode)
        for (k.environment = 0; k.environment < environment_count; ++k.environment)
            keep(slowest, &k, time_case(f, &k, 2));
}

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 200, shown = argc > 2 ? atoi(argv[2]) : 10;
    signal(SIGFPE, on_trap);
    static Timed all[function_count * kept];
    int total = 0;
    for (int i = 0; i < function_count; ++i) {
        const Function *f = &functions[i];
        Timed *s = slowest_of[i];
        for (int j = 0; j < kept; ++j)
            s[j].ns = -1;
        for (int ia = 0; ia < value_count + built_count; ++ia)
            for (int ib = 0; ib < (ia < value_count ? value_count : 1); ++ib) {
                Case c = {0, ia < value_count ? values[ia] : built[ia - value_count][0],
                          ia < value_count ? values[ib] : built[ia - value_count][1], 0, 0};
                if (f->bounds_only) {
                    sweep(f, &c, s);
                    c.b = nextafter(c.a, c.a < c.b ? INFINITY : -INFINITY);
                    sweep(f, &c, s);
                    continue;
                }
                const int count = f->probability ? probability_count : value_count;
                for (int ix = 0; ix < count; ++ix) {
                    c.x = f->probability ? probabilities[ix] : values[ix];
                    sweep(f, &c, s);
                }
                if (f->probability)
                    continue;
                /* x next to each bound, on either side. */
                const double near[] = {nextafter(c.a, -INFINITY), nextafter(c.a, INFINITY),
                                       nextafter(c.b, -INFINITY), nextafter(c.b, INFINITY)};
                for (int ix = 0; ix < 4; ++ix) {
                    c.x = near[ix];
                    sweep(f, &c, s);
                }
            }
        /* The slowest of the first pass, each timed again. */
        for (int j = 0; j < kept && s[j].ns >= 0; ++j) {
            s[j].ns = time_case(f, &s[j].c, rounds);
            all[total++] = s[j];
            if (s[j].ns > s[0].ns) {
                const Timed t = s[0];
                s[0] = s[j];
                s[j] = t;
            }
        }
        describe(f, &s[0]);
        fflush(stdout);
    }
    double timer = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const double t0 = now(), t = now() - t0;
        timer = t < timer ? t : timer;
    }
    printf("the timer alone: %.0f ns\n\nthe slowest overall:\n", timer);
    for (int n = 0; n < shown && n < total; ++n) {
        int worst = 0;
        for (int j = 1; j < total; ++j)
            worst = all[j].ns > all[worst].ns ? j : worst;
        describe(&functions[all[worst].function], &all[worst]);
        all[worst].ns = -2;
    }
    return 0;
}
