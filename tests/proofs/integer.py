# SPDX-License-Identifier: MIT
"""Overflow to nearest, p in [2^-53, 1), as exact integer arithmetic (QF_LIA),
one query per binade of p; floating-point queries stall there.

With a = b = DBL_MAX = M 2^971 (M = 2^53 - 1), which bounds every result
from above (see README.md), and p = m 2^-(k+53) in the binade
[2^-(k+1), 2^-k), m in [2^52, 2^53):

  w = RN(1 - p)   as W 2^-53: 1 - p = (2^(k+53) - m) 2^-(k+53) is exact for
                  k = 0 (p >= 1/2) and rounds to a quantum of 2^-53 above 1/2
  Pinv: t = RN(p MAX) = RN(m M) 2^(918-k), m M having 105 or 106 bits
        x = RN(w MAX + t), w MAX + t = (W M 2^k + T) 2^(918-k)
  Qinv: t = RN(w MAX) = RN(W M) 2^918
        x = RN(p MAX + t), p MAX + t = (m M + T 2^k) 2^(918-k)

x overflows to nearest exactly when the sum reaches MAX + ulp(MAX)/2 =
(2^54 - 1) 2^970 (a tie there rounds to even, away from MAX's odd
significand): (2^54 - 1) 2^(52+k) in the units above. Each rounding to a
quantum 2^s is an integer q and a remainder r with N = q 2^s + r,
|r| <= 2^(s-1), and q even where |r| = 2^(s-1). evaluate() computes the
same integers directly, so that check.py can hold the encoding against the
exact model."""

M = (1 << 53) - 1


def rn(n, s):
    """n rounded to nearest, ties to even, at quantum 2^s (s >= 0), as q."""
    if s == 0:
        return n
    q, r = divmod(n, 1 << s)
    half = 1 << (s - 1)
    if r > half or (r == half and q % 2 == 1):
        q += 1
    return q


def w_units(m, k):
    d = (1 << (k + 53)) - m
    return d if k == 0 else rn(d, k)


def product_units(n, j):
    """RN(n) for n = X M with X in [2^j, 2^(j+1)], so of j + 53 or j + 54
    bits, in units of 2^j (so that both cases share one unit)."""
    return rn(n, j) if n < 1 << (j + 53) else 2 * rn(n, j + 1)


def w_binade(w):
    """j with W in [2^j, 2^(j+1)), W = 2^53 counted in j = 52."""
    return min(w.bit_length() - 1, 52)


def evaluate(function, m, k):
    """The integers of the encoding: W (w in units of 2^-53), T (t in units
    of 2^(918-k+j) for Pinv, 2^(918+j) for Qinv), the sum and the bound (in
    units of 2^(918-k)), and j."""
    w = w_units(m, k)
    if function == "Pinv":
        j = 52
        t = product_units(m * M, j)
        total = w * M * (1 << k) + t * (1 << j)
    else:
        j = w_binade(w)
        t = product_units(w * M, j)
        total = m * M + t * (1 << (j + k))
    return w, t, total, ((1 << 54) - 1) << (52 + k), j


def rounding(name, n, s):
    """SMT-LIB declarations and assertions: name = RN(n) at quantum 2^s."""
    if s == 0:
        return [f"(declare-const {name} Int)", f"(assert (= {name} {n}))"]
    half = 1 << (s - 1)
    return [
        f"(declare-const {name} Int)",
        f"(declare-const {name}_r Int)",
        f"(declare-const {name}_h Int)",
        f"(assert (= {n} (+ (* {name} {1 << s}) {name}_r)))",
        f"(assert (<= (- {half}) {name}_r {half}))",
        # ties go to the even quotient
        f"(assert (=> (or (= {name}_r {half}) (= {name}_r (- {half}))) (= {name} (* 2 {name}_h))))",
    ]


