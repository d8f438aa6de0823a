# SPDX-License-Identifier: MIT
"""SciPy's log CDF, log survival function, log density, entropy, mean,
variance and quantiles of log-probabilities (ppf(exp(lp)), isf(exp(lq)))
of the flat distribution, and an interval's probability and its log as
differences of its CDF, against vqr's, which the oracle holds to
MPFR: the results that differ, the largest error in ulps, and the
infinities where the value is finite. The data are those of vqr-peers
(bench/peers.cpp, Boost.Math and R), drawn alike.

    PYTHONPATH=build/bench/python /usr/bin/python3 bench/peers.py"""

import numpy as np
import scipy
import scipy.stats

import vqr

A, B = -3.0, 7.0


def tally(got, exact):
    got, exact = np.asarray(got, dtype=np.float64), np.asarray(exact, dtype=np.float64)
    wrong = (got.view(np.uint64) != exact.view(np.uint64)) & ~((got == 0) & (exact == 0))
    infinite = np.count_nonzero(wrong & np.isfinite(exact) & ~np.isfinite(got))
    finite = wrong & np.isfinite(got) & np.isfinite(exact)
    spacing = np.where(np.abs(exact) >= 2.0**-1022, np.spacing(np.abs(exact)), 2.0**-1074)
    worst = float(np.max(np.abs(got - exact)[finite] / spacing[finite])) if finite.any() else 0.0
    count = np.count_nonzero(wrong)
    return f"{count} ({count / got.size:.1%}) | {worst:.3g} | {infinite} |"


def main():
    random = np.random.default_rng(1)
    below_b = np.nextafter(B, -np.inf) - np.arange(2**16) * np.spacing(B)
    above_a = np.nextafter(A, np.inf) + np.arange(2**16) * np.spacing(A)
    sets = {"x uniform in [a, b]": A + (B - A) * random.random(10**6),
            "x within 2^16 ulps below b": below_b, "x within 2^16 ulps above a": above_a}
    u = scipy.stats.uniform(loc=A, scale=B - A)
    print(f"SciPy {scipy.__version__}, numpy {np.__version__}; a = {A}, b = {B}\n")
    print("| function | peer | data | not correctly rounded | largest error, ulps | infinite |\n|---|---|---|---|---|---|")
    np.seterr(all="ignore")
    for name, ours, theirs in (("logcdf", vqr.cdf_flat_logP, u.logcdf), ("logsf", vqr.cdf_flat_logQ, u.logsf),
                               ("logpdf", vqr.logpdf_flat, u.logpdf)):
        for label, x in sets.items():
            print(f"| {name} | SciPy | {label} ({x.size}) | {tally(theirs(x), ours(x, A, B))}")

    logs = {"lp = log u, u uniform in (0, 1)": np.log(random.random(10**6)),
            "lp uniform in (-2^-30, 0)": -2.0**-30 * random.random(10**6)}
    print("\n| function | peer | data | not correctly rounded | largest error, ulps | infinite |\n|---|---|---|---|---|---|")
    for name, ours, theirs in (("logPinv", vqr.cdf_flat_logPinv, lambda lp: u.ppf(np.exp(lp))),
                               ("logQinv", vqr.cdf_flat_logQinv, lambda lq: u.isf(np.exp(lq)))):
        for label, lp in logs.items():
            print(f"| {name} | SciPy ppf/isf(exp) | {label} ({lp.size}) | {tally(theirs(lp), ours(lp, A, B))}")
    lq = logs["lp uniform in (-2^-30, 0)"]
    print(f"| logQinv on [0, 1] | SciPy isf(exp) | lq uniform in (-2^-30, 0) ({lq.size}) | "
          f"{tally(scipy.stats.uniform.isf(np.exp(lq)), vqr.cdf_flat_logQinv(lq, 0.0, 1.0))}")

    lo = 20 * random.random(10**6) - 10
    pairs = {"ordinary bounds": (lo, lo + 20 * random.random(10**6)),
             "bounds in [1.5e308, 1.7e308]": tuple(np.sort(1.5e308 + 2e307 * random.random((2, 10**5)), axis=0)),
             "0 and b in [1.4e154, 4.6e154]": (np.zeros(10**5), 1.4e154 + 3.2e154 * random.random(10**5)),
             "opposite signs, magnitudes in [1e307, 1.7e308]": (-1e307 - 1.6e308 * random.random(10**5),
                                                              1e307 + 1.6e308 * random.random(10**5))}
    print("\n| function | peer | data | not correctly rounded | largest error, ulps | infinite |\n|---|---|---|---|---|---|")
    for name, ours, theirs in (("entropy", vqr.stat_flat_entropy, lambda a, b: scipy.stats.uniform.entropy(a, b - a)),
                               ("mean", vqr.stat_flat_mean, lambda a, b: scipy.stats.uniform.mean(a, b - a)),
                               ("variance", vqr.stat_flat_variance, lambda a, b: scipy.stats.uniform.var(a, b - a))):
        for label, (a, b) in pairs.items():
            keep = a < b
            a, b = a[keep], b[keep]
            print(f"| {name} | SciPy | {label} ({a.size}) | {tally(theirs(a, b), ours(a, b))}")

    # Intervals: ordered pairs; x1 1 to 16 ulps above x0; the support but
    # 1 to 2^16 ulps at an end.
    spread = np.sort(A + (B - A) * random.random((2, 10**6)), axis=0)
    start = A + (B - A) * random.random(10**6)
    steps, end = random.integers(1, 17, 10**6), start.copy()
    for k in range(1, 17):
        end = np.where(steps >= k, np.nextafter(end, np.inf), end)
    all_but = np.concatenate([np.stack([above_a, np.full(2**16, B)]), np.stack([np.full(2**16, A), below_b])], axis=1)
    intervals = {"x0 < x1 uniform in [a, b]": spread, "x1 1 to 16 ulps above x0": np.stack([start, end]),
                 "all of [a, b] but 1 to 2^16 ulps at an end": all_but}
    print("\n| function | peer | data | not correctly rounded | largest error, ulps | infinite |\n|---|---|---|---|---|---|")
    for name, ours, theirs in (("interval", vqr.cdf_flat_interval, lambda x0, x1: u.cdf(x1) - u.cdf(x0)),
                               ("loginterval", vqr.cdf_flat_loginterval,
                                lambda x0, x1: np.log(u.cdf(x1) - u.cdf(x0)))):
        for label, (x0, x1) in intervals.items():
            print(f"| {name} | SciPy | {label} ({x0.size}) | {tally(theirs(x0, x1), ours(x0, x1, A, B))}")
    x0 = np.nextafter(A, np.inf)
    print(f"\nloginterval({x0.hex()}, {B}) on [{A}, {B}]: vqr {vqr.cdf_flat_loginterval(x0, B, A, B).hex()}, "
          f"SciPy {float(np.log(u.cdf(B) - u.cdf(x0))).hex()}")


if __name__ == "__main__":
    main()
