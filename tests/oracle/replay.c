/* SPDX-License-Identifier: MIT */
// Replays the oracle's vectors against the library, on whatever machine
// this is built for, and compares every result bit for bit: each scalar
// function, and its array form on every group of cases that share bounds.
//
//   vqr-oracle | replay                the quantiles
//   vqr-oracle --cdf | replay --cdf    the CDFs and the density
//   vqr-oracle --log | replay --log    the same in log space
//   vqr-oracle --log-quantile | replay --log-quantile
//                                      the quantiles of log-probabilities
//   vqr-oracle --fma | replay --fma    the library's own fused multiply-add
//   vqr-oracle --statistics | replay --statistics
//                                      the functions of the bounds alone
//   vqr-oracle --interval | replay --interval
//                                      the functions of an interval
//
// Vectors are hex bit patterns, so the byte order of the target cannot
// matter. Prints the cases compared and the mismatches per function and
// rounding mode; fails on any mismatch, on a malformed line, or on no input.
// Plain C, so that it builds wherever the library does, whatever C++
// runtime the platform has or lacks.
#include <vqr/flat.h>

#include <fenv.h>
#include <inttypes.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../abi.h"
#include "../bits.h"
#include "../functions.h"
#include "../rounding.h"
#include "core/own_fma.h"

// The functions of one kind of vector, in the order of its results: the
// quantiles, the functions of x (--cdf), each in the order of the table,
// or the library's own fused multiply-add (--fma), which has no array form.
enum { most = function_count };
typedef struct {
    int functions, inputs;
    Scalar *scalar[most];
    Array *array[most];
    Interval *interval[most];
    IntervalArray *interval_array[most];
    const char *names[most];
} Kind;

static Kind kind;

// The functions of the bounds, as functions of x, a and b that ignore x.
#define OF_BOUNDS(NAME, COMMAND, ...)                                                                        \
    static double COMMAND##_of_bounds(double x, double a, double b)                                          \
    {                                                                                                        \
        (void)x;                                                                                             \
        return vqr_##NAME(a, b);                                                                             \
    }
VQR_STATISTICS(OF_BOUNDS)
#define STATISTIC(NAME, COMMAND, ...) {COMMAND##_of_bounds, #COMMAND},
static const struct {
    Scalar *scalar;
    const char *name;
} of_bounds_functions[] = {VQR_STATISTICS(STATISTIC)};

// A result the oracle accepts: exact bits, or any NaN.
typedef struct {
    uint64_t bits;
    int any_nan;
} Want;

typedef struct {
    uint64_t in[4]; /* x a b, or x0 x1 a b */
    Want want[most][mode_count];
} Case;

// form f < most: function f's scalar calls; most + f: its array form.
static unsigned long long compared[2 * most][mode_count], mismatches[2 * most][mode_count], shown;

// A returned double may have passed through an x87 register; an array
// element has not.
static int accepts(Want w, uint64_t got, int returned)
{
    if (w.any_nan)
        return is_nan(got);
    if (returned && quiets_returned_snan && is_nan(w.bits))
        w.bits |= 0x0008000000000000;
    return got == w.bits;
}

static void check(int form, int mode, const Case *c, uint64_t got, const char *how)
{
    const Want w = c->want[form % most][mode];
    ++compared[form][mode];
    if (accepts(w, got, form < most))
        return;
    ++mismatches[form][mode];
    if (++shown > 20)
        return;
    printf("MISMATCH %s%s%s, rounding %s:", kind.names[form % most], form < most ? "" : "_array", how,
           modes[mode].name);
    for (int i = 0; i < kind.inputs; ++i)
        printf(" %a", from_bits(c->in[i]));
    for (int i = 0; i < kind.inputs; ++i)
        printf("%s%016" PRIx64 "%s", i == 0 ? " (" : " ", c->in[i], i + 1 == kind.inputs ? ")" : "");
    printf(": got %a (%016" PRIx64 "), want ", from_bits(got), got);
    if (w.any_nan)
        printf("a NaN\n");
    else
        printf("%a (%016" PRIx64 ")\n", from_bits(w.bits), w.bits);
}

static int parse_word(char **s, uint64_t *u, int *nan)
{
    char *end;
    while (**s == ' ')
        ++*s;
    *nan = strncmp(*s, "nan", 3) == 0;
    if (*nan) {
        *s += 3;
        return 1;
    }
    *u = strtoull(*s, &end, 16);
    if (end - *s != 16)
        return 0;
    *s = end;
    return 1;
}

static int parse(char *s, Case *c, int results)
{
    int nan;
    for (int i = 0; i < kind.inputs; ++i)
        if (!parse_word(&s, &c->in[i], &nan) || nan)
            return 0;
    for (int i = 0; i < results; ++i) {
        Want *w = &c->want[i / mode_count][i % mode_count];
        if (!parse_word(&s, &w->bits, &w->any_nan))
            return 0;
    }
    return *s == '\n' || *s == '\0';
}

