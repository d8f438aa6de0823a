# SPDX-License-Identifier: MIT
"""The library's draws from the flat distribution, as docs/sampling.md
defines them, in exact rational arithmetic: an independent model of
vqr_sample_flat that shares no code with it.

    draw(a, b, words) -> (the double, how many words it read)

words is an iterator of 64-bit integers. Run as a program, it writes the
test vectors tests/sample_vectors.h; given a shared library, it compares
the library's draws with its own."""

import math
import random
import struct
import sys
from fractions import Fraction


def gap(d):
    """The gap from the double d up to the next double."""
    return Fraction(math.nextafter(d, math.inf)) - Fraction(d)


def floor_double(q):
    """The largest double <= the rational q (+0 for 0 <= q < 2^-1074)."""
    d = float(q)
    if Fraction(d) > q:
        d = math.nextafter(d, -math.inf)
    return d + 0.0


def draw(a, b, words):
    if math.isnan(a) or math.isnan(b) or math.isinf(a) or math.isinf(b):
        return math.nan, 0
    if a == b:
        return a, 0
    lo, hi = min(a, b), max(a, b)
    s = max(gap(lo), gap(math.nextafter(hi, -math.inf)))
    u = s / 512
    L = math.floor(Fraction(lo) / u)
    W = math.ceil(Fraction(hi) / u) - L
    read = 0
    while True:
        m, scale = 0, 1
        while True:
            m = m << 64 | next(words)
            scale <<= 64
            read += 1
            low = u * (L + Fraction(W * m, scale))
            high = u * (L + Fraction(W * (m + 1), scale))
            d = floor_double(low)
            if high <= Fraction(d) + gap(d):
                break
        if lo <= d < hi:
            return d, read


def splitmix64(seed):
    """The words of SplitMix64 from the state seed (the tool's generator)."""
    mask = (1 << 64) - 1
    while True:
        seed = (seed + 0x9E3779B97F4A7C15) & mask
        z = seed
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & mask
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & mask
        yield z ^ (z >> 31)


def stream(seed, fill, count):
    """count words fill, then SplitMix64 from seed."""
    for _ in range(count):
        yield fill
    yield from splitmix64(seed)


def as_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def as_double(u):
    return struct.unpack("<d", struct.pack("<Q", u))[0]


# Bounds that reach every path: powers of two and their neighbours, both
# signs, the subnormals, the ends of the range, integers, random patterns.
SPECIAL = [0.0, -0.0, 5e-324, 1e-323, 2.2250738585072014e-308, 2.225073858507201e-308, 0.5, 1.0, 2.0, 3.0, 7.0,
           1.7976931348623157e308, 8.98846567431158e307, 1e-300, 1e300]


def cases(count, seed):
    rng = random.Random(seed)

    def bound():
        k = rng.random()
        if k < 0.4:
            x = rng.choice(SPECIAL)
        elif k < 0.6:
            x = as_double(rng.getrandbits(63))
            while math.isinf(x) or math.isnan(x):
                x = as_double(rng.getrandbits(63))
        else:
            x = rng.uniform(0, 16)
        return -x if rng.random() < 0.5 else x

    for _ in range(count):
        a = bound()
        if rng.random() < 0.3:
            b = a
            for _ in range(rng.randint(1, 6)):
                b = math.nextafter(b, math.inf if rng.random() < 0.7 else -math.inf)
            if math.isinf(b):
                b = a
        else:
            b = bound()
        fill = rng.choice([0, (1 << 64) - 1])
        yield a, b, rng.getrandbits(64), fill, rng.choice([0, 0, 1, 2, 5, 17])


def vectors(out, count=400, seed=2027):
    out.write("/* SPDX-License-Identifier: MIT */\n"
              "/* Draws of the model in tests/sample_reference.py: bounds, a stream (fill words of\n"
              "   fill, then SplitMix64 from seed), eight successive draws and the words they read.\n"
              "   python3 tests/sample_reference.py > tests/sample_vectors.h */\n"
              "// clang-format off\n")
    for a, b, seed, fill, count_fill in cases(count, seed):
        words = stream(seed, fill, count_fill)
        draws, read = [], 0
        for _ in range(8):
            x, n = draw(a, b, words)
            draws.append(as_bits(x))
            read += n
        fields = [as_bits(a), as_bits(b), seed, fill]
        out.write("{" + ", ".join(f"0x{f:016x}" for f in fields) + f", {count_fill}, {read}, {{")
        out.write(", ".join(f"0x{x:016x}" for x in draws) + "}},\n")


def compare(library, count=3000, seed=1):
    """The library's draws against the model's, on streams that mix random
    words with words of long runs of zeros or ones (the rare paths)."""
    import ctypes

    lib = ctypes.CDLL(library)
    Next = ctypes.CFUNCTYPE(ctypes.c_uint64, ctypes.c_void_p)
    lib.vqr_sample_flat.restype = ctypes.c_double
    lib.vqr_sample_flat.argtypes = [Next, ctypes.c_void_p, ctypes.c_double, ctypes.c_double]
    rng = random.Random(seed)
    mismatches = 0
    for a, b, _, _, _ in cases(count, seed):
        words = []
        for _ in range(64):
            w = rng.getrandbits(64) >> rng.choice([0, 0, 0, 8, 30, 60, 64])
            words.append(w ^ ((1 << 64) - 1) if rng.random() < 0.3 else w)
        position = 0

        def word(_):
            nonlocal position
            position += 1
            return words[(position - 1) % len(words)]

        callback = Next(word)
        for _ in range(3):
            start = position
            got = lib.vqr_sample_flat(callback, None, a, b)
            want, read = draw(a, b, (words[(start + i) % len(words)] for i in range(1 << 30)))
            if as_bits(got) != as_bits(want) or position - start != read:
                mismatches += 1
                print(f"sample({a.hex()}, {b.hex()}): {got.hex()} after {position - start} words, "
                      f"want {want.hex()} after {read}")
    print(f"{count} intervals, 3 draws each: {mismatches} mismatches")
    return mismatches == 0


if __name__ == "__main__":
    if len(sys.argv) > 1:
        sys.exit(not compare(sys.argv[1]))
    vectors(sys.stdout)
