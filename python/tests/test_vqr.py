# SPDX-License-Identifier: MIT
"""The installed package against the installed C library (through ctypes):
bit for bit, through both inner loops (a and b fixed, which takes the C
array form, and a and b varying), with numpy's broadcasting, out=, where=,
casting and errors."""

import ctypes
import inspect
import math
import os
import pathlib
import pickle
import pydoc
import sys

import numpy as np
import pytest

import vqr

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests"))
import sample_reference  # noqa: E402 (the sampler's model)
from functions import FUNCTIONS, INTERVALS, SAMPLERS, STATISTICS  # noqa: E402 (the library's table)

library = ctypes.CDLL(os.environ["VQR_LIBRARY"])
NAMES = [f.name for f in FUNCTIONS]
for name in NAMES:
    getattr(library, "vqr_" + name).restype = ctypes.c_double
    getattr(library, "vqr_" + name).argtypes = [ctypes.c_double] * 3
for s in STATISTICS:
    getattr(library, "vqr_" + s.name).restype = ctypes.c_double
    getattr(library, "vqr_" + s.name).argtypes = [ctypes.c_double] * 2
for i in INTERVALS:
    getattr(library, "vqr_" + i.name).restype = ctypes.c_double
    getattr(library, "vqr_" + i.name).argtypes = [ctypes.c_double] * 4


def bits(values):
    return np.asarray(values, dtype=np.float64).view(np.uint64)


def same(got, want):
    """Bit for bit, except that where two NaNs meet only NaN is promised."""
    got, want = np.asarray(got, dtype=np.float64), np.asarray(want, dtype=np.float64)
    return got.shape == want.shape and bool(np.all((bits(got) == bits(want)) | (np.isnan(got) & np.isnan(want))))


@pytest.fixture(autouse=True)
def quiet():
    # numpy reports the exception flags that a call raises (invalid for a
    # NaN bound, say); here they are expected.
    with np.errstate(all="ignore"):
        yield


def reference(name, x, a, b):
    x, a, b = np.broadcast_arrays(*(np.asarray(v, dtype=np.float64) for v in (x, a, b)))
    f = getattr(library, "vqr_" + name)
    return np.array([f(*t) for t in zip(x.ravel(), a.ravel(), b.ravel())]).reshape(x.shape)


MAX = np.finfo(np.float64).max
TINY = 5e-324
SPECIALS = [0.0, -0.0, 1.0, 0.5, 1 - 2**-53, 2**-53, TINY, -TINY, MAX, -MAX, math.inf, -math.inf, math.nan,
            np.uint64(0x7FF8000000000123).view(np.float64), 2.0, -1.0, 0.1, 7.0, 10.0, -3.0]
BOUNDS = [(-3.0, 7.0), (10.0, 2.0), (0.0, 1.0), (-MAX, MAX), (1.0, 1.0), (0.0, TINY), (1.0, 1 + 2**-52),
          (-1e300, 1e-300), (0.0, math.inf), (math.nan, 1.0)]


def inputs():
    random = np.random.default_rng(42)
    spread = np.concatenate([random.uniform(-4, 8, 300), random.uniform(0, 1, 300),
                             random.integers(0, 2**64, 300, dtype=np.uint64).view(np.float64)])
    return np.concatenate([np.array(SPECIALS), spread])


@pytest.mark.parametrize("name", NAMES)
def test_bits_of_the_c_functions(name):
    f = getattr(vqr, name)
    x = inputs()
    for a, b in BOUNDS:
        want = reference(name, x, a, b)
        assert same(f(x, a, b), want), (a, b)  # a, b fixed: the array form
        assert same(f(x, np.full_like(x, a), np.full_like(x, b)), want), (a, b)
        assert same(f(x[::-2], a, b), want[::-2]), (a, b)  # strided
        assert same(f(float(x[7]), a, b), want[7])


