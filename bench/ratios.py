#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Ratios of the benchmark results against their targets.

    vqr-bench --benchmark_repetitions=5 --benchmark_out=bench.json
    python3 bench/ratios.py bench.json

Uses the median of repetitions where there are any. Prints the date and
the machine once (read on the machine it runs on, so run it where the
benchmark ran), then ns per element and, for each target, the measured
ratio and whether it is met, as Markdown tables.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from functions import FUNCTIONS  # noqa: E402 (the library's table)

IN_CACHE, IN_MEMORY = 4096, 1 << 22

# The targets set for a function's ratios: scalar / empty call, array /
# its floor (in cache), array / memcpy (in memory); none where not named.
TARGETS = {"Pinv": (1.2, 1.3, 1.1), "Qinv": (1.2, 1.3, 1.1), "P": (1.5, 1.5, 1.2), "Q": (1.5, 1.5, 1.2)}
QUANTILE_PEERS = [
    ("Boost.Math / Pinv array", "boost_quantile", "Pinv_array", IN_CACHE, 6, False),
    ("Boost.Math complement / Qinv array", "boost_quantile_complement", "Qinv_array", IN_CACHE, 6, False),
    ("R qunif / Pinv array", "R_qunif", "Pinv_array", IN_CACHE, 20, False),
    ("R qunif upper / Qinv array", "R_qunif_upper", "Qinv_array", IN_CACHE, 20, False),
]
CDF_PEERS = [
    ("Boost.Math cdf / P array", "boost_cdf", "P_array", IN_CACHE, 4, False),
    ("Boost.Math cdf complement / Q array", "boost_cdf_complement", "Q_array", IN_CACHE, 4, False),
    ("Boost.Math pdf / pdf array", "boost_pdf", "pdf_array", IN_CACHE, 4, False),
    ("R punif / P array", "R_punif", "P_array", IN_CACHE, None, False),
    ("R dunif / pdf array", "R_dunif", "pdf_array", IN_CACHE, None, False),
]

# The scalar CDFs and density of a build, called directly on the spread x,
# against the empty call: at most 2.6 with AVX-512, 4.5 with FMA only.
SCALAR_BUILDS = [(f"{command} scalar, {build} build / empty call", f"scalar_build/{name}_{build}_spread", target)
                 for command, name in (("P", "cdf_flat_P"), ("Q", "cdf_flat_Q"), ("pdf", "pdf_flat"))
                 for build, target in (("avx512", 2.6), ("fma", 4.5))]

# The sampler against the affine map with the same generator, 2^20 draws.
SAMPLER = [
    ("sample array / affine map", "sample_array", "affine_map", 1 << 20, 1.45),
    ("sample scalar / affine map", "sample_scalar", "affine_map", 1 << 20, 3),
]

# The functions of an interval against the CDF they generalize, scalar and
# array, on pairs of x spread as P's x are.
INTERVAL_TARGETS = [
    ("interval scalar / P scalar", "interval_scalar", "P_scalar", 1.2),
    ("interval array / P array", "interval_array", "P_array", 1.2),
    ("loginterval scalar / logP scalar", "loginterval_scalar", "logP_scalar", 1.2),
    ("loginterval array / logP array", "loginterval_array", "logP_array", 1.2),
]

# The log space against the C library's log of the naive quotient (the
# array forms as dispatched, and the AVX2 build's), and the entropy against
# the log of the width through a call; the quantiles of log-probabilities
# against a + (b - a) exp(lp) with the C library's exp.
LOG_PEERS = [
    ("log P scalar / C library's log", "logP_scalar", "log_P_naive", 2.5),
    ("log P array / C library's log loop", "logP_array", "log_P_naive", 0.45),
    ("log Q array / C library's log loop", "logQ_array", "log_P_naive", 0.45),
    ("log P array, AVX2 build / C library's log loop", "logP_array_build/avx2", "log_P_naive", 0.75),
    ("log Q array, AVX2 build / C library's log loop", "logQ_array_build/avx2", "log_P_naive", 0.75),
    ("log P scalar latency / C library's log latency", "logP_scalar_latency", "log_P_naive_latency", 1.1),
    ("log Q scalar / C library's log", "logQ_scalar", "log_P_naive", 2.5),
    ("entropy / naive log(fabs(b - a))", "moment_calls/entropy", "moment_calls/naive_entropy", 2.5),
    ("logPinv scalar / naive a + (b - a) exp(lp)", "logPinv_scalar", "naive_logPinv", 2.5),
    ("logQinv scalar / naive b + (a - b) exp(lq)", "logQinv_scalar", "naive_logQinv", 2.5),
    ("logPinv array / naive a + (b - a) exp(lp)", "logPinv_array", "naive_logPinv", 1.0),
    ("logQinv array / naive b + (a - b) exp(lq)", "logQinv_array", "naive_logQinv", 1.0),
]

