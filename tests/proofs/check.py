# SPDX-License-Identifier: MIT
"""Before any proof is trusted: the description in arithmetic.py against the
library itself, bit for bit, on random inputs in all four rounding modes,
and the integer encoding against the description."""

import ctypes
import ctypes.util
import random
import struct

import arithmetic
import integer

FE = {"nearest": 0, "downward": 0x400, "upward": 0x800, "toward zero": 0xC00}  # x86 <fenv.h>


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def double(u):
    return struct.unpack("<d", struct.pack("<Q", u))[0]


def draw_bound(rng):
    kind = rng.randrange(4)
    if kind == 0:
        return double(rng.getrandbits(64) & ~(0x7FF << 52) | (rng.randrange(1, 2047) << 52))  # any finite
    if kind == 1:
        return rng.choice((-1, 1)) * double(rng.getrandbits(52) | (rng.randrange(1020, 1028) << 52))  # near 1
    if kind == 2:
        return rng.choice((-1, 1)) * double(rng.getrandbits(52) | (rng.choice((0, 1, 2046)) << 52))  # ends
    return rng.choice((-1, 1)) * double((0x7FE << 52) | ((1 << 52) - 1 - rng.randrange(4)))  # near DBL_MAX


def draw_probability(rng):
    while True:
        kind = rng.randrange(3)
        if kind == 0:
            p = rng.random()
        elif kind == 1:
            p = 1 - rng.random() * 2.0 ** -rng.randrange(60)
        else:
            p = double(rng.getrandbits(63)) if rng.randrange(2) else 2.0 ** -rng.randrange(1, 1075)
        if 0 < p < 1:
            return p


def against_library(library_path, count, seed=1):
    library = ctypes.CDLL(library_path)
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    functions = {}
    for name in arithmetic.FUNCTIONS:
        f = getattr(library, "vqr_cdf_flat_" + name)
        f.restype, f.argtypes = ctypes.c_double, [ctypes.c_double] * 3
        functions[name] = f
    rng = random.Random(seed)
    mismatches = []
    for mode in arithmetic.MODES:
        for _ in range(count):
            p, a, b = draw_probability(rng), draw_bound(rng), draw_bound(rng)
            for name, f in functions.items():
                libm.fesetround(FE[mode])
                got = f(p, a, b)
                libm.fesetround(0)
                want = arithmetic.result(name, p, a, b, mode)
                if bits(got) != bits(want):
                    mismatches.append((name, mode, p.hex(), a.hex(), b.hex(), got.hex(), want.hex()))
    return mismatches


def integer_encoding(count, seed=2):
    """The encoding's integers against the description's values, for random
    m (and the ends) in every binade."""
    rng = random.Random(seed)
    unit_w = 2.0 ** -53
    mismatches = []
    for function in arithmetic.FUNCTIONS:
        for k in range(53):
            ms = [1 << 52, (1 << 53) - 1] + [rng.randrange(1 << 52, 1 << 53) for _ in range(count)]
            if k == 0:  # 1 - p in every binade
                ms += [(1 << 53) - rng.randrange(1 << j, 1 << (j + 1)) for j in range(52) for _ in range(4)]
            for m in ms:
                p = m * 2.0 ** -(k + 53)
                values = arithmetic.evaluate(function, p, arithmetic.MAX, arithmetic.MAX, "nearest")
                w, t, total, bound, j = integer.evaluate(function, m, k)
                unit_t = 2.0 ** (918 - k + j) if function == "Pinv" else 2.0 ** (918 + j)
                if (w * unit_w != values["w"] or t * unit_t != values["t"]
                        or (total >= bound) != (values["x"] == float("inf"))):
                    mismatches.append((function, k, m))
    return mismatches


def lemma_encoding(count, seed=3):
    """The lemma's integers against the description's rnd(1 - p)."""
    rng = random.Random(seed)
    mismatches = []
    for k in list(range(1, 64)) + list(range(1015, 1074)):
        s, _ = integer.lemma_units(k)
        for mode in ("upward", "downward", "toward zero"):
            for m in [1 << (s - k - 1), 1 << (s - k)] + [rng.randrange(1 << (s - k - 1), 1 << (s - k)) for _ in
                                                         range(count)]:
                p = float(arithmetic.Fraction(m, 1 << s))  # exact: a double
                w = arithmetic.evaluate("Pinv", p, 1.0, 1.0, mode)["w"]
                error = abs(arithmetic.Fraction(w) - (1 - arithmetic.Fraction(p))) * (1 << s)
                if error != integer.lemma_error(m, k, mode):
                    mismatches.append((k, mode, m))
    return mismatches