def test_scalars_give_numpy_scalars():
    r = vqr.cdf_flat_Pinv(0.25, 10, 2)
    assert isinstance(r, np.float64) and r == 8.0
    assert vqr.cdf_flat_Qinv(0.25, 0, 8) == 6.0


def test_broadcasting():
    x = np.linspace(-1, 11, 12).reshape(3, 4)
    a = np.array([[0.0], [1.0], [2.0]])
    for name in NAMES:
        got = getattr(vqr, name)(x, a, 10.0)
        assert got.shape == (3, 4)
        assert same(got, reference(name, x, a, 10.0))
    assert vqr.cdf_flat_P(np.zeros((2, 1, 3)), np.zeros((5, 1)), 1.0).shape == (2, 5, 3)


def test_out_in_place_and_where():
    x = inputs()
    want = reference("cdf_flat_Q", x, -3, 7)
    out = np.empty_like(x)
    assert vqr.cdf_flat_Q(x, -3, 7, out=out) is out
    assert same(out, want)
    y = x.copy()
    vqr.cdf_flat_Q(y, -3, 7, out=y)
    assert same(y, want)
    mask = np.arange(x.size) % 3 == 0
    kept = np.full_like(x, 42.0)
    vqr.cdf_flat_Q(x, -3, 7, out=kept, where=mask)
    assert same(kept[mask], want[mask]) and np.all(kept[~mask] == 42.0)


def test_integers_and_float32_are_cast_to_float64():
    ints = np.arange(-2, 10)
    singles = np.linspace(0, 1, 7, dtype=np.float32)
    for name in NAMES:
        f = getattr(vqr, name)
        assert f(ints, -3, 7).dtype == np.float64
        assert same(f(ints, -3, 7), reference(name, ints, -3, 7))
        assert same(f(singles, np.float32(0.25), 3), reference(name, singles, 0.25, 3))
    assert vqr.pdf_flat(True, 0, 2) == 0.5


@pytest.mark.parametrize("args", [("a", 0, 1), (1j, 0, 1), (np.array(["x"]), 0, 1), (0.5, 0), (0.5, 0, 1, 2, 3)])
def test_what_cannot_be_cast_raises_type_error(args):
    with pytest.raises(TypeError):
        vqr.cdf_flat_P(*args)


def test_nan_passes_through():
    payload = np.uint64(0x7FF8000000000123).view(np.float64)
    x = np.array([0.5, math.nan, payload, 0.25])
    for name in NAMES:
        got = getattr(vqr, name)(x, 0, 1)
        assert np.isnan(got[1]) and np.isnan(got[2]) and not np.isnan(got[0])
    assert np.isnan(vqr.cdf_flat_P(0.5, math.nan, 1)) and np.isnan(vqr.pdf_flat(0.5, 0, math.inf))


def test_the_ends():
    assert bits(vqr.cdf_flat_Pinv(1.0, 5.0, -0.0)) == bits(-0.0)
    assert bits(vqr.cdf_flat_Qinv(-0.0, 5.0, -0.0)) == bits(-0.0)
    assert vqr.cdf_flat_Q(1 - 2**-53, 0, 1) == 2**-53  # 1 - P would give 0 a few ulps below b
    np.testing.assert_array_equal(vqr.cdf_flat_P([-math.inf, -3, 7, math.inf], -3, 7), [0, 0, 1, 1])
    assert vqr.cdf_flat_P(0, -MAX, MAX) == 0.5
    assert vqr.pdf_flat(0, -MAX, MAX) == float.fromhex("0x1p-1025")  # 1 / (2 DBL_MAX), subnormal
    assert vqr.pdf_flat(1, 1, 1) == math.inf


def test_a_ufunc_for_each_function():
    assert vqr.__all__ == NAMES + [i.name for i in INTERVALS] + [s.name for s in STATISTICS] + [
        s.name for s in SAMPLERS]


