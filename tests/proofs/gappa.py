# SPDX-License-Identifier: MIT
"""Gappa scripts for the quantiles' error to nearest (and in the directed
modes), one per binade of max(|a|, |b|), from the steps in arithmetic.py.

The script states the steps as binary64 roundings (subnormals included; no
overflow, which the SMT queries settle), the exact quantile X, and the
claim |x - X| <= bound * ulp, ulp = 2^(e-52) for max(|a|, |b|) in
[2^e, 2^(e+1)). Two hand facts go in as hypotheses and hints:

- X lies between a and b (a convex combination, p in [0, 1]), so
  |X| <= max(|a|, |b|);
- the rewritings that split x - X into the roundings' errors, derived
  below from the steps themselves: for each step s = rnd(op(u, v, ...)),
  s - exact(s) = (s - op(u, v, ...)) + (op(u, v, ...) - op(exact(u), ...)),
  the last part expanded by the operation's algebra; and the fused sum
  rewritten as X plus those errors, which bounds it by |X|'s bound."""

import argparse
import subprocess
import sys

import arithmetic

GAPPA_MODES = {"nearest": "ne", "downward": "dn", "upward": "up", "toward zero": "zr"}
NAMES = {"p": "P", "a": "A", "b": "B", "one": "1"}


def expression(op, operands):
    x, y, *z = operands
    return {"sub": f"({x} - {y})", "mul": f"({x} * {y})", "fma": f"({x} * {y} + {z[0] if z else ''})"}[op]


def script(function, mode, e, bound, k=None):
    """The claim |x - X| <= bound ulp for max(|a|, |b|) in [2^e, 2^(e+1)),
    bound a pair (numerator, binary exponent): n 2^k ulps. With k, p only
    in its binade [2^-(k+1), 2^-k] with the lemma on rnd(1 - p) (integer.py)
    as a hypothesis, or, for k = "tail", p in [0, 2^-60]."""
    steps = arithmetic.FUNCTIONS[function]
    names = dict(NAMES)
    exact = dict(NAMES)  # each value's exact counterpart, as a Gappa expression
    error = {n: None for n in NAMES.values()}  # None: exactly zero
    lines = [f"@rnd = float<ieee_64, {GAPPA_MODES[mode]}>;", "P = rnd(P_);", "A = rnd(A_);", "B = rnd(B_);"]
    for name, op, *args in steps:
        operands = [names[a] for a in args]
        lines.append(f"{name} = rnd{expression(op, operands)};")
        names[name] = name
        exact[name] = expression(op, [exact[a] for a in args])
        # op(u, v, ...) - op(exact u, exact v, ...): the operands' errors carried through
        parts = []
        u, v, *z = args
        du, dv = error[names[u]], error[names[v]]
        if op == "sub":
            parts += [d for d in (du, f"-({dv})" if dv else None) if d]
        elif op in ("mul", "fma"):
            if du:
                parts.append(f"({du}) * {names[v]}")
            if dv:
                parts.append(f"{exact[u]} * ({dv})")
            if op == "fma" and error[names[z[0]]]:
                parts.append(error[names[z[0]]])
        carried = " + ".join(parts) if parts else None
        own = f"({name} - {expression(op, operands)})"
        error[name] = own if not carried else f"{own} + ({carried})"
        last_op, last_operands, last_carried = op, operands, carried
    result = steps[-1][0]
    lines.append(f"X = {exact[result]};")
    ulp = max(e, -1022) - 52
    largest = f"{(1 << (e + 1 - ulp)) - 1}b{ulp}"  # the binade's largest double
    numerator, exponent = bound
    if k is None:
        p_range = "P in [0, 1]"
    elif k == "tail":
        p_range = "P in [0, 1b-60]"
    else:
        lemma = f"{(1 << k) - 1}b{-53 - k}"
        p_range = f"P in [1b{-k - 1}, 1b{-k}] /\\ w - (1 - P) in [-{lemma}, {lemma}]"
    lines.append("{ " + p_range + " /\\ A in [-" + largest + ", " + largest + "] /\\ B in [-" + largest + ", " +
                 largest + "]")
    lines.append("  /\\ X in [-" + largest + ", " + largest + "]")
    lines.append(f"  -> |{result} - X| <= {numerator}b{ulp + exponent} }}")
    # x - X split into the roundings' errors; the fused sum as X plus them.
    lines.append(f"{result} - X -> ({result} - {expression(last_op, last_operands)}) + ({last_carried});")
    lines.append(f"{expression(last_op, last_operands)} -> X + ({last_carried});")
    if k is None:
        lines.append("$ P in (0.5);")
    lines.append("$ X in 4;")
    return "\n".join(lines) + "\n"


def holds(executable, text):
    """Whether Gappa proves the script (read from standard input)."""
    return subprocess.run([executable], input=text, capture_output=True, text=True).returncode == 0


def main(claims):
    """The command line of a script's claims (what, script, bound, tighter),
    script a function of the bound: each must be proved at its bound and
    fail a hair tighter (else the script proves anything); exits 1 if one
    does not."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--gappa", default="gappa")
    parser.add_argument("--show", action="store_true", help="print the scripts")
    args = parser.parse_args()
    failed = False
    for what, script, bound, tighter in claims:
        if args.show:
            print(script(bound))
        proved = holds(args.gappa, script(bound))
        tight = holds(args.gappa, script(tighter))
        print(f"{what}: {bound} {'proved' if proved else 'NOT proved'},"
              f" {tighter} {'proved (the script cannot fail)' if tight else 'fails'}")
        failed |= not proved or tight
    sys.exit(1 if failed else 0)
