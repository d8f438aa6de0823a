# SPDX-License-Identifier: MIT
"""Gappa's check of the exponential's tail (distributions/kernels/exp.h,
exp_approximation): tail = r^3 P(r), P's coefficients the doubles nearest
1/6, 1/24, 1/120, 1/720, 1/5040, by Estrin's scheme, computed as

    s = r^2,  A = c4 r + c3,  B = c6 r + c5,
    poly = s (c7 s + B) + A,  tail = s (r poly)

with s rounded once, each multiply-add fused (or a product and a sum,
without the fma), to nearest. The claim: tail lies within BOUND of the
same steps done exactly, relative to it, for 2^-200 <= |r| <= 2^-7.5 (every
step normal there; below, the tail is below 2^-600 of e^l and its error
does not matter). Each run must also fail with the bound a hair tighter, so
that the scripts can fail.

    python3 tests/proofs/exp_tail.py [--gappa=gappa]"""

from functools import partial

import gappa

BOUND = {"fused": "5e-16", "separate": "5e-16"}  # 2^-50.83 found for both
TIGHTER = {"fused": "4.99e-16", "separate": "4.99e-16"}

C = {
    "c3": "6004799503160661b-55",  # 0x1.5555555555555p-3
    "c4": "6004799503160661b-57",  # 0x1.5555555555555p-5
    "c5": "4803839602528529b-59",  # 0x1.1111111111111p-7
    "c6": "6405119470038039b-62",  # 0x1.6c16c16c16c17p-10
    "c7": "3660068268593165b-64",  # 0x1.a01a01a01a01ap-13
}


def script(kind, sign, bound):
    def mul_add(a, b, c):
        return f"rnd({a} * {b} + {c})" if kind == "fused" else f"rnd(rnd({a} * {b}) + {c})"

    r_range = "[1b-200, 0.00552427172802]" if sign > 0 else "[-0.00552427172802, -1b-200]"
    lines = ["@rnd = float<ieee_64, ne>;", "r = rnd(R);"]
    lines += [f"{name} = {value};" for name, value in C.items()]
    lines += [
        "s = rnd(r * r);",
        f"A = {mul_add('c4', 'r', 'c3')};",
        f"B = {mul_add('c6', 'r', 'c5')};",
        f"H = {mul_add('c7', 's', 'B')};",
        f"poly = {mul_add('s', 'H', 'A')};",
        "inner = rnd(r * poly);",
        "tail = rnd(s * inner);",
        "sx = r * r;",
        "Ax = c4 * r + c3;",
        "Bx = c6 * r + c5;",
        "Hx = c7 * sx + Bx;",
        "polyx = sx * Hx + Ax;",
        "innerx = r * polyx;",
        "tailx = sx * innerx;",
        "{ R in " + r_range,
        "  -> (s - sx) / sx in ? /\\ (A - Ax) / Ax in ? /\\ (B - Bx) / Bx in ? /\\ (H - Hx) / Hx in ?",
        "     /\\ (poly - polyx) / polyx in ? /\\ (inner - innerx) / innerx in ?",
        f"     /\\ (tail - tailx) / tailx in [-{bound}, {bound}] }}",
        "(inner - innerx) / innerx -> (inner - r * poly) / (r * poly) * (1 + (poly - polyx) / polyx)"
        " + (poly - polyx) / polyx;",
        "(tail - tailx) / tailx -> (tail - s * inner) / (s * inner) * (1 + (s * inner - tailx) / tailx)"
        " + (s * inner - tailx) / tailx;",
        "(s * inner - tailx) / tailx -> (s - sx) / sx + (inner - innerx) / innerx"
        " + ((s - sx) / sx) * ((inner - innerx) / innerx);",
    ]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    gappa.main(
        (f"{kind}, r {'>' if sign > 0 else '<'} 0", partial(script, kind, sign), BOUND[kind], TIGHTER[kind])
        for kind in ("fused", "separate")
        for sign in (1, -1)
    )
