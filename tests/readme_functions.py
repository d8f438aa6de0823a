# SPDX-License-Identifier: MIT
"""The README's table of the public functions, made from the library's
table (distributions/api/functions.h, through functions.py): each function's C
declaration and array form, its name in the Python package, its vqr-flat
command, the version that first exported it and its one-line contract.

    readme_functions.py README.md           fails unless the README's table is this one
    readme_functions.py --write README.md   puts this one in its place
"""

import pathlib
import sys

from functions import FUNCTIONS, INTERVALS, QUERIES, SAMPLERS, STATISTICS

BEGIN = "<!-- The table of the functions, made from distributions/api/functions.h by tests/readme_functions.py. -->"
END = "<!-- End of the table of the functions. -->"


def since(version):
    return version.removeprefix("VQR_")


def cell(text):
    return text.replace("|", "\\|")


def table():
    rows = ["| C function | array form | Python `vqr.` | `vqr-flat` | since | contract |", "|---|---|---|---|---|---|"]
    for f in FUNCTIONS:
        exactness = "defined arithmetic, proven bounds" if f.quantile else "correctly rounded"
        rows.append(f"| `vqr_{f.name}({f.arg}, a, b)` | `vqr_{f.name}_array` | `{f.name}` | `{f.command} {f.arg} a b` "
                    f"| {since(f.version)} | {cell(f.summary)}; {exactness} |")
    for i in INTERVALS:
        rows.append(f"| `vqr_{i.name}(x0, x1, a, b)` | `vqr_{i.name}_array` | `{i.name}` | `{i.command} x0 x1 a b` "
                    f"| {since(i.version)} | {cell(i.summary)}; correctly rounded |")
    for s in SAMPLERS:
        rows.append(f"| `vqr_{s.name}(next, state, a, b)` | `vqr_{s.name}_array` | `{s.name}(rng, a, b, size)` "
                    f"| `{s.command} N a b` | {since(s.version)} "
                    f"| {cell(s.summary.replace('N draws', 'draws').replace(', one a line', ''))}: "
                    "each double with exactly its probability |")
    for s in STATISTICS:
        rows.append(f"| `vqr_{s.name}(a, b)` | | `{s.name}` | `{s.command} a b` | {since(s.version)} "
                    f"| {cell(s.summary)}; correctly rounded |")
    for q in QUERIES:
        rows.append(f"| `vqr_{q.name}(void)` | | | `--{q.name}` | {since(q.version)} | {cell(q.summary)} |")
    return "\n".join(rows)


def main():
    write = sys.argv[1] == "--write"
    readme = pathlib.Path(sys.argv[-1])
    text = readme.read_text(encoding="utf-8")
    if text.count(BEGIN) != 1 or text.count(END) != 1:
        sys.exit(f"{readme} has no one place for the table, between\n{BEGIN}\nand\n{END}")
    head, rest = text.split(BEGIN)
    old, tail = rest.split(END)
    new = f"\n{table()}\n"
    if write:
        readme.write_text(f"{head}{BEGIN}{new}{END}{tail}", encoding="utf-8")
    elif old != new:
        sys.exit(f"{readme}'s table of the functions is not the library's; run\n"
                 f"  python3 tests/readme_functions.py --write README.md\nto make it so")
    print(f"{readme}: the table of the {len(FUNCTIONS) + len(INTERVALS) + len(SAMPLERS) + len(STATISTICS) + len(QUERIES)} entries is the library's")


if __name__ == "__main__":
    main()
