#!/usr/bin/env python3
"""Ratios of the benchmark results against their targets.

    vqr-bench --benchmark_repetitions=5 --benchmark_out=bench.json
    python3 bench/ratios.py bench.json

Uses the median of repetitions where there are any. Prints ns per element
and, for each target, the measured ratio and whether it is met.
"""
import json
import sys

IN_CACHE, IN_MEMORY = 4096, 1 << 22


def load(path):
    with open(path) as f:
        report = json.load(f)
    ns = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name, n = b["run_name"].rsplit("/", 1)
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        ns[name, int(n)] = b["real_time"] * scale / int(n)
    return report["context"], ns


def main():
    context, ns = load(sys.argv[1])
    print(f"{context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz, {context.get('date')}\n")
    print("| benchmark | n = 4096 (ns/element) | n = 2^22 (ns/element) |")
    print("|---|---|---|")
    for name in sorted({k[0] for k in ns}):
        print(f"| {name} | {ns.get((name, IN_CACHE), float('nan')):.3f} | {ns.get((name, IN_MEMORY), float('nan')):.3f} |")

    # (what, numerator, denominator, n, target, at most)
    targets = []
    for f in ("Pinv", "Qinv"):
        for n in (IN_CACHE, IN_MEMORY):
            targets.append((f"{f} scalar / empty call", f"{f}_scalar", "empty_call", n, 1.2, True))
        targets.append((f"{f} array / inline fma loop", f"{f}_array", "fma_loop", IN_CACHE, 1.3, True))
        targets.append((f"{f} array / memcpy", f"{f}_array", "memcpy_floor", IN_MEMORY, 1.1, True))
    targets.append(("Boost.Math / Pinv array", "boost_quantile", "Pinv_array", IN_CACHE, 6, False))
    targets.append(("Boost.Math complement / Qinv array", "boost_quantile_complement", "Qinv_array", IN_CACHE, 6, False))
    targets.append(("R qunif / Pinv array", "R_qunif", "Pinv_array", IN_CACHE, 20, False))
    targets.append(("R qunif upper / Qinv array", "R_qunif_upper", "Qinv_array", IN_CACHE, 20, False))
    for f in ("P", "Q"):
        for n in (IN_CACHE, IN_MEMORY):
            targets.append((f"{f} scalar / empty call", f"{f}_scalar", "empty_call", n, 1.5, True))
        targets.append((f"{f} array / naive vectorized loop", f"{f}_array", "naive_cdf_loop", IN_CACHE, 1.5, True))
        targets.append((f"{f} array / memcpy", f"{f}_array", "memcpy_floor", IN_MEMORY, 1.2, True))
    targets.append(("Boost.Math cdf / P array", "boost_cdf", "P_array", IN_CACHE, 4, False))
    targets.append(("Boost.Math cdf complement / Q array", "boost_cdf_complement", "Q_array", IN_CACHE, 4, False))
    targets.append(("Boost.Math pdf / pdf array", "boost_pdf", "pdf_array", IN_CACHE, 4, False))
    targets.append(("R punif / P array", "R_punif", "P_array", IN_CACHE, None, False))
    targets.append(("R dunif / pdf array", "R_dunif", "pdf_array", IN_CACHE, None, False))
    for f in ("Pinv", "Qinv"):
        for n in (IN_CACHE, IN_MEMORY):
            targets.append((f"{f} scalar latency / empty call latency", f"{f}_scalar_latency", "empty_call_latency", n, None, True))

    print("\n| ratio | n | measured | target |")
    print("|---|---|---|---|")
    for what, top, bottom, n, target, at_most in targets:
        r = ns[top, n] / ns[bottom, n]
        if target is None:
            goal = "-"
        else:
            met = r <= target if at_most else r >= target
            goal = f"{'≤' if at_most else '≥'} {target} {'met' if met else 'MISSED'}"
        print(f"| {what} | {'4096' if n == IN_CACHE else '2^22'} | {r:.2f} | {goal} |")


if __name__ == "__main__":
    main()