// Guard values around the output: the array form writes x[0..n) only.
enum { guard = 8 };
static const uint64_t guard_bits = 0x7ff4deadbeef0001;

// The array form on the whole group, from a start that is not aligned
// (the offset moves with the group's size), then in place.
static void check_array(int f, int mode, const Case *group, size_t n, double *in, double *out)
{
    const size_t offset = guard + n % 7;
    const double a = from_bits(group[0].in[1]), b = from_bits(group[0].in[2]);
    for (size_t i = 0; i < n + 2 * guard + 8; ++i) {
        in[i] = 0.5;
        out[i] = from_bits(guard_bits);
    }
    for (size_t i = 0; i < n; ++i)
        in[offset + i] = from_bits(group[i].in[0]);

    kind.array[f](&in[offset], n, a, b, &out[offset + 1]);
    for (size_t i = 0; i < n; ++i)
        check(most + f, mode, &group[i], bits(out[offset + 1 + i]), "");
    if (bits(out[offset]) != guard_bits || bits(out[offset + 1 + n]) != guard_bits) {
        ++mismatches[most + f][mode];
        printf("FAILURE %s_array, rounding %s: wrote outside its output\n", kind.names[f], modes[mode].name);
    }

    kind.array[f](&in[offset], n, a, b, &in[offset]);
    for (size_t i = 0; i < n; ++i)
        check(most + f, mode, &group[i], bits(in[offset + i]), " in place");
}

// The same for a function of an interval: both ends from unaligned
// starts, then in place over either.
static void check_interval_array(int f, int mode, const Case *group, size_t n, double *in, double *out)
{
    const size_t offset = guard + n % 7, size = n + 2 * guard + 8;
    const double a = from_bits(group[0].in[2]), b = from_bits(group[0].in[3]);
    double *in1 = in + size;
    for (size_t i = 0; i < size; ++i) {
        in[i] = in1[i] = 0.5;
        out[i] = from_bits(guard_bits);
    }
    for (size_t i = 0; i < n; ++i) {
        in[offset + i] = from_bits(group[i].in[0]);
        in1[offset + 3 + i] = from_bits(group[i].in[1]);
    }
    kind.interval_array[f](&in[offset], &in1[offset + 3], n, a, b, &out[offset + 1]);
    for (size_t i = 0; i < n; ++i)
        check(most + f, mode, &group[i], bits(out[offset + 1 + i]), "");
    if (bits(out[offset]) != guard_bits || bits(out[offset + 1 + n]) != guard_bits) {
        ++mismatches[most + f][mode];
        printf("FAILURE %s_array, rounding %s: wrote outside its output\n", kind.names[f], modes[mode].name);
    }
    for (int over = 0; over < 2; ++over) {
        for (size_t i = 0; i < n; ++i) {
            in[offset + i] = from_bits(group[i].in[0]);
            in1[offset + 3 + i] = from_bits(group[i].in[1]);
        }
        double *const into = over ? &in1[offset + 3] : &in[offset];
        kind.interval_array[f](&in[offset], &in1[offset + 3], n, a, b, into);
        for (size_t i = 0; i < n; ++i)
            check(most + f, mode, &group[i], bits(into[i]), over ? " in place of x1" : " in place of x0");
    }
}

static void check_group(const Case *group, size_t n)
{
    double *in = malloc(2 * (n + 2 * guard + 8) * sizeof *in),
           *out = malloc((n + 2 * guard + 8) * sizeof *out);
    if (in == NULL || out == NULL) {
        printf("out of memory\n");
        exit(1);
    }
    for (int m = 0; m < mode_count; ++m) {
        fesetround(modes[m].round);
        for (int f = 0; f < kind.functions && kind.inputs == 4; ++f) {
            for (size_t i = 0; i < n; ++i) {
                const double r = kind.interval[f](from_bits(group[i].in[0]), from_bits(group[i].in[1]),
                                                  from_bits(group[i].in[2]), from_bits(group[i].in[3]));
                check(f, m, &group[i], bits(r), "");
            }
            check_interval_array(f, m, group, n, in, out);
        }
        for (int f = 0; f < kind.functions && kind.inputs == 3; ++f) {
            for (size_t i = 0; i < n; ++i) {
                const double r = kind.scalar[f](from_bits(group[i].in[0]), from_bits(group[i].in[1]),
                                                from_bits(group[i].in[2]));
                check(f, m, &group[i], bits(r), "");
            }
            if (kind.array[f])
                check_array(f, m, group, n, in, out);
        }
        fesetround(FE_TONEAREST);
    }
    free(in);
    free(out);
}

