# SPDX-License-Identifier: MIT
"""The Markdown of the sources renders as written: every row of a table
begins and ends with a pipe and has as many cells as its header (a pipe
inside a cell, as in |a|, must be escaped or inside a code span), and, with
--mdl, Markdown lint finds nothing under the project's style.

    markdown.py ROOT [--mdl=mdl --style=markdown_style.rb]
"""

import argparse
import pathlib
import re
import subprocess
import sys


def cells(row):
    """The cells of a table row, code spans and escaped pipes kept whole."""
    row = re.sub(r"`[^`]*`", "code", row.replace("\\|", "escaped"))
    return row.strip().strip("|").split("|")


def table_problems(path, text):
    problems = []
    table = None
    for number, line in enumerate(text.splitlines(), 1):
        if not line.startswith("|"):
            table = None
            continue
        if table is None:
            table = len(cells(line))
        elif not line.rstrip().endswith("|") or len(cells(line)) != table:
            problems.append(f"{path}:{number}: a row of {len(cells(line))} cells in a table of {table},"
                            " or text after its last pipe")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", type=pathlib.Path)
    parser.add_argument("--mdl")
    parser.add_argument("--style")
    args = parser.parse_args()
    files = sorted(p for p in args.root.rglob("*.md")
                   if not any(part.startswith(".") or part.startswith("build") for part in p.relative_to(args.root).parts))
    problems = []
    for path in files:
        problems += table_problems(path.relative_to(args.root), path.read_text(encoding="utf-8"))
    if args.mdl:
        lint = subprocess.run([args.mdl, "--style", args.style, *map(str, files)], cwd=args.root,
                              capture_output=True, text=True)
        if lint.returncode != 0:
            problems.append(lint.stdout + lint.stderr)
    print("\n".join(problems) or f"{len(files)} Markdown files, every table whole"
          + (", and mdl finds nothing" if args.mdl else ""))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
