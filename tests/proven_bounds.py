# SPDX-License-Identifier: MIT
"""The proven error bounds, stated alike wherever they are stated: the
header, the quantiles' manual page, docs/accuracy.md and the README each
hold the sentences below, and docs/accuracy.md the whole table, all
written out here from the bounds the proofs hold themselves to
(tests/proofs/bounds.py). A changed verdict, or a changed number in any of
those files, fails this test until all of them agree again.

    proven_bounds.py SOURCE_DIR
"""

import fractions
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "proofs"))
import bounds  # noqa: E402

MODES = ["nearest", "upward", "downward", "toward zero"]
LOWEST, HIGHEST = bounds.BINADES.start, bounds.BINADES.stop


def claims():
    """(function, mode, binades, bound) for every proven claim."""
    for f, mode, binades, bound in bounds.BOUNDS:
        yield f, mode, binades, bound
    for mode, binades, bound in bounds.LONG_BOUNDS:
        yield "Pinv", mode, binades, bound


def pieces():
    """{(function, mode): [(first e, last e + 1, bound)]}: the least proven
    bound in each binade, binades with the same bound taken together."""
    best = {}
    for f, mode, binades, (numerator, exponent) in claims():
        for e in binades:
            value = fractions.Fraction(numerator) * fractions.Fraction(2) ** exponent
            key = (f, mode, e)
            best[key] = min(best.get(key, value), value)
    out = {}
    for f in ("Pinv", "Qinv"):
        for mode in MODES:
            runs = []
            for e in bounds.BINADES:
                value = best[(f, mode, e)]  # every binade has a proven bound
                if runs and runs[-1][2] == value:
                    runs[-1][1] = e + 1
                else:
                    runs.append([e, e + 1, value])
            out[(f, mode)] = [tuple(r) for r in runs]
    return out


def number(value):
    return f"{float(value):g}"


def where(first, stop):
    if first == LOWEST and stop == HIGHEST:
        return "every binade"
    if first == LOWEST:
        return f"below 2^{stop}"
    if stop == HIGHEST:
        return f"from 2^{first} on"
    return f"[2^{first}, 2^{stop})"


def table(p):
    rows = ["| function | rounding | max(\\|a\\|, \\|b\\|) | proven bound (ulps) |", "|---|---|---|---|"]
    for (f, mode), runs in p.items():
        for first, stop, value in runs:
            rows.append(f"| `{f}` | {'to nearest' if mode == 'nearest' else mode} | {where(first, stop)} | {number(value)} |")
    return "\n".join(rows)


def sentences(p):
    """The bounds in brief, as the header words them: for each function the
    bound to nearest (with its one step), the largest upward and downward
    (which agree) and toward zero, and the directed modes' bound on the
    highest binades, where they share one."""
    def largest(f, mode):
        return max(v for _, _, v in p[(f, mode)])

    out = []
    for f in ("Pinv", "Qinv"):
        nearest = p[(f, "nearest")]
        assert largest(f, "upward") == largest(f, "downward"), "say upward and downward apart"
        directed = f"{number(largest(f, 'upward'))} upward and downward, {number(largest(f, 'toward zero'))} toward zero"
        tops = {p[(f, mode)][-1] for mode in MODES[1:]}
        if len(nearest) == 1:
            text = f"{number(nearest[0][2])} ulps of max(|a|, |b|) to nearest, {directed}"
        else:
            assert len(nearest) == 2, "say the bound to nearest in more steps"
            (_, step, low), (_, _, high) = nearest
            text = (f"within {number(high)} ulps of max(|a|, |b|) of the exact quantile to nearest "
                    f"({number(low)} for max(|a|, |b|) below 2^{step}), {directed}")
        if len(tops) == 1 and len(p[(f, "upward")]) > 1:
            (first, _, value), = tops
            text += f", and {number(value)} in these three modes for max(|a|, |b|) from 2^{first} on"
        out.append(text)
    return out


def normalized(path):
    """The prose of a C header, a manual page or Markdown, one line of plain
    words: no comment stars, roff escapes and requests, or backticks."""
    text = path.read_text()
    if path.suffix == ".3":
        text = re.sub(r"^\.(?:Fn|Fa|Nm) (\S+)(?: ([,.;:)]))?$", r"\1\2", text, flags=re.M)
        text = re.sub(r"^\.[A-Z][a-z].*$", "", text, flags=re.M)
        text = text.replace("\\-", "-").replace("\\(mu", "*").replace("\\(+-", "+-").replace("\\&", "")
    text = re.sub(r"^\s*/?\*+/?", "", text, flags=re.M)
    text = text.replace("`", "").replace("\u2212", "-").replace("\\|", "|")
    return " ".join(text.split())


def main():
    source = pathlib.Path(sys.argv[1])
    p = pieces()
    want = sentences(p)
    failed = False
    for name in ("include/vqr/flat.h", "man/vqr_cdf_flat_Pinv.3", "docs/accuracy.md", "README.md"):
        text = normalized(source / name)
        for sentence in want:
            if sentence not in text:
                print(f"{name}: does not say: {sentence}")
                failed = True
    accuracy = (source / "docs" / "accuracy.md").read_text()
    if table(p) not in accuracy:
        print(f"docs/accuracy.md: does not hold the table of the proven bounds:\n{table(p)}")
        failed = True
    print("\n".join(want))
    print("stated alike in the header, the manual page, docs/accuracy.md and the README:", not failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