@pytest.mark.parametrize("name, first", [(f.name, f.arg) for f in FUNCTIONS])
def test_arguments_are_named(name, first):
    f = getattr(vqr, name)
    signature = inspect.signature(f)
    assert list(signature.parameters)[:4] == [first, "a", "b", "out"]
    assert f.__doc__.startswith(f"{name}{signature}\n\n") and "vqr_" + name in f.__doc__
    assert "x1" not in pydoc.render_doc(f, renderer=pydoc.plaintext)
    # The signature is numpy's own: its defaults are what a call without them does.
    defaults = {p.name: p.default for p in signature.parameters.values() if p.default is not p.empty}
    assert same(f(0.1, 3, 2, **defaults), f(0.1, 3, 2))
    assert isinstance(f, np.ufunc) and pickle.loads(pickle.dumps(f)) is f


def test_version():
    assert vqr.__version__.count(".") == 2


def model_draws(seed, a, b):
    """The sampler's model fed the words of numpy's PCG64 from seed."""
    words = iter(np.random.PCG64(seed).random_raw(10**4).tolist())
    a, b = np.broadcast_arrays(np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64))
    return np.array([sample_reference.draw(x, y, words)[0] for x, y in zip(a.ravel().tolist(), b.ravel().tolist())])


@pytest.mark.parametrize("a, b", [(-3.0, 7.0), (1.0, 1 + 2**-50), (0.0, TINY * 5), (MAX, -MAX),
                                  ([0.0, 10.0, -1.0], [[1.0], [2.0]])])
def test_sample_draws_the_words_of_a_numpy_generator(a, b):
    shape = np.broadcast_shapes(np.shape(a), np.shape(b))
    size = shape if shape else (5,)
    want = model_draws(7, np.broadcast_to(a, size), np.broadcast_to(b, size)).reshape(size)
    # A Generator, its bit generator, or a seed for numpy.random.default_rng.
    for rng in (np.random.Generator(np.random.PCG64(7)), np.random.PCG64(7), 7, np.uint8(7)):
        assert same(vqr.sample_flat(rng, a, b, size=size), want)
    out = np.zeros(size)
    assert vqr.sample_flat(np.random.PCG64(7), a, b, out=out) is out and same(out, want)
    strided = np.zeros(size + (2,))[..., 0]
    assert same(vqr.sample_flat(np.random.PCG64(7), a, b, out=strided), want)


def test_sample_defaults_as_generator_uniform():
    # [0, 1) by default, a scalar draw a numpy float64 as the ufuncs give,
    # and a fresh seed for rng=None.
    want = model_draws(3, np.zeros(4), np.ones(4))
    assert same(vqr.sample_flat(np.random.PCG64(3), size=4), want)
    assert same(vqr.sample_flat(np.random.PCG64(3), b=1.0, size=4), want)
    assert same(vqr.sample_flat(3, a=0.0, size=4), want)
    x = vqr.sample_flat(np.random.PCG64(3))
    assert type(x) is np.float64 and same(x, want[0])
    assert type(vqr.sample_flat(3, -3, 7)) is np.float64
    assert str(inspect.signature(vqr.sample_flat)) == "(rng, a=0.0, b=1.0, size=None, out=None)"
    fresh = [vqr.sample_flat(None, size=4) for _ in range(2)]
    assert not same(*fresh) and all(np.all((0 <= x) & (x < 1)) for x in fresh)


@pytest.mark.parametrize("rng", [np.random.RandomState(1), "7", 7.0, np.random.SeedSequence(7),
                                 [7]])
def test_sample_takes_a_generator_a_bit_generator_a_seed_or_none(rng):
    with pytest.raises(TypeError, match="Generator, a BitGenerator, an int seed or None"):
        vqr.sample_flat(rng, 0, 1)


@pytest.mark.parametrize("size", [2.5, "3", (2, 1.5), np.float64(2), [2.0], (b"2",)])
def test_sample_size_is_integers(size):
    # As numpy's Generator: no truncation of a float, no reading of a text.
    with pytest.raises(TypeError):
        vqr.sample_flat(np.random.PCG64(1), 0, 1, size=size)
    with pytest.raises(TypeError):
        np.random.default_rng(1).uniform(0, 1, size=size)