// The C library's fma on the same triples, counted for comparison only:
// some are not correctly rounded, which is why the library has its own.
static double (*volatile libc_fma)(double, double, double) = fma;
static unsigned long long libc_fma_wrong[mode_count];

static void compare_libc_fma(const Case *c)
{
    const double x = from_bits(c->in[0]), y = from_bits(c->in[1]), z = from_bits(c->in[2]);
    for (int m = 0; m < mode_count; ++m) {
        fesetround(modes[m].round);
        const double theirs = libc_fma(x, y, z);
        fesetround(FE_TONEAREST);
        libc_fma_wrong[m] += !accepts(c->want[0][m], bits(theirs), 1);
    }
}

int main(int argc, char **argv)
{
    const int fma = argc > 1 && strcmp(argv[1], "--fma") == 0,
              cdf = argc > 1 && strcmp(argv[1], "--cdf") == 0,
              log = argc > 1 && strcmp(argv[1], "--log") == 0,
              log_quantile = argc > 1 && strcmp(argv[1], "--log-quantile") == 0,
              of_bounds = argc > 1 && strcmp(argv[1], "--statistics") == 0,
              interval = argc > 1 && strcmp(argv[1], "--interval") == 0;
    const int first = fma || cdf || log || log_quantile || of_bounds || interval ? 2 : 1;
    kind.inputs = interval ? 4 : 3;
    for (int f = 0; interval && f < interval_count; ++f) {
        kind.interval[kind.functions] = intervals[f].scalar;
        kind.interval_array[kind.functions] = intervals[f].array;
        kind.names[kind.functions++] = intervals[f].name;
    }
    if (fma) {
        kind.scalar[0] = vqr_own_fma;
        kind.names[0] = "fma";
        kind.functions = 1;
    }
    for (size_t f = 0; of_bounds && f < sizeof of_bounds_functions / sizeof of_bounds_functions[0]; ++f) {
        kind.scalar[kind.functions] = of_bounds_functions[f].scalar;
        kind.names[kind.functions++] = of_bounds_functions[f].name;
    }
    for (int f = 0; f < function_count && !fma && !of_bounds && !interval; ++f)
        if (log_quantile ? functions[f].log_quantile
                         : !functions[f].log_quantile && functions[f].quantile == !(cdf || log) &&
                               functions[f].log == log) {
            kind.scalar[kind.functions] = functions[f].scalar;
            kind.array[kind.functions] = functions[f].array;
            kind.names[kind.functions++] = functions[f].name;
        }
    const char *path = argc > first ? argv[first] : NULL;
    FILE *in = path ? fopen(path, "r") : stdin;
    if (in == NULL) {
        perror(path);
        return 1;
    }
    size_t n = 0, capacity = 0;
    Case *group = NULL;
    char line[1024];
    unsigned long long number = 0;
    while (fgets(line, sizeof line, in)) {
        Case c;
        ++number;
        if (line[0] == '#') {
            printf("%s", line);
            continue;
        }
        if (!parse(line, &c, kind.functions * mode_count)) {
            printf("line %llu: malformed vector\n", number);
            return 1;
        }
        if (fma)
            compare_libc_fma(&c);
        // Cases with the same bounds form a group (for the fma and the
        // functions of the bounds, each case is its own).
        const int a = kind.inputs - 2; /* where the bounds are */
        if (n > 0 && (fma || of_bounds || c.in[a] != group[0].in[a] || c.in[a + 1] != group[0].in[a + 1])) {
            check_group(group, n);
            n = 0;
        }
        if (n == capacity) {
            capacity = capacity ? 2 * capacity : 1024;
            group = realloc(group, capacity * sizeof *group);
            if (group == NULL) {
                printf("out of memory\n");
                return 1;
            }
        }
        group[n++] = c;
    }
    if (n > 0)
        check_group(group, n);
    free(group);
    if (ferror(in)) {
        printf("read error\n");
        return 1;
    }
    int clean = 1;
    for (int f = 0; f < 2 * most; ++f)
        for (int m = 0; m < mode_count; ++m) {
            if (f % most >= kind.functions || (f >= most && (fma || of_bounds)))
                continue;
            printf("%s%s, rounding %s: %llu compared, %llu mismatches\n", kind.names[f % most],
                   f < most ? "" : "_array", modes[m].name, compared[f][m], mismatches[f][m]);
            clean = clean && mismatches[f][m] == 0 && compared[f][m] > 0;
        }
    for (int m = 0; fma && m < mode_count; ++m)
        printf("for comparison, the C library's fma, rounding %s: %llu of %llu wrong\n", modes[m].name,
               libc_fma_wrong[m], compared[0][m]);
    return clean ? 0 : 1;
}
