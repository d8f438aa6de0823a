/* SPDX-License-Identifier: MIT */
/*
 * vqr: the flat, or continuous uniform, distribution on the interval with
 * ends a and b: its quantile functions (inverse CDFs), CDFs and density,
 * the probability of an interval, in log space too, its moments and
 * entropy, and exact random variates.
 *
 * Every probability, bound and result is an IEEE 754 double. Each result
 * is defined to the bit as described below: the quantiles as a fixed
 * arithmetic, the CDFs, the density, the interval's probability, log
 * space, the moments and the entropy as the exact value rounded once, a draw as the double its words
 * select. All compute in the caller's current rounding mode, which the
 * quantiles never change (on processors without a fused multiply-add
 * instruction, the library's own fma reads it for results below 2^-1020).
 * The same bits on every platform, but for the sign of a NaN made where no
 * argument is NaN, which is the processor's default NaN
 * (below). No argument is validated and nothing is reported: what IEEE 754
 * arithmetic gives is the result. No function takes constant time: the
 * time depends on the arguments, and for some on the environment (below).
 * What holds instead: what floating point cannot round is rounded in
 * integers, on the exact differences of the arguments (below 2^2152), and
 * the logarithm (log space, the entropy) in fixed point of 128 bits,
 * doubled (up to 4096) only where the value lies within 2^-115 of a
 * rounding boundary, again only within 2^-242 (derived from the code, not
 * machine-checked). Measured on 2027-01-04 on an AMD EPYC (GCC 12.2,
 * release build): a quantile or a moment takes a few nanoseconds, the
 * CDFs, the density, the interval's probability, the log-space functions
 * and the entropy a few to a few tens on common arguments; over hostile
 * arguments (subnormal, huge, the widest bounds, in every rounding mode,
 * with flush-to-zero and traps unmasked) no call found takes more than 1.6
 * microseconds, the slowest being built to need 256 bits; 4096 bits would
 * take about 2.5 milliseconds (the operation counts, with the rate
 * measured), and no argument is known that needs more than 256. (The
 * 32-bit x86 ABI returns a double in an x87 register, which quiets a
 * signalling NaN: there a signalling-NaN bound returned by a scalar
 * function comes back quiet.)
 *
 * All functions are reentrant and thread-safe, take no lock and allocate
 * nothing. What the library stores is, where the loader does not bind
 * each function to the build for the processor (no GNU ifuncs), that
 * choice, made at a function's first call and stored atomically: every
 * thread stores the same, and nothing else depends on it; and, with the
 * GNU C library, each thread's last bounds of vqr_sample_flat (below).
 * They may be called from a signal handler; but a call may change the
 * floating-point environment for a moment (the CDFs, the log-space
 * functions, the density, the moments and the entropy the rounding mode,
 * below; any function but the sampler flush-to-zero where the caller set
 * it), and a handler that interrupts such a call finds the environment so
 * changed, and a call it makes computes in it. The interrupted call is not disturbed where the
 * system restores the environment when a handler returns, as Linux does.
 *
 * The prototypes name no parameters, so that no macro of the program's
 * (#define P 1, say) can break them; the comments name them as the manual
 * pages do.
 *
 * Reversed bounds: a > b is accepted, and then every function of a and b
 * describes the variable a + (b - a) U, U uniform on [0, 1], measured from
 * a: P(x) is the probability that it lies between a and x, which for a
 * flat variate on [b, a] is the probability of lying above x; Q(x) that of
 * lying between x and b; the quantiles invert those. So
 * vqr_cdf_flat_P(8, 10, 2) is 0.25, while a variate on [2, 10] lies below
 * 8 with probability 0.75, and vqr_cdf_flat_Pinv(0.25, 10, 2) is 8. (Peers
 * reject a > b; to port, pass the smaller bound first.) The density, the
 * moments and the entropy depend on the interval alone, and the sampler
 * draws from [min(a, b), max(a, b)) whichever comes first.
 *
 * A NaN that a function computes (not a bound it returns) is the first NaN
 * argument, in argument order, made quiet with its sign and payload kept,
 * or where no argument is NaN (an infinite bound, or P infinite) the
 * processor's default NaN: 0xfff8000000000000 on x86, 0x7ff8000000000000
 * elsewhere. The scalar and the array forms give the same bits.
 *
 * The bits do not depend on flush-to-zero or denormals-are-zero (MXCSR's
 * FTZ and DAZ on x86, as -ffast-math sets them; FPCR's FZ on 64-bit and
 * FPSCR's FZ on 32-bit Arm): where the caller has set them, a call clears
 * them for its own arithmetic and restores them, with the flags raised
 * meanwhile. (A scalar quantile looks only where a subnormal argument,
 * product or result could have been flushed, or P is infinite or NaN;
 * that first flushed attempt may leave "underflow" and "inexact" raised,
 * and nothing else differs.)
 * The time does depend on them, and on unmasked traps, for some
 * arguments: measured as above, up to about 6 times slower (a CDF whose
 * floating-point path decides, 13 ns becoming about 70 ns with traps
 * unmasked, as it then computes with every trap masked and raises the
 * flags after; a scalar quantile of a subnormal argument, 2.5 times,
 * under FTZ and DAZ).
 * Elsewhere no such control exists that compilers set (PowerPC's non-IEEE
 * mode, FPSCR[NI], is not looked at).
 */