def test_sample_reads_the_bounds_out_overlaps():
    # Draw i lands where bound i + 1 (or i - 1) lies: the bounds are read
    # before any draw is written, as numpy's ufuncs read overlapping inputs.
    lo = np.arange(10.0)
    want = vqr.sample_flat(np.random.PCG64(9), lo, lo + 1)
    for shift in (1, -1):
        buf = np.arange(-1.0, 12.0)
        a = buf[1:11]
        out = buf[1 + shift : 11 + shift]
        got = vqr.sample_flat(np.random.PCG64(9), a, a + 1, out=out)
        assert got is out and same(out, want) and np.all((lo <= out) & (out < lo + 1)), shift
    buf = np.arange(11.0)
    hi = buf[1:]
    assert same(vqr.sample_flat(np.random.PCG64(9), hi - 1, hi, out=buf[:-1]), want)
    # One bound of one element, in out's first element.
    buf = np.array([2.0, 0.0, 0.0, 0.0])
    want = vqr.sample_flat(np.random.PCG64(9), 2.0, [3.0, 4.0, 5.0, 6.0])
    assert same(vqr.sample_flat(np.random.PCG64(9), buf[:1], [3.0, 4.0, 5.0, 6.0], out=buf), want)
    assert np.all((2 <= buf) & (buf < [3, 4, 5, 6]))


def test_sample_shapes_and_errors():
    rng = np.random.default_rng(1)
    x = vqr.sample_flat(rng, 0, 1)
    assert isinstance(x, float) and 0 <= x < 1
    assert vqr.sample_flat(rng, 0, 1, size=np.int64(3)).shape == (3,)
    assert vqr.sample_flat(rng, 0, 1, size=(2, np.int32(3))).shape == (2, 3)
    assert vqr.sample_flat(rng, [0, 1], 2).shape == (2,)
    assert vqr.sample_flat(rng, 0, [[1], [2]], size=(2, 3)).shape == (2, 3)
    assert same(vqr.sample_flat(rng, [1.0, 5.0], [1.0, math.nan]), [1.0, math.nan])
    with pytest.raises(ValueError):
        vqr.sample_flat(rng, [0, 1, 2], 3, size=2)
    with pytest.raises(ValueError):
        vqr.sample_flat(rng, 0, 1, size=3, out=np.empty(2))
    with pytest.raises(TypeError):
        vqr.sample_flat(rng, 0, 1, out=np.empty(2, dtype=np.float32))


@pytest.mark.parametrize("name", [s.name for s in STATISTICS])
def test_statistics_are_the_c_functions(name):
    a, b = np.broadcast_arrays(np.array(SPECIALS)[:, None], np.array(SPECIALS)[None, :])
    f = getattr(library, "vqr_" + name)
    want = np.array([f(x, y) for x, y in zip(a.ravel(), b.ravel())]).reshape(a.shape)
    assert same(getattr(vqr, name)(a, b), want)
    assert same(getattr(vqr, name)(a.T.copy().T, b), want)  # another inner loop's strides


@pytest.mark.parametrize("name", [i.name for i in INTERVALS])
def test_intervals_are_the_c_functions(name):
    x = inputs()
    x0, x1 = x, np.roll(x, 3)  # both orders
    f = getattr(library, "vqr_" + name)
    for a, b in BOUNDS:
        want = np.array([f(u, v, a, b) for u, v in zip(x0, x1)])
        assert same(getattr(vqr, name)(x0, x1, a, b), want), (a, b)  # the array form
        assert same(getattr(vqr, name)(x0, x1, np.full_like(x, a), b), want), (a, b)
        assert same(getattr(vqr, name)(x0[::-2], x1[::-2], a, b), want[::-2]), (a, b)
    signature = inspect.signature(getattr(vqr, name))
    assert list(signature.parameters)[:5] == ["x0", "x1", "a", "b", "out"]
    assert vqr.cdf_flat_interval(0.25, 0.5, 1, 0) == 0.25
