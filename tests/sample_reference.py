"""The library's draws from the flat distribution, as docs/sampling.md
defines them, in exact rational arithmetic: an independent model of
vqr_sample_flat that shares no code with it.

    draw(a, b, words) -> (the double, how many words it read)

words is an iterator of 64-bit integers."""

import math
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