#ifndef VQR_FLAT_H
#define VQR_FLAT_H

#define VQR_VERSION_MAJOR 1
#define VQR_VERSION_MINOR 4
#define VQR_VERSION_PATCH 0
#define VQR_VERSION (VQR_VERSION_MAJOR * 10000 + VQR_VERSION_MINOR * 100 + VQR_VERSION_PATCH)

#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L))
#define VQR_NOEXCEPT_ noexcept
#else
#define VQR_NOEXCEPT_
#endif

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * vqr_cdf_flat_Pinv(P, a, b), the lower-tail quantile: the x below which
 * the variate lies with probability P (for a > b, between a and x, as said
 * above); x runs from a at P = 0 to b at P = 1.
 *   P == 1: returns b, bit for bit, without looking at a or doing arithmetic.
 *   P == 0 (or -0): returns a, likewise.
 *   otherwise: fma(1 - P, a, P * b), with 1 - P and P * b each rounded first.
 * a > b is accepted (x then falls as P grows); P outside [0, 1] extrapolates
 * along the same line; a NaN P, or a NaN reaching the arithmetic, gives NaN.
 * The width b - a is never formed, so the widest finite bounds do not overflow.
 * The result is not correctly rounded. For 0 < P < 1 and finite bounds it
 * lies within 1.25 ulps of max(|a|, |b|) of the exact quantile to nearest
 * (1.5 for max(|a|, |b|) below 2^-1021), 4 upward and downward, 3 toward
 * zero, and 2 in these three modes for max(|a|, |b|) from 2^-969 on
 * (proven); it may lie one ulp outside [min(a, b), max(a, b)]. The bounds
 * are absolute, in ulps of max(|a|, |b|), not relative to the result: near
 * a zero crossing (a < 0 < b) a result may be far from the exact quantile
 * in relative terms: vqr_cdf_flat_Pinv(0.3, -3, 7) is 2^-52, not 0.
 * A zero result is signed as IEEE 754 signs the fma: an exact zero takes
 * the sign of the two terms where they agree (-0 from two -0 bounds), else
 * +0, and -0 downward: vqr_cdf_flat_Pinv(0.5, -1, 1) is +0, -0 downward.
 * It never overflows to nearest or toward zero (proven); upward (downward)
 * it can reach +inf (-inf) from bounds near DBL_MAX (-DBL_MAX).
 * For variates, vqr_sample_flat below is exact; the quantiles are for
 * quantiles and for coupling (one U driving several variables), with the
 * limits said here and under "Round trips".
 */
double vqr_cdf_flat_Pinv(double, double, double) VQR_NOEXCEPT_;

