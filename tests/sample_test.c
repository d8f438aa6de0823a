/* SPDX-License-Identifier: MIT */
/* The sampler: the model's draws bit for bit (tests/sample_vectors.h, from
   tests/sample_reference.py), the array form as a run of scalar calls, and
   chi-square tests against the exact probabilities of intervals of few
   doubles, where a biased design shows at once, drawn by the scalar and
   the array form. The same tests are run on the affine map
   a + (b - a) u, which each must catch. */
#include <vqr/flat.h>

#include <fenv.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "bits.h"

#define IEEE_FLAGS (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT)

/* SplitMix64, after `fill` words of `fill_word`. */
typedef struct {
    uint64_t state, fill_word, read;
    int fill;
} Stream;

static uint64_t next(void *p)
{
    Stream *s = (Stream *)p;
    uint64_t z;
    ++s->read;
    if (s->fill > 0) {
        --s->fill;
        return s->fill_word;
    }
    z = s->state += 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

static Stream seeded(uint64_t seed)
{
    Stream s = {seed, 0, 0, 0};
    return s;
}

static const struct {
    uint64_t a, b, seed, fill_word;
    int fill, read;
    uint64_t x[8];
} vectors[] = {
#include "sample_vectors.h"
};

static int model_draws(void)
{
    int failures = 0;
    size_t i;
    int k;
    for (i = 0; i < sizeof vectors / sizeof vectors[0]; ++i) {
        const double a = from_bits(vectors[i].a), b = from_bits(vectors[i].b);
        Stream s = {vectors[i].seed, vectors[i].fill_word, 0, vectors[i].fill};
        Stream t = s;
        double x[8];
        vqr_sample_flat_array(next, &t, 8, a, b, x);
        for (k = 0; k < 8; ++k) {
            const double one = vqr_sample_flat(next, &s, a, b);
            if (bits(one) != vectors[i].x[k] || bits(x[k]) != vectors[i].x[k]) {
                fprintf(stderr, "sample(%a, %a), vector %u, draw %d: scalar %a, array %a, want %a\n", a, b,
                        (unsigned)i, k, one, x[k], from_bits(vectors[i].x[k]));
                ++failures;
            }
        }
        if (s.read != (uint64_t)vectors[i].read || t.read != s.read) {
            fprintf(stderr, "sample(%a, %a), vector %u: read %llu words (array %llu), want %d\n", a, b,
                    (unsigned)i, (unsigned long long)s.read, (unsigned long long)t.read, vectors[i].read);
            ++failures;
        }
    }
    return failures;
}

/* A point mass and NaN or infinite bounds read no word. a == b returns a,
   bit for bit, -0 included; a NaN or infinite bound gives NaN, "invalid"
   for a signalling NaN or an infinity, from the scalar and the array form
   alike, and no other flag. */
static int no_words(void)
{
    const double snan = from_bits(0x7ff4000000000001);
    const struct {
        double a, b;
        uint64_t want; /* 1: some NaN */
        int flags;
    } cases[] = {
        {3, 3, 0x4008000000000000, 0},
        {-0.0, 0.0, 0x8000000000000000, 0},
        {-0.0, -0.0, 0x8000000000000000, 0},
        {0.0, -0.0, 0, 0},
        {NAN, 1, 1, 0},
        {1, NAN, 1, 0},
        {snan, 1, 1, FE_INVALID},
        {1, snan, 1, FE_INVALID},
        {NAN, snan, 1, FE_INVALID},
        {NAN, INFINITY, 1, FE_INVALID},
        {INFINITY, 1, 1, FE_INVALID},
        {-INFINITY, INFINITY, 1, FE_INVALID},
        {1, -INFINITY, 1, FE_INVALID},
    };
    int failures = 0;
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Stream s = seeded(1);
        double x[3], one;
        int flags, array_flags;
        feclearexcept(FE_ALL_EXCEPT);
        one = vqr_sample_flat(next, &s, cases[i].a, cases[i].b);
        flags = fetestexcept(IEEE_FLAGS);
        feclearexcept(FE_ALL_EXCEPT);
        vqr_sample_flat_array(next, &s, 3, cases[i].a, cases[i].b, x);
        array_flags = fetestexcept(IEEE_FLAGS);
        if (cases[i].want == 1 ? !(is_nan(bits(one)) && is_nan(bits(x[2])))
                               : bits(one) != cases[i].want || bits(x[2]) != cases[i].want) {
            fprintf(stderr, "sample(%a, %a): %a, array %a\n", cases[i].a, cases[i].b, one, x[2]);
            ++failures;
        }
        if (flags != cases[i].flags || array_flags != cases[i].flags) {
            fprintf(stderr, "sample(%a, %a) raised %#x, array %#x, want %#x\n", cases[i].a, cases[i].b,
                    (unsigned)flags, (unsigned)array_flags, (unsigned)cases[i].flags);
            ++failures;
        }
        if (s.read != 0) {
            fprintf(stderr, "sample(%a, %a) read %llu words\n", cases[i].a, cases[i].b,
                    (unsigned long long)s.read);
            ++failures;
        }
    }
    return failures;
}

