# SPDX-License-Identifier: MIT
"""The flat (continuous uniform) distribution, defined to the bit: numpy ufuncs
over the vqr library's quantiles, CDFs, density, log space, moments and
entropy, and its exact sampler.

    >>> import vqr
    >>> vqr.cdf_flat_Pinv(0.25, 10, 2)
    8.0
"""

import ast
import inspect
import numbers
import operator

import numpy as np

from . import _ufuncs

# One ufunc for each of the library's functions, as _ufuncs.__all__ lists them.
from ._ufuncs import *  # noqa: F403

__all__ = [*_ufuncs.__all__, "sample_flat"]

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


def _bit_generator(rng):
    """The bit generator whose words the draws take: rng's own, or a new
    one from numpy.random.default_rng for an int seed or None."""
    if isinstance(rng, np.random.Generator):
        return rng.bit_generator
    if isinstance(rng, np.random.BitGenerator):
        return rng
    if rng is None or isinstance(rng, numbers.Integral):
        return np.random.default_rng(rng).bit_generator
    raise TypeError("rng must be a numpy.random.Generator, a BitGenerator, an int seed or None, "
                    f"not {type(rng).__name__}")


def _shape(size):
    """size as a shape: an integer or a sequence of integers, as numpy's Generator takes it."""
    try:
        return (operator.index(size),)
    except TypeError:
        pass
    if isinstance(size, (str, bytes)):
        raise TypeError(f"size must be an integer or a sequence of integers, not {type(size).__name__}")
    return tuple(operator.index(n) for n in size)


def sample_flat(rng, a=0.0, b=1.0, size=None, out=None):
    """Draws from the flat distribution on [min(a, b), max(a, b)), exact:
    each double of the interval with exactly its probability, the upper
    bound never (vqr_sample_flat, bit for bit).

    rng is a numpy.random.Generator or BitGenerator, whose 64-bit words
    the draws take (holding its lock), so that a seed reproduces them; or
    an int seed or None, for numpy.random.default_rng. a and b, [0, 1) by
    default, broadcast as numpy's Generator.uniform broadcasts them, with
    size or out giving the shape; draws fill it in C order, and where out
    overlaps a bound, the bound is read before any draw is written. A
    numpy.float64 where size, out and the bounds are all scalars, else an
    array (out, if given)."""
    generator = _bit_generator(rng)
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    if out is not None:
        if not isinstance(out, np.ndarray) or out.dtype != np.float64:
            raise TypeError("out must be a float64 array")
        if size is not None and _shape(size) != out.shape:
            raise ValueError(f"size {size} is not out's shape {out.shape}")
        shape = out.shape
    elif size is not None:
        shape = _shape(size)
    else:
        shape = np.broadcast_shapes(a.shape, b.shape)
    if np.broadcast_shapes(a.shape, b.shape, shape) != shape:
        raise ValueError(f"bounds of shapes {a.shape} and {b.shape} do not broadcast to {shape}")
    bounds = [x if x.size == 1 else np.broadcast_to(x, shape) for x in (a, b)]
    direct = out is not None and out.flags.c_contiguous and out.flags.writeable
    target = out if direct else np.empty(shape)
    # A bound that shares memory with the draws is copied first.
    bounds = [np.array(x) if direct and np.may_share_memory(x, out) else np.ascontiguousarray(x) for x in bounds]
    with generator.lock:
        _ufuncs._sample_flat(generator.capsule, bounds[0], bounds[1], target)
    if out is not None:
        if not direct:
            out[...] = target
        return out
    return target[()] if shape == () else target