/*
 * vqr_cdf_flat_Qinv(Q, a, b), the upper-tail quantile: the x above which
 * the variate lies with probability Q (for a > b, between x and b); x runs
 * from a at Q = 1 to b at Q = 0.
 *   Q == 0 (or -0): returns b, bit for bit, without looking at a or doing
 *   arithmetic.
 *   Q == 1: returns a, likewise.
 *   otherwise: fma(Q, a, (1 - Q) * b), with 1 - Q and its product with b each
 *   rounded first.
 * Q is used as given, not turned into 1 - Q, so this is not in general the
 * same bits as vqr_cdf_flat_Pinv(1 - Q, a, b). Reversed bounds,
 * extrapolation, NaN, overflow and the sign of zero behave as for
 * vqr_cdf_flat_Pinv; the error bounds, absolute as there, are 1.5 ulps of
 * max(|a|, |b|) to nearest, 4 upward and downward, 3 toward zero (proven).
 */
double vqr_cdf_flat_Qinv(double, double, double) VQR_NOEXCEPT_;

/*
 * Array forms, vqr_cdf_flat_Pinv_array(P, n, a, b, x) and
 * vqr_cdf_flat_Qinv_array(Q, n, a, b, x): x[i] = vqr_cdf_flat_Pinv(P[i],
 * a, b), or vqr_cdf_flat_Qinv(Q[i], a, b), for i < n, bit for bit
 * (returned bounds and NaNs included), in the caller's rounding mode. x
 * may be the same array as P (or Q); no other overlap is allowed. With
 * n == 0 neither pointer is read. The quantiles raise the exception flags
 * of the arithmetic above (none for a returned bound); an array form
 * raises those of its n scalar calls together, and nothing for n == 0.
 */
void vqr_cdf_flat_Pinv_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;
void vqr_cdf_flat_Qinv_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;

/*
 * vqr_cdf_flat_P(x, a, b), the lower-tail CDF: the probability that the
 * variate lies below x (for a > b, between a and x), the exact
 * (x - a) / (b - a) rounded once to double (correctly rounded), in the
 * caller's rounding mode. It is +0 from a outward and 1 from b outward
 * (x = -inf and +inf included), for a < b and for a > b alike, so that its
 * ends and those of vqr_cdf_flat_Pinv match. The width b - a is never
 * rounded, and never overflows. For a == b (a point mass): 0 below a, 1
 * from a on. A NaN argument, or an infinite bound, gives NaN.
 */
double vqr_cdf_flat_P(double, double, double) VQR_NOEXCEPT_;

/*
 * vqr_cdf_flat_Q(x, a, b), the upper-tail CDF (survival function): the
 * correctly rounded (b - x) / (b - a), computed as itself, not as 1 - P, so
 * that it keeps its relative accuracy near b. It is 1 from a outward and +0
 * from b outward; for a == b, 1 below a and 0 from a on. NaN as for
 * vqr_cdf_flat_P.
 */
double vqr_cdf_flat_Q(double, double, double) VQR_NOEXCEPT_;

/*
 * Round trips. The quantiles do not invert the CDFs but at the ends:
 * P(Pinv(p)) is p for p = 1 and +0 for p = +-0, Pinv(P(x)) is a for x at or
 * beyond a and b for x at or beyond b; likewise Q(Qinv(q)) is q for q = 1
 * and +0 for q = +-0, and Qinv(Q(x)) the bound x is at or beyond. For
 * 0 < p < 1, x between a and b, finite bounds a != b and a quantile that
 * does not overflow, with M = max(|a|, |b|) and E the quantile's error bound
 * above in the mode and binade of M:
 *   |P(Pinv(p)) - p| <= (E + 1) ulp(M) / |b - a|,
 *   |Pinv(P(x)) - x| <= (E + 1) ulps of M,
 * to nearest, and E + 2 in the other modes; likewise Q and Qinv (proven,
 * by hand, from E and the CDFs' correct rounding). Measured to nearest
 * over 10^7 cases (2027-01-04, AMD EPYC, docs/accuracy.md): P(Pinv(p)) != p
 * for 43 % of p uniform on (0, 1) on [0.1, 0.7], 12 % on [-3, 7], and
 * Pinv(P(x)) != x for 13 % and 48 % of uniform x.
 * Monotonicity: P and Q are monotone in x (correctly rounded values of
 * monotone functions), as are logP and logQ. The quantiles are not monotone
 * to the last bit: as P grows, Pinv may step back (and Qinv forward), by at
 * most 2E ulps of M (proven from E) and in every case measured by 1 ulp of
 * M, for about 0.07 % of adjacent probabilities to nearest and 0.1 % to 0.7 %
 * in the other modes (2026-12-31, docs/accuracy.md). A coupling that needs
 * the order kept to the bit should compare the probabilities.
 */

