# SPDX-License-Identifier: MIT
"""The manual pages: mandoc's lint finds nothing, every exported function
has a page or a link, and the tool's page says what its --help says (the
same commands and options) and shows examples that the tool bears out."""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile


def rendered(mandoc, root, page):
    text = subprocess.run([mandoc, "-T", "ascii", page], cwd=root, capture_output=True, text=True, check=True).stdout
    return re.sub(".\b", "", text)


def tagged(listing, indent):
    """The options that begin the lines of a listing ("-h, --help  text")."""
    options = []
    for line in listing.splitlines():
        if line.startswith(indent + "-"):
            options += re.match(r"-[^\s,]*(?:, -[^\s,]*)*", line.strip()).group(0).split(", ")
    return options


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mandoc", required=True)
    parser.add_argument("--exports", required=True)
    parser.add_argument("--tool")
    parser.add_argument("pages", nargs="+")
    args = parser.parse_args()
    problems = []

    with tempfile.TemporaryDirectory() as root:
        # Laid out as a man tree, links as links.
        pages = []
        for page in map(pathlib.Path, args.pages):
            section = pathlib.Path(root, "man" + page.suffix[1:])
            section.mkdir(exist_ok=True)
            shutil.copy(page, section, follow_symlinks=False)
            pages.append(f"{section.name}/{page.name}")
        for page in pages:
            lint = subprocess.run([args.mandoc, "-T", "lint", "-W", "warning", page], cwd=root,
                                  capture_output=True, text=True)
            if lint.returncode != 0 or lint.stdout or lint.stderr:
                problems.append(f"mandoc -T lint {page}:\n{lint.stdout}{lint.stderr}")

        documented = {pathlib.Path(p).stem for p in pages if p.startswith("man3/")}
        exported = set(re.findall(r"^\s+(vqr_\w+);", pathlib.Path(args.exports).read_text(), re.M))
        for name in sorted(exported - documented):
            problems.append(f"{name} has no page or link")

        if args.tool:
            page = rendered(args.mandoc, root, "man1/vqr-flat.1")
            help_text = subprocess.run([args.tool, "--help"], capture_output=True, text=True, check=True).stdout
            commands = re.findall(r"vqr-flat \[--hex\] (\w+) ", help_text)
            options = tagged(help_text.split("Options:")[1].split("\n\n")[0], "  ")
            synopsis = page.split("DESCRIPTION")[0]
            for command in commands:
                if not re.search(rf"vqr-flat \[--hex\] {command} ", synopsis):
                    problems.append(f"the page's synopsis lacks {command}")
            listed = tagged(page.split("The options are:")[1].split("EXIT STATUS")[0], " " * 5)
            if listed != options:
                problems.append(f"options: --help has {options}, the page {listed}")
            exit_help = " ".join(help_text.split("Exit status:")[1].split())
            exit_page = " ".join(page.split("EXIT STATUS")[1].split("EXAMPLES")[0].split())
            if exit_help != exit_page:
                problems.append(f"exit status: --help says {exit_help!r}, the page {exit_page!r}")
            # Every example runs as shown.
            examples = page.split("EXAMPLES")[1].split("SEE ALSO")[0]
            for command, output in re.findall(r"\$ (.+)\n((?:(?!\s+\$).*\n)*?)(?=\s+\$|\s*$)", examples):
                pipeline = command.replace("vqr-flat", f"'{args.tool}'")
                got = subprocess.run(pipeline, shell=True, capture_output=True, text=True).stdout
                want = "".join(line.strip() + "\n" for line in output.splitlines() if line.strip())
                if got != want:
                    problems.append(f"example {command!r} prints {got!r}, the page says {want!r}")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
