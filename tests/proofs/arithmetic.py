# SPDX-License-Identifier: MIT
"""The quantiles' arithmetic, written once: what the proofs encode, and what
check_arithmetic.py holds against the library, bit for bit.

Each function is a list of steps (name, operation, operands); every step is
one IEEE 754 binary64 operation rounded in the mode at hand, "fma" rounding
x*y + z once. The operands are the function's arguments (p, a, b), the
constant one, or earlier steps; the last step is the result. The endpoints
(p == 1 or p == 0 return a bound untouched) are not arithmetic and are
left out: the proofs are about p strictly between 0 and 1."""

from fractions import Fraction
import math
import struct

FUNCTIONS = {
    # fma(1 - P, a, P * b)
    "Pinv": [("w", "sub", "one", "p"), ("t", "mul", "p", "b"), ("x", "fma", "w", "a", "t")],
    # fma(Q, a, (1 - Q) * b)
    "Qinv": [("w", "sub", "one", "p"), ("t", "mul", "w", "b"), ("x", "fma", "p", "a", "t")],
}

MODES = {"nearest": "RNE", "downward": "RTN", "upward": "RTP", "toward zero": "RTZ"}

MAX = struct.unpack("<d", struct.pack("<Q", 0x7FEFFFFFFFFFFFFF))[0]


# Exact evaluation, for the check against the library.

def round_binary64(value, mode):
    """value (a Fraction) rounded to a double in mode, subnormals and
    overflow included."""
    if value == 0:
        return 0.0  # the sign of an exact zero is left to the caller
    sign = -1 if value < 0 else 1
    v = abs(value)
    e = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2) ** e > v:
        e -= 1
    quantum_exponent = max(e, -1022) - 52
    scaled = v / Fraction(2) ** quantum_exponent
    low = math.floor(scaled)
    rest = scaled - low
    if mode == "nearest":
        up = rest > Fraction(1, 2) or (rest == Fraction(1, 2) and low % 2 == 1)
    elif mode == "toward zero":
        up = False
    elif mode == "upward":
        up = rest != 0 and sign > 0
    else:
        up = rest != 0 and sign < 0
    m = low + (1 if up else 0)
    if m * Fraction(2) ** quantum_exponent > MAX:
        overflows = mode == "nearest" or (mode == "upward" and sign > 0) or (mode == "downward" and sign < 0)
        return sign * (math.inf if overflows else MAX)
    return sign * float(m * Fraction(2) ** quantum_exponent)


def signed_zero(op, x, y, z, mode):
    """The sign of an exact zero result: negative only where IEEE 754 says."""
    if op == "mul":
        return math.copysign(0.0, x) * math.copysign(1.0, y)
    if op == "sub":
        x, y = x, -y
    elif op == "fma":
        x, y = math.copysign(0.0, x) * math.copysign(1.0, y), z
    if math.copysign(1, x) == math.copysign(1, y) and x == 0 and y == 0:
        return x
    return -0.0 if mode == "downward" else 0.0


def evaluate(function, p, a, b, mode):
    """Every step's value for p strictly inside (0, 1), from exact rationals
    rounded once; the result is the last."""
    values = {"p": p, "a": a, "b": b, "one": 1.0}
    for name, op, *args in FUNCTIONS[function]:
        x, y, z = [values[n] for n in args] + [0.0] * (3 - len(args))
        if not all(map(math.isfinite, (x, y, z))):
            result = {"sub": x - y, "mul": x * y, "fma": x * y + z}[op]
        else:
            exact = {"sub": Fraction(x) - Fraction(y), "mul": Fraction(x) * Fraction(y),
                     "fma": Fraction(x) * Fraction(y) + Fraction(z)}[op]
            result = round_binary64(exact, mode) if exact != 0 else signed_zero(op, x, y, z, mode)
        values[name] = result
    return values


def result(function, p, a, b, mode):
    return evaluate(function, p, a, b, mode)[FUNCTIONS[function][-1][0]]


# SMT-LIB terms.

def fp_literal(x):
    bits = struct.unpack("<Q", struct.pack("<d", x))[0]
    return f"(fp #b{bits >> 63} #b{(bits >> 52) & 0x7FF:011b} #x{bits & ((1 << 52) - 1):013x})"


def smt_term(function, mode, p="p", a="a", b="b"):
    """The result as one SMT-LIB term over the given operand terms."""
    rm = MODES[mode]
    terms = {"p": p, "a": a, "b": b, "one": fp_literal(1.0)}
    for name, op, *args in FUNCTIONS[function]:
        operands = " ".join(terms[n] for n in args)
        terms[name] = f"(fp.{op} {rm} {operands})"
    return terms[FUNCTIONS[function][-1][0]]