/*
 * vqr_pdf_flat(x, a, b), the density: the correctly rounded 1 / |b - a|
 * for x between a and b, both included, and +0 elsewhere; for a == b, +inf
 * at a ("divide-by-zero") and 0 elsewhere. It overflows only where
 * 1 / |b - a| does. NaN as for vqr_cdf_flat_P.
 *
 * These three raise exactly the exception flags of a correctly rounded
 * operation that detects tininess before rounding: "inexact" where the
 * result is inexact, "underflow" where it is also tiny (its exact value
 * below 2^-1022, even where it rounds to 2^-1022; x86's own arithmetic
 * judges tininess after rounding, and there raises none), "overflow" (with
 * "inexact") only where 1 / |b - a| overflows, "divide-by-zero" only for the density
 * of a point mass at a, and "invalid" only for a signalling NaN argument or
 * an infinite bound (a quiet NaN passes silently). With traps unmasked they
 * trap only on those: they compute with every trap masked, restore the
 * caller's environment and then raise the flags due. For the quotients
 * that lie too close to a rounding boundary for floating point to decide
 * (ties and exact quotients among them), they read the rounding mode and,
 * outside round-to-nearest, switch to it for a moment: on return the mode
 * is the caller's. A signal handler that reads the environment during a
 * call may see it changed.
 */
double vqr_pdf_flat(double, double, double) VQR_NOEXCEPT_;

/*
 * Array forms, NAME_array(x, n, a, b, out): out[i] = the scalar function
 * of x[i], a and b, for i < n, bit for bit, NaNs included. out may be the
 * same array as x; no other overlap is allowed. With n == 0 neither
 * pointer is read. They raise the union of the flags of their n scalar
 * calls (nothing for n == 0), at the end of the call.
 */
void vqr_cdf_flat_P_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;
void vqr_cdf_flat_Q_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;
void vqr_pdf_flat_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;

/*
 * Log space, of (x, a, b), each the exact value rounded once in the
 * caller's rounding mode, with the flags of that rounding (as the CDFs
 * raise them), the differences exact:
 *   logP:   log P(x), P = (x - a) / (b - a) clamped as vqr_cdf_flat_P
 *           clamps it: -inf at and beyond a, +0 at and beyond b. Next to b
 *           it keeps its relative accuracy (log P is close to -Q there).
 *   logQ:   log Q(x) likewise: -inf at and beyond b, +0 at and beyond a.
 *   logpdf: -log |b - a| between a and b, both included; -inf outside; +inf
 *           at a point mass's atom; +0 for a width of 1.
 * "divide-by-zero" is raised only for the exact infinities that come from
 * finite arguments as log 0 does: logP and logQ where P or Q is 0, logpdf
 * outside [a, b] and at a point mass's atom (and the entropy of a point
 * mass below). A NaN argument or an infinite bound gives NaN as for the
 * CDFs. The array forms are as above.
 */
double vqr_cdf_flat_logP(double, double, double) VQR_NOEXCEPT_;
double vqr_cdf_flat_logQ(double, double, double) VQR_NOEXCEPT_;
double vqr_logpdf_flat(double, double, double) VQR_NOEXCEPT_;
void vqr_cdf_flat_logP_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;
void vqr_cdf_flat_logQ_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;
void vqr_logpdf_flat_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;

