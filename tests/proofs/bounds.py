# SPDX-License-Identifier: MIT
"""The error bounds the proofs establish, in ulps of max(|a|, |b|) in the
binade [2^e, 2^(e+1)), each as (numerator, binary exponent): run.py holds
every Gappa run to them, and they are what the header, the manual page and
docs/accuracy.md state (tests/proven_bounds.py checks that they agree)."""

# The fast sweep, rerun by the proofs test: per function, mode and range of e.
BINADES = range(-1074, 1024)  # from the least subnormal to DBL_MAX
BOUNDS = [
    ("Pinv", "nearest", range(-1021, 1024), (5, -2)),  # 1.25
    ("Pinv", "nearest", range(-1074, -1021), (3, -1)),  # 1.5
    ("Qinv", "nearest", BINADES, (3, -1)),  # 1.5
    ("Qinv", "upward", BINADES, (4, 0)),
    ("Qinv", "downward", BINADES, (4, 0)),
    ("Qinv", "toward zero", BINADES, (3, 0)),
    ("Pinv", "upward", BINADES, (4, 0)),
    ("Pinv", "downward", BINADES, (4, 0)),
    ("Pinv", "toward zero", BINADES, (3, 0)),
]


# The long sweep (--long, not part of the test): Pinv in the directed modes,
# p split by binade with the lemma on rnd(1 - p), 2 ulps from 2^-969 on and
# 2.5 (upward, downward) or 3 (toward zero) for subnormal max(|a|, |b|).
LONG_BOUNDS = [
    (mode, range(-969, 1024), (2, 0)) for mode in ("upward", "downward", "toward zero")
] + [("upward", range(-1074, -1022), (5, -1)), ("downward", range(-1074, -1022), (5, -1)),
     ("toward zero", range(-1074, -1022), (3, 0))]
