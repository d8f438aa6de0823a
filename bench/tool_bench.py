# SPDX-License-Identifier: MIT
"""vqr-flat streaming from a file: nanoseconds per line, best of five runs,
for each function, printing shortest decimals and C hexadecimal.

    /usr/bin/python3 bench/tool_bench.py build/bench/tools/vqr-flat [lines]

The input is seeded: probabilities and values written as shortest decimals,
one a line, as another program would write them."""

import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from functions import FUNCTIONS  # noqa: E402 (the library's table)


def main():
    tool = sys.argv[1]
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 10**6
    rng = random.Random(1)
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "in.txt")
        with open(path, "w") as f:
            f.writelines(f"{rng.random()!r}\n" for _ in range(lines))
        print(f"{lines} lines; ns per line, best of 5\n")
        print("| function | decimal | --hex |")
        print("|---|---|---|")
        for function in (f.command for f in FUNCTIONS):
            row = []
            for options in ([], ["--hex"]):
                best = float("inf")
                for _ in range(5):
                    with open(path, "rb") as source:
                        start = time.perf_counter()
                        subprocess.run([tool, *options, function, "-", "0", "1"], stdin=source,
                                       stdout=subprocess.DEVNULL, check=True)
                        best = min(best, time.perf_counter() - start)
                row.append(f"{best / lines * 1e9:.0f}")
            print(f"| {function} | {' | '.join(row)} |")


if __name__ == "__main__":
    main()
