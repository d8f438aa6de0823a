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
import tempfile
import time

import arithmetic
import check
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


def solve(solver, text, directory, index):
    path = os.path.join(directory, f"{index}.smt2")
    with open(path, "w") as f:
        f.write(text)
    start = time.perf_counter()
    answer = subprocess.run([solver, path], capture_output=True, text=True).stdout.strip()
    return answer, time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--z3", default="z3")
    parser.add_argument("--cvc5", default="cvc5")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--cases", type=int, default=3000)
    args = parser.parse_args()
    failed = False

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
    solvers = {"z3": args.z3, "cvc5": args.cvc5}
    start = time.perf_counter()
    with tempfile.TemporaryDirectory() as directory, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda item: solve(solvers[item[1][1]], item[1][2], directory, item[0]),
                                enumerate(todo)))
    lia = [(q, r) for q, r in zip(todo, results) if q[1] == "z3"]
    print(f"\n{len(lia)} integer queries (z3): all as recorded: "
          f"{all(r[0] == q[3] for q, r in lia)}, longest {max(r[1] for _, r in lia):.2f} s")
    for (name, solver, _, want), (got, seconds) in zip(todo, results):
        if solver != "z3" or got != want:
            mark = "" if got == want else f"   CHANGED (recorded: {want})"
            print(f"{name}: {got} ({solver}, {seconds:.2f} s){mark}")
        failed |= got != want
    print(f"\nall queries: {time.perf_counter() - start:.1f} s on {args.jobs} processes")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