/*
 * Quantiles of log-probabilities, of (lp, a, b) and (lq, a, b), each the
 * exact value rounded once in the caller's rounding mode, with the flags
 * of that rounding (as the CDFs raise them), never from a rounded e^lp:
 *   logPinv: a + (b - a) e^lp, the quantile of the lower-tail probability
 *            e^lp. lp == 0 (or -0) returns b and lp == -inf returns a, bit
 *            for bit, as Pinv's ends do; lp > 0 extrapolates along the
 *            same line, as Pinv does for P > 1, overflowing (to +-inf or
 *            +-DBL_MAX by the mode) where the value is beyond DBL_MAX, and
 *            lp == +inf gives +-inf, the sign of b - a.
 *   logQinv: b + (a - b) e^lq, the quantile of the upper-tail probability
 *            e^lq: lq == 0 returns a, lq == -inf returns b; next to lq = 0
 *            (probabilities next to 1) it keeps every digit Qinv(exp(lq))
 *            would lose.
 * Where e^lp is irrational (lp finite and nonzero) and a != b, the result
 * is inexact and raises "inexact", with "underflow" where it is below
 * 2^-1022; for a == b it is the bound returned at -inf, exact. a > b is
 * accepted, as for Pinv. A NaN argument gives NaN (but at the ends above,
 * which return a bound untouched), "invalid" only for a signalling one.
 * An infinite bound gives what Pinv's arithmetic gives for a probability
 * in (0, 1), above 1, or +inf: an infinity, or NaN with "invalid" where
 * infinities of opposite signs meet (so does a == b with lp == +inf).
 * The array forms are as above.
 */
double vqr_cdf_flat_logPinv(double, double, double) VQR_NOEXCEPT_;
double vqr_cdf_flat_logQinv(double, double, double) VQR_NOEXCEPT_;
void vqr_cdf_flat_logPinv_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;
void vqr_cdf_flat_logQinv_array(const double *, size_t, double, double, double *) VQR_NOEXCEPT_;

/*
 * The probability of an interval, of (x0, x1, a, b), on the support [lo, hi]
 * (lo and hi the smaller and the larger of a and b, so that a and b may
 * come in either order), each the exact value rounded once in the caller's
 * rounding mode, with the flags of that rounding (as the CDFs raise them):
 *   interval:    P(x0 < X <= x1) = (c(x1) - c(x0)) / (hi - lo), c clamping
 *                to [lo, hi], the differences exact (never the difference
 *                of two rounded CDFs); +0 where x0 >= x1 or both ends lie
 *                on one side of the support, 1 where they enclose it. A
 *                point mass (a == b) gives 1 where x0 < a <= x1, else +0.
 *   loginterval: its logarithm: -inf where it is 0 (raising
 *                "divide-by-zero", as log 0), +0 where it is 1. Next to 1
 *                it keeps its relative accuracy: the probability outside
 *                the interval, (c(x0) - lo) + (hi - c(x1)), is exact.
 * Infinite x0 or x1 are ordinary arguments; a NaN argument or an infinite
 * bound gives NaN as for the CDFs (the first NaN in argument order).
 * Array forms, NAME_array(x0, x1, n, a, b, out): out[i] = the scalar
 * function of x0[i], x1[i], a and b, for i < n, bit for bit; out may be
 * the same array as x0 or x1, no other overlap is allowed; the flags as
 * for the array forms above.
 */
double vqr_cdf_flat_interval(double, double, double, double) VQR_NOEXCEPT_;
double vqr_cdf_flat_loginterval(double, double, double, double) VQR_NOEXCEPT_;
void vqr_cdf_flat_interval_array(const double *, const double *, size_t, double, double,
                                 double *) VQR_NOEXCEPT_;
void vqr_cdf_flat_loginterval_array(const double *, const double *, size_t, double, double,
                                    double *) VQR_NOEXCEPT_;

/*
 * Moments and the entropy, of (a, b), each the exact value rounded once
 * in the caller's rounding mode, with the flags of that rounding (as the
 * CDFs raise them: "inexact" iff inexact, "underflow" iff also below
 * 2^-1022, "overflow" only for a variance above DBL_MAX); a and b in
 * either order. The width b - a is exact, never rounded: none overflows
 * for finite bounds but the variance where (b - a)^2 / 12 exceeds DBL_MAX.
 * A NaN argument or an infinite bound gives NaN, as for the CDFs
 * ("invalid" for a signalling NaN or an infinite bound). a == b gives
 * variance and standard deviation +0.
 *   mean:     (a + b) / 2, which is also the median; never overflows. An
 *             exact zero is signed as the IEEE sum a + b: +0 for
 *             mean(-1, 1), -0 downward; -0 for mean(-0, -0).
 *   variance: (b - a)^2 / 12.
 *   sd:       |b - a| / sqrt(12), never exact unless a == b.
 *   entropy:  log |b - a|, the differential entropy; -inf for a == b,
 *             raising "divide-by-zero".
 */