/* Streams that never end a draw (docs/sampling.md): a draw reads all of a
   long run of such words, and ends on the first real words after it; the
   same words where X is no double end it at once. The array form draws
   what the scalar form does from the same words, and reads as many. */
static int endless_streams(void)
{
    enum { run = 100000, n = 10 };
    static const struct {
        double a, b; /* a < b */
        uint64_t word;
        int endless;
    } cases[] = {
        {0.1, 0.7, 0x5555555555555555, 1}, /* X on the double 0.3 */
        {1e-300, 1, 0, 1},                 /* X = 0 below lo, every attempt */
        {0x1p-1074, 1, 0, 1},
        {-1, 1e-300, ~(uint64_t)0, 1},  /* just below 2^-62, above hi */
        {-3, 7, 0x5555555555555555, 0}, /* X = 1/3 */
    };
    int failures = 0;
    size_t i;
    int k;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Stream s = {1, cases[i].word, 0, run}, t = s;
        const double x = vqr_sample_flat(next, &s, cases[i].a, cases[i].b);
        double y[n];
        if ((cases[i].endless ? s.read <= run : s.read != 1) || !(cases[i].a <= x && x < cases[i].b)) {
            fprintf(stderr, "sample(%a, %a) from words %#llx: %a after %llu words\n", cases[i].a, cases[i].b,
                    (unsigned long long)cases[i].word, x, (unsigned long long)s.read);
            ++failures;
        }
        vqr_sample_flat_array(next, &t, n, cases[i].a, cases[i].b, y);
        for (k = 0; k < n; ++k) {
            const double want = k == 0 ? x : vqr_sample_flat(next, &s, cases[i].a, cases[i].b);
            if (bits(y[k]) != bits(want)) {
                fprintf(stderr, "sample(%a, %a) from words %#llx, draw %d: array %a, scalar %a\n", cases[i].a,
                        cases[i].b, (unsigned long long)cases[i].word, k, y[k], want);
                ++failures;
            }
        }
        if (t.read != s.read) {
            fprintf(stderr, "sample(%a, %a) from words %#llx: the array read %llu words, the scalar %llu\n",
                    cases[i].a, cases[i].b, (unsigned long long)cases[i].word, (unsigned long long)t.read,
                    (unsigned long long)s.read);
            ++failures;
        }
    }
    return failures;
}

typedef void Sampler(uint64_t (*)(void *), void *, size_t, double, double, double *);

static void scalar(uint64_t (*next)(void *), void *state, size_t n, double a, double b, double *x)
{
    size_t i;
    for (i = 0; i < n; ++i)
        x[i] = vqr_sample_flat(next, state, a, b);
}

static void affine(uint64_t (*next)(void *), void *state, size_t n, double a, double b, double *x)
{
    size_t i;
    for (i = 0; i < n; ++i)
        x[i] = a + (b - a) * ((double)(next(state) >> 11) * 0x1p-53);
}

/* A chi-square test: draws from [a, b) counted in cells, by the cell's
   lower edge (cell_edges, ascending, the last the upper bound) or by the
   parity of the significand; weight[i] is proportional to the exact
   probability of cell i. A draw outside [lo, hi), or -0, fails. */
enum { cells_max = 17 };
typedef struct {
    const char *name;
    double a, b;
    int cells, by_parity;
    double edge[cells_max + 1], weight[cells_max];
} Check;

