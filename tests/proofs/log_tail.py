# SPDX-License-Identifier: MIT
"""Gappa's check of the logarithm's tail (distributions/kernels/log.h,
log1p_near_zero): tail = z^3 P(z), P's coefficients the doubles nearest
1/3, -1/4, ..., -1/8, by Estrin's scheme, z = zh + zl, computed as

    A = c4 zh + c3,  B = c6 zh + c5,  C = c8 zh + c7,
    high = zh^2 C + B,  p = zh^2 high + A,  tail = zh^2 (zh p + zl)

with zh^2 rounded once, each multiply-add fused (or a product and a sum,
without the fma), to nearest. The claim: tail lies within BOUND of the same
steps done exactly, relative to it, for 2^-300 <= |zh| <= 2^-9 and |zl| <=
2^-53 |zh| (every step normal there). Each run must also fail with the
bound a hair tighter, so that the scripts can fail.

    python3 tests/proofs/log_tail.py [--gappa=gappa]"""

from functools import partial

import gappa

BOUND = {"fused": "5e-16", "separate": "6.2e-16"}  # 2^-50.83, 2^-50.54 found
TIGHTER = {"fused": "4.99e-16", "separate": "6.1e-16"}

C = {
    "c3": "6004799503160661b-54",
    "c4": "-1b-2",
    "c5": "3602879701896397b-54",
    "c6": "-6004799503160661b-55",
    "c7": "2573485501354569b-54",
    "c8": "-1b-3",
}


def script(kind, sign, bound):
    def mul_add(a, b, c):
        return f"rnd({a} * {b} + {c})" if kind == "fused" else f"rnd(rnd({a} * {b}) + {c})"

    zh_range = "[1b-300, 1b-9]" if sign > 0 else "[-1b-9, -1b-300]"
    lines = ["@rnd = float<ieee_64, ne>;", "zh = rnd(Zh);", "zl = rnd(Zl);"]
    lines += [f"{name} = {value};" for name, value in C.items()]
    lines += [
        "sh = rnd(zh * zh);",
        f"A = {mul_add('c4', 'zh', 'c3')};",
        f"B = {mul_add('c6', 'zh', 'c5')};",
        f"C = {mul_add('c8', 'zh', 'c7')};",
        f"high = {mul_add('sh', 'C', 'B')};",
        f"p = {mul_add('sh', 'high', 'A')};",
        f"inner = {mul_add('zh', 'p', 'zl')};",
        "tail = rnd(sh * inner);",
        "shx = zh * zh;",
        "Ax = c4 * zh + c3;",
        "Bx = c6 * zh + c5;",
        "Cx = c8 * zh + c7;",
        "highx = shx * Cx + Bx;",
        "px = shx * highx + Ax;",
        "innerx = zh * px + zl;",
        "tailx = shx * innerx;",
        "y = zh * p + zl;",
        "w = sh * inner;",
        "{ Zh in " + zh_range + " /\\ zl / zh in [-1b-53, 1b-53]",
        "  -> (sh - shx) / shx in ? /\\ (C - Cx) / Cx in ? /\\ (B - Bx) / Bx in ? /\\ (high - highx) / highx in ?",
        "     /\\ (A - Ax) / Ax in ? /\\ (p - px) / px in ? /\\ (inner - innerx) / innerx in ?",
        f"     /\\ (tail - tailx) / tailx in [-{bound}, {bound}] }}",
        # The relative errors of the sums and products, composed; zl as a
        # part of zh, so that the sums' ranges stay away from zero.
        "(inner - innerx) / innerx -> (inner - y) / y * (1 + (y - innerx) / innerx) + (y - innerx) / innerx;",
        "(y - innerx) / innerx -> ((p - px) / px) * (1 / (1 + (zl / zh) / px));",
        "(tail - tailx) / tailx -> (tail - w) / w * (1 + (w - tailx) / tailx) + (w - tailx) / tailx;",
        "(w - tailx) / tailx -> (sh - shx) / shx + (inner - innerx) / innerx"
        " + ((sh - shx) / shx) * ((inner - innerx) / innerx);",
        "zl -> (zl / zh) * zh;",
        "innerx -> zh * (px + zl / zh);",
        "y -> zh * (p + zl / zh);",
    ]
    if kind == "separate":
        lines[lines.index("y = zh * p + zl;")] = "y = rnd(zh * p) + zl;"
        lines.append("(y - innerx) / innerx -> ((rnd(zh * p) - zh * px) / (zh * px)) * (1 / (1 + (zl / zh) / px));")
        lines.remove("(y - innerx) / innerx -> ((p - px) / px) * (1 / (1 + (zl / zh) / px));")
        lines.append("(rnd(zh * p) - zh * px) / (zh * px) -> (rnd(zh * p) - zh * p) / (zh * p) * (p / px) + (p - px) / px;")
        lines[lines.index("y -> zh * (p + zl / zh);")] = "y -> zh * (rnd(zh * p) / zh + zl / zh);"
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    gappa.main(
        (f"{kind}, zh {'>' if sign > 0 else '<'} 0", partial(script, kind, sign), BOUND[kind], TIGHTER[kind])
        for kind in ("fused", "separate")
        for sign in (1, -1)
    )
