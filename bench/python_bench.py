# SPDX-License-Identifier: MIT
"""vqr's ufuncs against scipy.stats.uniform and numpy's own expressions, per
element at n = 10^3 and 10^6, the sampler against numpy's uniform draws,
and SciPy's accuracy beside vqr's.

    PYTHONPATH=build/bench/python /usr/bin/python3 bench/python_bench.py

Times are the best of several runs (timeit), in ns per element; ratios are
SciPy / vqr and numpy / vqr (above 1: vqr is faster). The accuracy part
counts SciPy's results that differ from the correctly rounded ones (vqr's
CDFs and density, which the oracle checks against MPFR) and their largest
distance in ulps."""

import math
import sys
import timeit

import numpy as np
import scipy
import scipy.stats

import vqr

A, B = -3.0, 7.0
W = B - A
uniform = scipy.stats.uniform(loc=A, scale=W)

CASES = [
    # name, vqr, SciPy, numpy's own expression, input
    ("Pinv", lambda u: vqr.cdf_flat_Pinv(u, A, B), uniform.ppf, lambda u: A + u * W, "u"),
    ("Qinv", lambda u: vqr.cdf_flat_Qinv(u, A, B), uniform.isf, lambda u: B - u * W, "u"),
    ("P", lambda x: vqr.cdf_flat_P(x, A, B), uniform.cdf, lambda x: np.clip((x - A) / W, 0, 1), "x"),
    ("Q", lambda x: vqr.cdf_flat_Q(x, A, B), uniform.sf, lambda x: np.clip((B - x) / W, 0, 1), "x"),
    ("pdf", lambda x: vqr.pdf_flat(x, A, B), uniform.pdf, lambda x: np.where((x >= A) & (x <= B), 1 / W, 0.0), "x"),
]


def per_element(f, v):
    runs = max(3, int(2e6 / v.size))
    number = max(1, int(1e6 / v.size) // 10)
    return min(timeit.repeat(lambda: f(v), number=number, repeat=runs if v.size < 1e5 else 5)) / number / v.size * 1e9


def ulps(got, exact):
    """Distance in ulps of the exact value (an ulp of a subnormal below the least normal)."""
    spacing = np.spacing(np.abs(exact))
    return np.abs(got - exact) / np.where(spacing > 0, spacing, 5e-324)


def main():
    random = np.random.default_rng(1)
    print(f"numpy {np.__version__}, SciPy {scipy.__version__}, Python {sys.version.split()[0]}; a = {A}, b = {B}\n")
    print("| function | n | vqr ns | SciPy ns | numpy ns | SciPy / vqr | numpy / vqr |")
    print("|---|---|---|---|---|---|---|")
    for n in (10**3, 10**6):
        u = random.uniform(0, 1, n)
        x = random.uniform(A - 0.5, B + 0.5, n)
        for name, ours, theirs, expression, kind in CASES:
            v = u if kind == "u" else x
            t_ours, t_theirs, t_numpy = (per_element(f, v) for f in (ours, theirs, expression))
            print(f"| {name} | {n:.0e} | {t_ours:.2f} | {t_theirs:.2f} | {t_numpy:.2f} |"
                  f" {t_theirs / t_ours:.1f} | {t_numpy / t_ours:.2f} |")

    print("\nDraws from [a, b) with the same bit generator (PCG64), vqr.sample_flat against numpy's"
          " Generator.uniform:\n")
    print("| n | vqr ns | numpy ns | numpy / vqr |")
    print("|---|---|---|---|")
    rng = np.random.default_rng(1)
    for n in (10**3, 10**6):
        t_ours = per_element(lambda _: vqr.sample_flat(rng, A, B, size=n), np.empty(n))
        t_numpy = per_element(lambda _: rng.uniform(A, B, size=n), np.empty(n))
        print(f"| {n:.0e} | {t_ours:.2f} | {t_numpy:.2f} | {t_numpy / t_ours:.2f} |")

    print("\nSciPy's CDFs and density against the correctly rounded values (vqr's), to nearest:\n")
    print("| function | inputs | not correctly rounded | largest error, ulps |")
    print("|---|---|---|---|")
    below_b = np.nextafter(B, -math.inf) - np.arange(2**16) * np.spacing(B)
    samples = {
        "x uniform in [a, b]": random.uniform(A, B, 10**6),
        "x within 2^16 ulps below b": below_b,
    }
    for name, ours, theirs, _, kind in CASES[2:]:
        for label, v in samples.items():
            exact, got = ours(v), theirs(v)
            wrong = np.count_nonzero(got.view(np.uint64) != exact.view(np.uint64))
            worst = np.max(np.where(exact > 0, ulps(got, exact), np.where(got == 0, 0, np.inf)))
            zeros = np.count_nonzero((got == 0) & (exact > 0))
            note = f" ({zeros} zeros where the value is not)" if zeros else ""
            print(f"| {name} | {label} ({v.size}) | {wrong / v.size:.1%}{note} | {worst:.3g} |")


if __name__ == "__main__":
    main()
