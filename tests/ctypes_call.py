# SPDX-License-Identifier: MIT
"""The shared library called from Python through ctypes."""

import ctypes
import struct
import sys

lib = ctypes.CDLL(sys.argv[1])
Pinv = lib.vqr_cdf_flat_Pinv
Qinv = lib.vqr_cdf_flat_Qinv
for f in (Pinv, Qinv):
    f.argtypes = [ctypes.c_double] * 3
    f.restype = ctypes.c_double

CASES = [
    (Pinv, 0.25, 10.0, 2.0, "0x1p+3"),
    (Qinv, 0.25, 0.0, 8.0, "0x1.8p+2"),
    (Pinv, 0.1, 3.0, 2.0, "0x1.7333333333333p+1"),
    (Qinv, 0.9, 3.0, 2.0, "0x1.7333333333333p+1"),
    (Pinv, 1.0, 3.0, -0.0, "-0x0p+0"),
    (Qinv, 1.0, -0.0, 3.0, "-0x0p+0"),
]

failures = 0
for f, p, a, b, want in CASES:
    got = f(p, a, b)
    if struct.pack("<d", got) != struct.pack("<d", float.fromhex(want)):
        print(f"{f.__name__}({p!r}, {a!r}, {b!r}) = {got.hex()}, want {want}")
        failures += 1
print(f"{len(CASES) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
