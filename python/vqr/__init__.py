"""The flat (continuous uniform) distribution, exact to the bit: numpy ufuncs
over the vqr library's quantiles, CDFs and density.

    >>> import vqr
    >>> vqr.cdf_flat_Pinv(0.25, 10, 2)
    8.0
"""

import ast
import inspect

# One ufunc for each of the library's functions, as _ufuncs.__all__ lists them.
from ._ufuncs import *  # noqa: F403
from ._ufuncs import __all__

__version__ = "@PROJECT_VERSION@"


def _signature(ufunc):
    """The first line of one of these ufuncs' docstrings, read as a signature."""
    Parameter = inspect.Parameter
    line = ufunc.__doc__.partition("\n")[0]
    kind, parameters = Parameter.POSITIONAL_ONLY, []
    for word in line[line.index("(") + 1 : -1].split(", "):
        if word == "/":
            kind = Parameter.POSITIONAL_OR_KEYWORD
        elif word == "*":
            kind = Parameter.KEYWORD_ONLY
        else:
            name, _, default = word.partition("=")
            parameters.append(Parameter(name, kind, default=ast.literal_eval(default) if default else Parameter.empty))
    return inspect.Signature(parameters)
