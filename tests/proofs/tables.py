# SPDX-License-Identifier: MIT
"""What the table scripts share: a table's C++ source from its rows, and
the command line that prints it or checks a source (and its header)
against it."""

import sys


def source(comment, header, declaration, rows):
    """The source that defines declaration = {rows}, each row of doubles in
    hexadecimal, below the comment's lines."""
    lines = ["// SPDX-License-Identifier: MIT", *comment, f'#include "kernels/{header}"', "", "namespace vqr {", ""]
    lines.append(f"{declaration} = {{")
    lines += ["    {" + ", ".join(x.hex() for x in row) + "}," for row in rows]
    lines += ["};", "", "} // namespace vqr", ""]
    return "\n".join(lines)


def main(make, declares=()):
    """Without arguments prints make(); with the source's path, checks that
    it is make() and that the header beside it holds each of declares."""
    if len(sys.argv) == 1:
        sys.stdout.write(make())
        return
    path = sys.argv[1]
    with open(path) as f:
        if f.read() != make():
            sys.exit(f"{path} is not the table this script makes")
    header = path[: -len(".cpp")] + ".h"
    with open(header) as f:
        text = f.read()
    for line in declares:
        if line not in text:
            sys.exit(f"{header} does not declare {line}")