# The log of the density against the density, in the build chosen and in
# each build called directly; the variance and the standard deviation
# against their naive formulas, each through a call.
DENSITY_AND_MOMENTS = [
    ("logpdf array / pdf array", "logpdf_array", "pdf_array", 1.4),
    *((f"logpdf array / pdf array, {build} build", f"logpdf_array_build/{build}", f"pdf_array_build/{build}", 1.4)
      for build in ("avx512", "avx2", "fma")),
    ("variance / naive variance, through a call", "moment_calls/variance", "moment_calls/naive_variance", 1.5),
    ("sd / naive sd, through a call", "moment_calls/sd", "moment_calls/naive_sd", 1.5),
]


def load(path):
    with open(path) as f:
        report = json.load(f)
    ns = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            continue  # skipped: a build that does not run here
        name, _, n = b["run_name"].rpartition("/")
        if not n.isdigit():
            continue  # not a time per element: sample_words counts words
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        ns[name, int(n)] = b["real_time"] * scale / int(n)
    return report["context"], ns


def machine():
    """The processor as /proc/cpuinfo names it, and its widest x86 vector unit."""
    try:
        with open("/proc/cpuinfo") as f:
            info = f.read()
    except OSError:
        return "a processor this system does not name"
    model = re.search(r"^model name\s*:\s*(.*)$", info, re.M)
    flags = re.search(r"^flags\s*:\s*(.*)$", info, re.M)
    flags = set(flags.group(1).split()) if flags else set()
    unit = next((name for flag, name in (("avx512f", "AVX-512"), ("avx2", "AVX2"), ("fma", "FMA")) if flag in flags), None)
    return (model.group(1) if model else "an unnamed processor") + (f" with {unit}" if unit else "")


def main():
    context, ns = load(sys.argv[1])
    print(f"Measured {context.get('date')} on {machine()}, {context.get('num_cpus')} CPUs at "
          f"{context.get('mhz_per_cpu')} MHz; medians of repetitions.\n")
    sizes = sorted({n for _, n in ns})
    print("| ns per element | " + " | ".join(f"n = 2^{n.bit_length() - 1}" if n & (n - 1) == 0 else f"n = {n}"
                                          for n in sizes) + " |")
    print("|---|" + "---|" * len(sizes))
    for name in sorted({k[0] for k in ns}):
        print(f"| {name} | " + " | ".join(f"{ns[name, n]:.3f}" if (name, n) in ns else "" for n in sizes) + " |")

    # (what, numerator, denominator, n, target, at most): each function
    # against its floors, the quantiles' and the others' peers, the
    # quantiles' latency.
    targets = []
    for quantile, floor, peers in ((True, ("inline fma loop", "fma_loop"), QUANTILE_PEERS),
                                   (False, ("naive vectorized loop", "naive_cdf_loop"), CDF_PEERS)):
        for f in (f for f in FUNCTIONS if f.quantile == quantile and not f.log_quantile):
            scalar, array, memory = TARGETS.get(f.command, (None, None, None))
            for n in (IN_CACHE, IN_MEMORY):
                targets.append((f"{f.command} scalar / empty call", f"{f.command}_scalar", "empty_call", n, scalar, True))
            targets.append((f"{f.command} array / {floor[0]}", f"{f.command}_array", floor[1], IN_CACHE, array, True))
            targets.append((f"{f.command} array / memcpy", f"{f.command}_array", "memcpy_floor", IN_MEMORY, memory, True))
        targets += peers
    for f in (f for f in FUNCTIONS if f.quantile):
        for n in (IN_CACHE, IN_MEMORY):
            targets.append((f"{f.command} scalar latency / empty call latency", f"{f.command}_scalar_latency",
                            "empty_call_latency", n, None, True))
    for what, top, target in SCALAR_BUILDS:
        if (top, IN_CACHE) in ns:
            targets.append((what, top, "empty_call", IN_CACHE, target, True))
    targets += [(what, top, bottom, n, target, True) for what, top, bottom, n, target in SAMPLER
                if (top, n) in ns and (bottom, n) in ns]
    for what, top, bottom, target in LOG_PEERS + INTERVAL_TARGETS + DENSITY_AND_MOMENTS:
        for n in (IN_CACHE, IN_MEMORY):
            if (top, n) in ns and (bottom, n) in ns:
                targets.append((what, top, bottom, n, target, True))

    print("\n| ratio | n | measured | target |")
    print("|---|---|---|---|")
    for what, top, bottom, n, target, at_most in targets:
        r = ns[top, n] / ns[bottom, n]
        if target is None:
            goal = "-"
        else:
            met = r <= target if at_most else r >= target
            goal = f"{'≤' if at_most else '≥'} {target} {'met' if met else 'MISSED'}"
        print(f"| {what} | {'4096' if n == IN_CACHE else f'2^{n.bit_length() - 1}'} | {r:.2f} | {goal} |")


if __name__ == "__main__":
    main()
