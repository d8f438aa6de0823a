#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README's figures as SVG: the quantiles' error distribution from the
accuracy run's histogram, and the speed against the floors and the peers
from the benchmark's JSON.

    build/release/tests/oracle/accuracy --count 10000000 --seed 20261231 --histogram hist.csv
    build/bench/bench/vqr-bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \\
        --benchmark_out=bench.json --benchmark_out_format=json
    /usr/bin/python3 bench/plots.py hist.csv bench.json docs/figures

matplotlib (Debian's python3-matplotlib); the SVGs carry no date, so the
same input gives the same file."""

import csv
import os
import sys

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "tests")]
from functions import FUNCTIONS  # noqa: E402 (the library's table)
from ratios import IN_CACHE, IN_MEMORY, load  # noqa: E402

plt.rcParams["svg.hashsalt"] = "vqr"
plt.rcParams["font.size"] = 9

MODES = ["to nearest", "downward", "upward", "toward zero"]


def accuracy(histogram_csv, out):
    counts = {}
    with open(histogram_csv) as f:
        for row in csv.DictReader(f):
            counts.setdefault((row["function"], row["rounding"]), []).append((float(row["ulps"]), int(row["count"])))
    figure, axes = plt.subplots(1, 2, figsize=(8, 3), sharey=True)
    for ax, function in zip(axes, ["Pinv", "Qinv"]):
        for mode in MODES:
            bins = counts[function, mode]
            total = sum(c for _, c in bins)
            width = bins[1][0] - bins[0][0]
            ax.step([u + width for u, _ in bins], [c / total for _, c in bins], where="pre", label=mode)
        ax.set_yscale("log")
        ax.set_title(f"{function}: error of the defined bits")
        ax.set_xlabel("|result − exact|, ulp of max(|a|, |b|)")
        ax.grid(True, which="major", alpha=0.3)
    axes[0].set_ylabel("fraction of cases")
    axes[1].legend(title="rounding", frameon=False)
    figure.text(0.01, 0.01, "measured: 10 million sampled cases per function and mode, bins of 1/16 ulp "
                "(a sample, not a bound)",
                fontsize=7, color="gray")
    figure.tight_layout(rect=(0, 0.04, 1, 1))
    figure.savefig(os.path.join(out, "accuracy.svg"), metadata={"Date": None})


def own(quantile):
    """The rows of the library's functions, quantiles or not: scalar, then array."""
    commands = [f.command for f in FUNCTIONS if f.quantile == quantile]
    return [(f"{c}_scalar", f"vqr {c}, scalar") for c in commands] + [(f"{c}_array", f"vqr {c}_array") for c in commands]


GROUPS = [
    ("quantiles", own(True) + [
        ("empty_call", "floor: empty call"), ("fma_loop", "floor: inline fma loop"),
        ("memcpy_floor", "floor: memcpy"),
        ("boost_quantile", "Boost.Math quantile"), ("boost_quantile_complement", "Boost.Math complement"),
        ("R_qunif", "R qunif"), ("R_qunif_upper", "R qunif, upper"),
    ]),
    ("CDFs and density", own(False) + [
        ("empty_call", "floor: empty call"), ("naive_cdf_loop", "floor: naive (x − a)/(b − a)"),
        ("memcpy_floor", "floor: memcpy"),
        ("boost_cdf", "Boost.Math cdf"), ("boost_cdf_complement", "Boost.Math complement"),
        ("boost_pdf", "Boost.Math pdf"),
        ("R_punif", "R punif"), ("R_punif_upper", "R punif, upper"), ("R_dunif", "R dunif"),
    ]),
]


def colour(label):
    return "tab:blue" if label.startswith("vqr") else "tab:gray" if label.startswith("floor") else "tab:orange"


def speed(bench_json, out):
    context, ns = load(bench_json)
    figure, axes = plt.subplots(1, 2, figsize=(9, 4.5))
    for ax, (title, rows) in zip(axes, GROUPS):
        rows = [(key, label) for key, label in rows if (key, IN_CACHE) in ns]
        y = range(len(rows))
        for offset, n, hatch in ((-0.2, IN_CACHE, None), (0.2, IN_MEMORY, "//")):
            ax.barh([i + offset for i in y], [ns.get((key, n), 0) for key, _ in rows], height=0.4,
                    color=[colour(label) for _, label in rows], hatch=hatch, edgecolor="white")
        ax.set_yticks(list(y), [label for _, label in rows])
        ax.invert_yaxis()
        ax.set_xscale("log")
        ax.set_xlabel("ns per element (plain 4096, hatched 2^22)")
        ax.set_title(title)
        ax.grid(True, axis="x", which="both", alpha=0.3)
    figure.text(0.01, 0.01, f"measured: Google Benchmark medians, {context.get('num_cpus')} CPUs at "
                f"{context.get('mhz_per_cpu')} MHz (a shared machine)", fontsize=7, color="gray")
    figure.tight_layout(rect=(0, 0.03, 1, 1))
    figure.savefig(os.path.join(out, "speed.svg"), metadata={"Date": None})


def main():
    histogram_csv, bench_json, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    accuracy(histogram_csv, out)
    speed(bench_json, out)


if __name__ == "__main__":
    main()