#define U (0x1p-52)
#define T (0x1p-1074)
static const Check checks[] = {
    {"one binade",
     1,
     1 + 8 * U,
     8,
     0,
     {1, 1 + U, 1 + 2 * U, 1 + 3 * U, 1 + 4 * U, 1 + 5 * U, 1 + 6 * U, 1 + 7 * U, 1 + 8 * U},
     {1, 1, 1, 1, 1, 1, 1, 1}},
    {"reversed",
     1 + 8 * U,
     1,
     8,
     0,
     {1, 1 + U, 1 + 2 * U, 1 + 3 * U, 1 + 4 * U, 1 + 5 * U, 1 + 6 * U, 1 + 7 * U, 1 + 8 * U},
     {1, 1, 1, 1, 1, 1, 1, 1}},
    {"across 1",
     1 - 2 * U,
     1 + 4 * U,
     8,
     0,
     {1 - 2 * U, 1 - 1.5 * U, 1 - U, 1 - 0.5 * U, 1, 1 + U, 1 + 2 * U, 1 + 3 * U, 1 + 4 * U},
     {1, 1, 1, 1, 2, 2, 2, 2}},
    {"across -1",
     -1 - 4 * U,
     -1 + 2 * U,
     8,
     0,
     {-1 - 4 * U, -1 - 3 * U, -1 - 2 * U, -1 - U, -1, -1 + 0.5 * U, -1 + U, -1 + 1.5 * U, -1 + 2 * U},
     {2, 2, 2, 2, 1, 1, 1, 1}},
    {"across zero, subnormal",
     -3 * T,
     5 * T,
     8,
     0,
     {-3 * T, -2 * T, -T, 0, T, 2 * T, 3 * T, 4 * T, 5 * T},
     {1, 1, 1, 1, 1, 1, 1, 1}},
    {"[0, 1) by binade",
     0,
     1,
     17,
     0,
     {0, 0x1p-16, 0x1p-15, 0x1p-14, 0x1p-13, 0x1p-12, 0x1p-11, 0x1p-10, 0x1p-9, 0x1p-8, 0x1p-7, 0x1p-6,
      0x1p-5, 0x1p-4, 0x1p-3, 0x1p-2, 0x1p-1, 1},
     {0x1p-16, 0x1p-16, 0x1p-15, 0x1p-14, 0x1p-13, 0x1p-12, 0x1p-11, 0x1p-10, 0x1p-9, 0x1p-8, 0x1p-7, 0x1p-6,
      0x1p-5, 0x1p-4, 0x1p-3, 0x1p-2, 0x1p-1}},
    {"[0.5, 1) by parity", 0.5, 1, 2, 1, {0.5, 1}, {1, 1}},
    {"[0.25, 1) by parity", 0.25, 1, 2, 1, {0.25, 1}, {1, 1}},
    {"widest",
     -0x1.fffffffffffffp1023,
     0x1.fffffffffffffp1023,
     4,
     0,
     {-0x1.fffffffffffffp1023, -0x1p1023, 0, 0x1p1023, 0x1.fffffffffffffp1023},
     {0x1p52 - 1, 0x1p52, 0x1p52, 0x1p52 - 1}},
};
#undef U
#undef T

/* The chi-square quantile at 1 - 3e-7 (z = 5), by Wilson and Hilferty. */
static double critical(int freedom)
{
    const double v = 2.0 / (9 * freedom), c = 1 - v + 5 * sqrt(v);
    return freedom * c * c * c;
}

static int passes(const Check *c, Sampler *sample, int report)
{
    enum { draws = 1 << 20, chunk = 1000 };
    long count[cells_max] = {0}, outside = 0;
    double total = 0, chi2 = 0, drawn[chunk];
    const double lo = c->a < c->b ? c->a : c->b, hi = c->a < c->b ? c->b : c->a;
    Stream s = seeded(0x5eed);
    int i, k;
    for (i = 0; i < draws; ++i) {
        double x;
        if (i % chunk == 0)
            sample(next, &s, draws - i < chunk ? (size_t)(draws - i) : chunk, c->a, c->b, drawn);
        x = drawn[i % chunk];
        if (!(lo <= x && x < hi) || bits(x) == 0x8000000000000000) {
            ++outside;
            continue;
        }
        if (c->by_parity) {
            ++count[bits(x) & 1];
        } else {
            for (k = c->cells - 1; x < c->edge[k]; --k)
                ;
            ++count[k];
        }
    }
    for (k = 0; k < c->cells; ++k)
        total += c->weight[k];
    for (k = 0; k < c->cells; ++k) {
        const double expected = draws * (c->weight[k] / total);
        chi2 += ((double)count[k] - expected) * ((double)count[k] - expected) / expected;
    }
    if (report && (outside || chi2 > critical(c->cells - 1))) {
        fprintf(stderr,
                "%s: %ld draws outside [%a, %a) or -0; chi-square %.1f, %d cells, critical %.1f; counts",
                c->name, outside, lo, hi, chi2, c->cells, critical(c->cells - 1));
        for (k = 0; k < c->cells; ++k)
            fprintf(stderr, " %ld", count[k]);
        fprintf(stderr, "\n");
    }
    return outside == 0 && chi2 <= critical(c->cells - 1);
}

int main(void)
{
    int failures = model_draws() + no_words() + endless_streams();
    size_t i;
    printf("%u model vectors, 8 draws each\n", (unsigned)(sizeof vectors / sizeof vectors[0]));
    for (i = 0; i < sizeof checks / sizeof checks[0]; ++i) {
        const int one = passes(&checks[i], scalar, 1), many = passes(&checks[i], vqr_sample_flat_array, 1),
                  caught = !passes(&checks[i], affine, 0);
        printf("%-24s scalar %s, array %s, affine map %s\n", checks[i].name, one ? "passes" : "FAILS",
               many ? "passes" : "FAILS", caught ? "caught" : "passes");
        failures += !one + !many;
    }
    printf("%s\n", failures ? "FAILED" : "ok");
    return failures != 0;
}
