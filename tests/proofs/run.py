# SPDX-License-Identifier: MIT
"""The fast proofs about the quantiles, rerun and held to their recorded
verdicts; any change fails. See README.md for what each proves and the
steps done by hand.

    run.py --library libvqr.so [--z3 z3] [--cvc5 cvc5] [--jobs N]
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import time

import arithmetic
from bounds import BOUNDS, LONG_BOUNDS
import check
import gappa
import integer

L = arithmetic.fp_literal
ONE, MAX, NMAX = L(1.0), L(arithmetic.MAX), L(-arithmetic.MAX)


def fp_query(variables, assertions):
    text = "(set-logic QF_FP)\n"
    text += "".join(f"(declare-const {v} (_ FloatingPoint 11 53))\n" for v in variables)
    text += "".join(f"(assert {a})\n" for a in assertions)
    return text + "(check-sat)\n"


def inside(p, low="(_ +zero 11 53)", high=ONE):
    return [f"(fp.lt {low} {p})", f"(fp.lt {p} {high})"]


def queries():
    """(name, solver, text, verdict wanted)."""
    out = []
    for f in arithmetic.FUNCTIONS:
        # No overflow to nearest: by binade of p from 2^-53 on, in integers...
        for k in range(53):
            for j in integer.parts(f, k):
                part = f"{f} nearest, p in [2^-{k + 1}, 2^-{k})" + (f", w in binade {j}" if f == "Qinv" and k == 0 else "")
                out.append((f"{part}: overflow", "z3", integer.query(f, k, j), "unsat"))
                out.append((f"{part}: not empty", "z3", integer.query(f, k, j, overflow=False), "sat"))
        # ...and below it in floating point.
        x = arithmetic.smt_term(f, "nearest", "p", MAX, MAX)
        out.append((f"{f} nearest, p in (0, 2^-53): overflow", "cvc5",
                    fp_query(["p"], inside("p", high=L(2.0 ** -53)) + [f"(fp.isInfinite {x})"]), "unsat"))
        # No overflow toward zero, either sign.
        for bound, sign in ((MAX, "+"), (NMAX, "-")):
            x = arithmetic.smt_term(f, "toward zero", "p", bound, bound)
            out.append((f"{f} toward zero, a = b = {sign}DBL_MAX: overflow", "cvc5",
                        fp_query(["p"], inside("p") + [f"(fp.isInfinite {x})"]), "unsat"))
        # Overflow upward and downward does happen.
        for mode, bound, sign in (("upward", MAX, "+"), ("downward", NMAX, "-")):
            x = arithmetic.smt_term(f, mode, "p", bound, bound)
            out.append((f"{f} {mode}, a = b = {sign}DBL_MAX: overflow", "cvc5",
                        fp_query(["p"], inside("p") + [f"(fp.isInfinite {x})"]), "sat"))
    # Qinv upward with b = DBL_MAX, a > 0 and 0 < Q < 2^-52 always overflows.
    x = arithmetic.smt_term("Qinv", "upward", "p", "a", MAX)
    out.append(("Qinv upward, b = DBL_MAX, a > 0, 0 < Q < 2^-52: a finite result", "cvc5",
                fp_query(["p", "a"], inside("p", high=L(2.0 ** -52)) +
                         ["(fp.lt (_ +zero 11 53) a)", f"(fp.leq a {MAX})", f"(not (fp.isInfinite {x}))"]),
                "unsat"))
    return out


# Bounds below the worst cases found, which Gappa must not prove: a check
# that the scripts can fail. (Pinv 1.2476 and Qinv 1.49999998 ulp to
# nearest, Qinv 3.95 and Pinv 3.85 upward; all at max(|a|, |b|) in [1, 2),
# but Pinv's, whose bounds are subnormal.)
TOO_TIGHT = [
    ("Pinv", "nearest", 0, (19, -4)),  # 1.1875
    ("Qinv", "nearest", 0, (23, -4)),  # 1.4375
    ("Qinv", "upward", 0, (31, -3)),  # 3.875
    ("Pinv", "upward", -1022, (15, -2)),  # 3.75
]


LONG_SPLITS = list(range(60)) + ["tail"]


def long_sweep(args):
    failed = False
    start = time.perf_counter()
    lemma = [(k, mode) for k in range(1, 1074) for mode in ("upward", "downward")]
    answers = in_pool(args.jobs, lambda item: solve(solvers(args)["z3"], integer.lemma_query(*item))[0], lemma,
                      "lemma queries")
    ok = all(a == "unsat" for a in answers)
    print(f"lemma, |rnd(1 - p) - (1 - p)| <= 2^-53 - 2^-(53+k) for p in [2^-(k+1), 2^-k], k = 1 ... 1073, "
          f"upward and downward (toward zero is downward here): {'proved' if ok else 'NOT PROVED'} "
          f"({len(lemma)} queries, {time.perf_counter() - start:.1f} s)")
    failed |= not ok
    start = time.perf_counter()
    runs = [(mode, e, bound, k) for mode, binades, bound in LONG_BOUNDS for e in binades for k in LONG_SPLITS]
    proved = in_pool(args.jobs, lambda run: prove(args.gappa, gappa.script("Pinv", *run)), runs, "Gappa runs")
    for mode, binades, (numerator, exponent) in LONG_BOUNDS:
        missed = sorted({e for (m, e, b, _), ok in zip(runs, proved)
                         if m == mode and e in binades and b == (numerator, exponent) and not ok})
        print(f"Pinv {mode}: |x - X| <= {numerator * 2.0 ** exponent:g} ulp for max(|a|, |b|) in "
              f"[2^{binades.start}, 2^{binades.stop}): "
              f"{'proved' if not missed else f'not proved for e = {missed[:10]} ({len(missed)} binades)'}")
        failed |= bool(missed)
    print(f"{len(runs)} Gappa runs: {time.perf_counter() - start:.1f} s on {args.jobs} processes")
    return failed


def in_pool(jobs, function, items, what):
    """function of each item, in order, on `jobs` threads, with a line of
    progress at every tenth done."""
    results = []
    start = time.perf_counter()
    step = max(1, len(items) // 10)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for result in pool.map(function, items):
            results.append(result)
            if len(results) % step == 0 or len(results) == len(items):
                print(f"  {what}: {len(results)} of {len(items)} done ({time.perf_counter() - start:.0f} s)")
    return results


def prove(executable, text):
    """Whether Gappa proves the script (read from standard input) without a word."""
    run = subprocess.run([executable], input=text, capture_output=True, text=True)
    return run.returncode == 0 and not run.stderr.strip()


def solve(command, text):
    """The solver's answer to the query (read from standard input), and its time."""
    start = time.perf_counter()
    answer = subprocess.run(command, input=text, capture_output=True, text=True).stdout.strip()
    return answer, time.perf_counter() - start


