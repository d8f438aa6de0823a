"""The flat (continuous uniform) distribution, exact to the bit: numpy ufuncs
over the vqr library's quantiles, CDFs and density.

    >>> import vqr
    >>> vqr.cdf_flat_Pinv(0.25, 10, 2)
    8.0
"""

import ast
import inspect

from ._ufuncs import cdf_flat_P, cdf_flat_Pinv, cdf_flat_Q, cdf_flat_Qinv, pdf_flat

__all__ = ["cdf_flat_Pinv", "cdf_flat_Qinv", "cdf_flat_P", "cdf_flat_Q", "pdf_flat"]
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
