# SPDX-License-Identifier: MIT
"""The library's table of its public functions, VQR_FUNCTIONS,
VQR_SAMPLERS, VQR_STATISTICS, VQR_INTERVALS and VQR_QUERIES in
distributions/api/functions.h, read from Python: FUNCTIONS holds one
Function per entry of the first, SAMPLERS one Sampler per entry of the
second, STATISTICS one Statistic per entry of the third, INTERVALS one
Interval per entry of the fourth, QUERIES one Query per entry of the last,
in the table's order. An entry that does not read is an error."""

import collections
import pathlib
import re


class Function(collections.namedtuple("Function", "name command arg kernel version summary")):
    @property
    def quantile(self):
        """Whether the first argument is a probability (a quantile of the
        defined arithmetic)."""
        return self.arg in ("P", "Q")

    @property
    def log_quantile(self):
        """Whether the first argument is the logarithm of a probability."""
        return self.arg in ("lp", "lq")


Sampler = collections.namedtuple("Sampler", "name command version summary")
Statistic = collections.namedtuple("Statistic", "name command kernel version summary")
Query = collections.namedtuple("Query", "name type version summary")
Interval = collections.namedtuple("Interval", "name command kernel version summary")

HEADER = pathlib.Path(__file__).resolve().parent.parent / "distributions" / "api" / "functions.h"
ENTRY = re.compile(r'X\(\s*(\w+),\s*(\w+),\s*(\w+),\s*([^,"]+?),\s*"([^"]*)",\s*"([^"]*)"\s*\)')
SAMPLER = re.compile(r'X\(\s*(\w+),\s*(\w+),\s*"([^"]*)",\s*"([^"]*)"\s*\)')
STATISTIC = re.compile(r'X\(\s*(\w+),\s*(\w+),\s*([^,"]+?),\s*"([^"]*)",\s*"([^"]*)"\s*\)')
QUERY = re.compile(r'X\(\s*(\w+),\s*(\w+),\s*"([^"]*)",\s*"([^"]*)"\s*\)')


def read(macro="VQR_FUNCTIONS", entry=ENTRY, kind=Function, header=HEADER):
    # The macro's one logical line.
    text = header.read_text().partition(f"#define {macro}(X)")[2].replace("\\\n", " ").partition("\n")[0]
    entries = [kind(*e.groups()) for e in entry.finditer(text)]
    if not entries or len(entries) != text.count("X("):
        raise ValueError(f"{header}: an entry of {macro} does not read as X({', '.join(kind._fields).upper()})")
    return entries


FUNCTIONS = read()
SAMPLERS = read("VQR_SAMPLERS", SAMPLER, Sampler)
STATISTICS = read("VQR_STATISTICS", STATISTIC, Statistic)
QUERIES = read("VQR_QUERIES", QUERY, Query)
INTERVALS = read("VQR_INTERVALS", STATISTIC, Interval)