def solvers(args):
    return {"z3": [args.z3, "-in"], "cvc5": [args.cvc5, "--lang=smt2"]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--z3", default="z3")
    parser.add_argument("--cvc5", default="cvc5")
    parser.add_argument("--gappa", default="gappa")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--cases", type=int, default=3000)
    parser.add_argument("--long", action="store_true", help="run the long sweep (and the lemma) only")
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)  # progress shows as it goes, under ctest -V too
    failed = False
    if args.long:
        wrong = check.lemma_encoding(20)
        print(f"lemma encoding against arithmetic.py: {len(wrong)} mismatches")
        return 1 if wrong or long_sweep(args) else 0

    start = time.perf_counter()
    mismatches = check.against_library(args.library, args.cases)
    print(f"arithmetic.py against the library: {len(mismatches)} mismatches in {args.cases} cases x 4 modes x 2"
          f" functions ({time.perf_counter() - start:.1f} s)")
    start = time.perf_counter()
    wrong = check.integer_encoding(100)
    print(f"integer encoding against arithmetic.py: {len(wrong)} mismatches ({time.perf_counter() - start:.1f} s)")
    for m in mismatches[:10] + wrong[:10]:
        print("  ", m)
    failed |= bool(mismatches or wrong)

    todo = queries()
    start = time.perf_counter()
    commands = solvers(args)
    results = in_pool(args.jobs, lambda query: solve(commands[query[1]], query[2]), todo, "queries")
    lia = [(q, r) for q, r in zip(todo, results) if q[1] == "z3"]
    print(f"\n{len(lia)} integer queries (z3): all as recorded: "
          f"{all(r[0] == q[3] for q, r in lia)}, longest {max(r[1] for _, r in lia):.2f} s")
    for (name, solver, _, want), (got, seconds) in zip(todo, results):
        if solver != "z3" or got != want:
            mark = "" if got == want else f"   CHANGED (recorded: {want})"
            print(f"{name}: {got} ({solver}, {seconds:.2f} s){mark}")
        failed |= got != want
    print(f"\nall queries: {time.perf_counter() - start:.1f} s on {args.jobs} processes\n")

    start = time.perf_counter()
    sweeps = [(f, mode, e, bound) for f, mode, binades, bound in BOUNDS for e in binades] + TOO_TIGHT
    proved = in_pool(args.jobs, lambda sweep: prove(args.gappa, gappa.script(*sweep)), sweeps, "Gappa runs")
    for claim in BOUNDS:
        f, mode, binades, (numerator, exponent) = claim
        missed = [e for (g, m, e, b), ok in zip(sweeps, proved) if (g, m, b) == (f, mode, claim[3]) and e in binades
                  and not ok]
        print(f"{f} {mode}: |x - X| <= {numerator * 2.0 ** exponent:g} ulp for max(|a|, |b|) in"
              f" [2^{binades.start}, 2^{binades.stop}): {'proved' if not missed else f'NOT PROVED for e = {missed[:5]}'}")
        failed |= bool(missed)
    for item, ok in zip(TOO_TIGHT, proved[-len(TOO_TIGHT):]):
        print(f"{item[0]} {item[1]}, e = {item[2]}, {item[3][0] * 2.0 ** item[3][1]:g} ulp (too tight):"
              f" {'PROVED, which a worst case contradicts' if ok else 'not proved, as it must not be'}")
        failed |= ok
    print(f"{len(sweeps)} Gappa runs: {time.perf_counter() - start:.1f} s on {args.jobs} processes")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