def product_rounding(name, n, j):
    """name = RN(n) in units of 2^j, n of j + 53 or j + 54 bits."""
    return [
        f"(declare-const {name} Int)",
        *rounding(f"{name}_low", n, j),
        *rounding(f"{name}_high", n, j + 1),
        f"(assert (= {name} (ite (< {n} {1 << (j + 53)}) {name}_low (* 2 {name}_high))))",
    ]


def parts(function, k):
    """The queries' parts for the binade k: j for each (one, j = 52, except
    Qinv with p >= 1/2, where w = 1 - p spans binades 2^-53 to 2^-1 and the
    product w M is split by w's binade)."""
    return range(53) if function == "Qinv" and k == 0 else [52]


def query(function, k, j, overflow=True):
    """Is there an m in the binade k (and w in the binade j) whose result
    overflows? unsat: none. With overflow=False, only whether the part's
    constraints can be met at all (sat: the query is not empty)."""
    lines = ["(set-logic QF_LIA)", "(declare-const m Int)", f"(assert (<= {1 << 52} m {(1 << 53) - 1}))"]
    if k == 0:
        lines += ["(declare-const w Int)", f"(assert (= w (- {1 << 53} m)))"]
    else:
        lines += rounding("w", f"(- {1 << (k + 53)} m)", k)
    if function == "Pinv":
        lines += product_rounding("t", f"(* {M} m)", j)
        total = f"(+ (* {M * (1 << k)} w) (* {1 << j} t))"
    else:
        lines += [f"(assert (<= {1 << j} w {(1 << (j + 1)) - (1 if j < 52 else 0)}))"]
        lines += product_rounding("t", f"(* {M} w)", j)
        total = f"(+ (* {M} m) (* {1 << (j + k)} t))"
    if overflow:
        lines += [f"(assert (>= {total} {((1 << 54) - 1) << (52 + k)}))"]
    lines += ["(check-sat)"]
    return "\n".join(lines) + "\n"


# The lemma for the long sweep: in a directed mode, for p in the binade
# [2^-(k+1), 2^-k] (k >= 1), |rnd(1 - p) - (1 - p)| <= 2^-53 - 2^-(53+k).
# p is a multiple of 2^-s, s = min(k + 53, 1074) (its ulp, or the least
# subnormal), so 1 - p is too, while 1 - p in [1/2, 1) rounds to a multiple
# of 2^-53 = 2^(s-53) units: the error is a whole number of units below
# 2^(s-53), so at most 2^(s-53) - 1 of them, which is within the bound.

def lemma_units(k):
    s = min(k + 53, 1074)
    return s, (((1 << k) - 1) << s) >> (53 + k)  # the bound, (2^k - 1) 2^(-53-k), in units of 2^-s


def lemma_error(m, k, mode):
    """|rnd(1 - p) - (1 - p)| in units of 2^-s for p = m 2^-s."""
    s, _ = lemma_units(k)
    quantum = 1 << (s - 53)
    r = ((1 << s) - m) % quantum  # 1 - p above the multiple of 2^-53 below it
    if mode == "upward":
        return quantum - r if r else 0
    return r


def lemma_query(k, mode):
    """Is there a p in the binade k whose 1 - p rounds (downward, toward
    zero: the same for 1 - p > 0; upward) farther than the lemma says?"""
    s, bound = lemma_units(k)
    low, high = 1 << (s - k - 1), 1 << (s - k)
    quantum = 1 << (s - 53)
    error = f"(ite (= r 0) 0 (- {quantum} r))" if mode == "upward" else "r"
    return "\n".join([
        "(set-logic QF_LIA)",
        "(declare-const m Int)", "(declare-const q Int)", "(declare-const r Int)",
        f"(assert (<= {low} m {high}))",
        f"(assert (= (- {1 << s} m) (+ (* {quantum} q) r)))",
        f"(assert (<= 0 r {quantum - 1}))",
        f"(assert (> {error} {bound}))",
        "(check-sat)",
    ]) + "\n"
