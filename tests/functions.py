"""The library's table of its public functions, VQR_FUNCTIONS in
distributions/functions.h, read from Python: FUNCTIONS holds one Function
per entry, in the table's order. An entry that does not read is an error."""

import collections
import pathlib
import re


class Function(collections.namedtuple("Function", "name command arg kernel version summary")):
    @property
    def quantile(self):
        """Whether the first argument is a probability."""
        return self.arg != "x"


HEADER = pathlib.Path(__file__).resolve().parent.parent / "distributions" / "functions.h"
ENTRY = re.compile(r'X\(\s*(\w+),\s*(\w+),\s*(\w+),\s*([^,"]+?),\s*"([^"]*)",\s*"([^"]*)"\s*\)')


def read(header=HEADER):
    # The macro's one logical line.
    text = header.read_text().partition("#define VQR_FUNCTIONS(X)")[2].replace("\\\n", " ").partition("\n")[0]
    functions = [Function(*entry.groups()) for entry in ENTRY.finditer(text)]
    if not functions or len(functions) != text.count("X("):
        raise ValueError(f'{header}: an entry does not read as X(NAME, COMMAND, ARG, KERNEL, "VERSION", "SUMMARY")')
    return functions


FUNCTIONS = read()
