/* SPDX-License-Identifier: MIT */
/* The library's public functions, once. Everything else that enumerates
   them (the entry points, the tool's commands, the tests' tables, the
   replay and fuzz drivers, the Python ufuncs, the benchmarks) is made from
   this list, and a test holds it against exports.map and the header.

   VQR_FUNCTIONS(X) expands X once per function of the form

       double vqr_NAME(double ARG, double a, double b)
       void vqr_NAME_array(const double *ARG, size_t n, double a, double b, double *out)

   as X(NAME, COMMAND, ARG, KERNEL, VERSION, SUMMARY):
     NAME     the C name without its vqr_ prefix
     COMMAND  the tool's command, and the short name in test output
     ARG      the first argument's name: P or Q for a probability, lp or
              lq for its logarithm, x else
     KERNEL   the type in namespace vqr whose eval<fma>() is its arithmetic
     VERSION  the symbol version that first exported it (exports.map), a string
     SUMMARY  one line, a string: its line in vqr-flat --help

   Plain C preprocessor: it is read by C and C++, and as text by CMake
   (cmake/FunctionTable.cmake) and Python (tests/functions.py), so each
   entry keeps this form, a KERNEL without commas. Adding a function:
   docs/adding-a-function.md. */
#ifndef VQR_DISTRIBUTIONS_FUNCTIONS_H
#define VQR_DISTRIBUTIONS_FUNCTIONS_H

#define VQR_FUNCTIONS(X)                                                                                     \
    X(cdf_flat_Pinv, Pinv, P, Quantile<true>, "VQR_1.0",                                                     \
      "quantile of the lower-tail probability P: a at P = 0, b at P = 1")                                    \
    X(cdf_flat_Qinv, Qinv, Q, Quantile<false>, "VQR_1.0",                                                    \
      "quantile of the upper-tail probability Q: b at Q = 0, a at Q = 1")                                    \
    X(cdf_flat_P, P, x, Cdf<true>, "VQR_1.1", "lower-tail probability (x - a) / (b - a), clamped to [0, 1]") \
    X(cdf_flat_Q, Q, x, Cdf<false>, "VQR_1.1",                                                               \
      "upper-tail probability (b - x) / (b - a), clamped to [0, 1]")                                         \
    X(pdf_flat, pdf, x, Pdf, "VQR_1.1", "density 1 / |b - a| between a and b, 0 outside")                    \
    X(cdf_flat_logP, logP, x, LogCdf<true>, "VQR_1.2",                                                       \
      "log of the lower-tail probability, -inf at and beyond a")                                             \
    X(cdf_flat_logQ, logQ, x, LogCdf<false>, "VQR_1.2",                                                      \
      "log of the upper-tail probability, -inf at and beyond b")                                             \
    X(logpdf_flat, logpdf, x, LogPdf, "VQR_1.2", "log of the density, -log |b - a| between a and b")         \
    X(cdf_flat_logPinv, logPinv, lp, LogQuantile<true>, "VQR_1.4",                                           \
      "quantile of the lower-tail probability e^lp: a + (b - a) e^lp, a at lp = -inf")                       \
    X(cdf_flat_logQinv, logQinv, lq, LogQuantile<false>, "VQR_1.4",                                          \
      "quantile of the upper-tail probability e^lq: b + (a - b) e^lq, b at lq = -inf")

/* The samplers, of the form

       double vqr_NAME(uint64_t (*next)(void *state), void *state, double a, double b)
       void vqr_NAME_array(uint64_t (*next)(void *state), void *state, size_t n,
                           double a, double b, double *x)

   as X(NAME, COMMAND, VERSION, SUMMARY), the columns as above. */
#define VQR_SAMPLERS(X) X(sample_flat, sample, "VQR_1.2", "N draws from [a, b), exact, one a line")

/* The functions of the bounds alone,

       double vqr_NAME(double a, double b)

   as X(NAME, COMMAND, KERNEL, VERSION, SUMMARY), the columns as above. */
#define VQR_STATISTICS(X)                                                                                    \
    X(stat_flat_entropy, entropy, Entropy, "VQR_1.2", "differential entropy log |b - a|")                    \
    X(stat_flat_mean, mean, Mean, "VQR_1.2", "mean (a + b) / 2, which is also the median")                   \
    X(stat_flat_variance, variance, Variance, "VQR_1.2", "variance (b - a)^2 / 12")                          \
    X(stat_flat_sd, sd, Sd, "VQR_1.2", "standard deviation |b - a| / sqrt(12)")

/* The functions of an interval (x0, x1],

       double vqr_NAME(double x0, double x1, double a, double b)
       void vqr_NAME_array(const double *x0, const double *x1, size_t n,
                           double a, double b, double *out)

   as X(NAME, COMMAND, KERNEL, VERSION, SUMMARY), the columns as above. */
#define VQR_INTERVALS(X)                                                                                     \
    X(cdf_flat_interval, interval, Interval, "VQR_1.4",                                                      \
      "probability of x0 < X <= x1: (c(x1) - c(x0)) / |b - a|, c clamping to the support")                   \
    X(cdf_flat_loginterval, loginterval, LogInterval, "VQR_1.4",                                             \
      "log of the probability of x0 < X <= x1, -inf where it is 0")

/* The functions of no arguments, which describe the library itself,

       TYPE vqr_NAME(void)

   as X(NAME, TYPE, VERSION, SUMMARY), VERSION and SUMMARY as above.
   Nothing but the interface lists enumerate them. */
#define VQR_QUERIES(X)                                                                                       \
    X(version, long, "VQR_1.3",                                                                              \
      "the library's version, as VQR_VERSION gives the header's: 10000 major + 100 minor + patch")

/* Whether a function takes a probability (a quantile of the defined
   arithmetic), from its ARG; whether it takes the logarithm of one (a
   quantile correctly rounded, as the functions of x are); and whether a
   function works in log space, from its COMMAND (the oracle replays those
   apart, their exact paths being the slowest). */
#define VQR_TAKES_PROBABILITY(ARG) (#ARG[0] == 'P' || #ARG[0] == 'Q')
#define VQR_TAKES_LOG_PROBABILITY(ARG) (#ARG[0] == 'l')
#define VQR_IN_LOG_SPACE(COMMAND)                                                                            \
    ((#COMMAND "\0\0")[0] == 'l' && (#COMMAND "\0\0")[1] == 'o' && (#COMMAND "\0\0")[2] == 'g')

#endif