double vqr_stat_flat_entropy(double, double) VQR_NOEXCEPT_;
double vqr_stat_flat_mean(double, double) VQR_NOEXCEPT_;
double vqr_stat_flat_variance(double, double) VQR_NOEXCEPT_;
double vqr_stat_flat_sd(double, double) VQR_NOEXCEPT_;

/*
 * vqr_sample_flat(next, state, a, b), random variates, exact: a draw is
 * the double at or below a real X uniform on [lo, hi), lo and hi the
 * smaller and the larger of a and b.
 * Every double d in [lo, hi) comes out with probability exactly
 * (next double after d - d) / (hi - lo), subnormals included; hi never
 * does; a draw of zero is +0, never -0. The widest bounds do not overflow.
 *   a == b (as numbers, so -0 == +0): returns a, bit for bit, reading no
 *   word: -0 for a = -0, whatever the zero b.
 *   a or b NaN or infinite: NaN, reading no word (the NaN rule above;
 *   "invalid" for a signalling NaN or an infinity, no other flag).
 * The caller owns the generator: next(state) returns its next uniformly
 * random 64-bit word (it must not unwind). The sampler allocates nothing
 * and takes no lock (with the GNU C library, the scalar form keeps its
 * thread's last bounds and their lattice in thread-local storage, which
 * the loader sets aside, and which a draw in a signal handler may
 * replace); a draw computes in integers
 * (converting only integers a double holds exactly), so the draws are the
 * same on every platform and in every floating-point environment. A draw
 * reads one word, and a second only where the first leaves its double
 * undecided, how often depending on the interval: measured (2027-01-01,
 * AMD EPYC, docs/sampling.md; sample means, not bounds) 1.00024 words a
 * draw on [0, 1), 1.00473 on [-3, 7) (one draw in 211), 1.00586 on
 * (-DBL_MAX, DBL_MAX); a third is 2^-64 times rarer again. Which words it
 * reads, and why the probabilities are exact, is in docs/sampling.md, so
 * that the draws can be reproduced from the words. A draw ends with
 * probability 1, not for every stream: it calls next forever (in constant
 * memory) where the words put X exactly on a double by digits that never
 * end (0x5555555555555555 forever on [0.1, 0.7), X = 0.3), or, where lo or
 * hi is not on the draw's lattice (docs/sampling.md), put every attempt
 * outside [lo, hi) (all-zero words on [1e-300, 1), all-ones words on
 * [-1, 1e-300)). Independent uniform words do so with probability 0.
 * vqr_sample_flat_array(next, state, n, a, b, x) stores in x[i] what the
 * i-th of n successive scalar calls with the same generator would return,
 * and leaves the generator where they would leave it: it may call next for
 * several draws before storing them, never more often than those calls. (vqr/flat.hpp wraps
 * the sampler as a C++ random number distribution.)
 */
double vqr_sample_flat(uint64_t (*)(void *), void *, double, double) VQR_NOEXCEPT_;
void vqr_sample_flat_array(uint64_t (*)(void *), void *, size_t, double, double, double *) VQR_NOEXCEPT_;

/*
 * vqr_version(): the version of the library the program runs with, as
 * VQR_VERSION writes it (major * 10000 + minor * 100 + patch), where
 * VQR_VERSION is the header's, fixed when the program was compiled. A
 * program detects a library other than its header so. A later library of
 * the same major version keeps every function and behaviour of this header
 * (the ABI policy is in the README); an earlier one than 1.3 has no
 * vqr_version, and a program that calls it does not load.
 */
long vqr_version(void) VQR_NOEXCEPT_;

#ifdef __cplusplus
}
#endif

#undef VQR_NOEXCEPT_

#endif /* VQR_FLAT_H */
