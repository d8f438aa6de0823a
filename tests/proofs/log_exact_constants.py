# SPDX-License-Identifier: MIT
"""The exact logarithm's constants (distributions/exact/log_exact.cpp), from
the standard library alone: floor(log(2) 2^4096) and floor(|log(1 + j/32)|
2^320) for j from -9 to 13, each as 2 atanh(p/q) summed in integers with 64
guard bits, its floor checked to be the same at either end of the sum's
error bound, and against decimal's correctly rounded ln. Run without
arguments it prints the arrays' entries; with one, the source's path, it
checks that the source holds them."""

import decimal
import re
import sys

FIRST_J, LAST_J, TABLE_BITS, LN2_BITS = -9, 13, 320, 4096


def floor_log(a, b, bits):
    """floor(|log(a / b)| 2^bits) for integers a, b > 0."""
    p, q, guard = abs(a - b), a + b, bits + 64
    total, power, j = 0, (p << guard) // q, 0
    while power:
        total += power // (2 * j + 1)
        power = power * p * p // (q * q)
        j += 1
    # Each term and power truncated: the sum lies within 2 (j + 1) units
    # of 2^-guard below 2 atanh(p / q) 2^guard.
    low, high = (2 * total) >> 64, (2 * total + 4 * (j + 1)) >> 64
    assert low == high, (a, b)
    decimal.getcontext().prec = bits // 3 + 40
    assert int(abs((decimal.Decimal(a) / decimal.Decimal(b)).ln()) * decimal.Decimal(2) ** bits) == low
    return low


def words(value, count):
    return ", ".join(f"0x{(value >> (64 * i)) & (2**64 - 1):016x}" for i in range(count))


def entries():
    ln2 = words(floor_log(2, 1, LN2_BITS), LN2_BITS // 64)
    table = [words(floor_log(32 + j, 32, TABLE_BITS), TABLE_BITS // 64) for j in range(FIRST_J, LAST_J + 1)]
    return ln2, table


def numbers(text):
    return [int(n, 16) for n in re.findall(r"0x[0-9a-f]{16}", text)]


if __name__ == "__main__":
    ln2, table = entries()
    if len(sys.argv) == 1:
        print(ln2)
        for j, row in zip(range(FIRST_J, LAST_J + 1), table):
            print(f"{{{row}}}, // {j}")
        sys.exit(0)
    source = open(sys.argv[1]).read()
    found_ln2 = re.search(r"ln2_bits\[most_words\] = \{(.*?)\};", source, re.S)
    found_table = re.search(r"log_r_bits\[23\]\[table_words\] = \{(.*?)\n\};", source, re.S)
    if not found_ln2 or not found_table:
        sys.exit(f"{sys.argv[1]} declares no ln2_bits[most_words] or log_r_bits[23][table_words]")
    if numbers(found_ln2.group(1)) != numbers(ln2):
        sys.exit(f"{sys.argv[1]}: ln2_bits is not floor(log(2) 2^{LN2_BITS})")
    if numbers(found_table.group(1)) != numbers(", ".join(table)):
        sys.exit(f"{sys.argv[1]}: log_r_bits is not floor(|log(1 + j/32)| 2^{TABLE_BITS})")
    if "most_words = 64" not in source or "table_words = 5, first_j = -9" not in source:
        sys.exit(f"{sys.argv[1]}: the sizes are not those this script makes")
