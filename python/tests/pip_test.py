# SPDX-License-Identifier: MIT
"""pip install and pip wheel from a copy of the sources, with no package
index and no build isolation (Debian's pip, setuptools and wheel), then the
package imported from where pip put it, in a fresh interpreter with no
PYTHONPATH and no library installed: it must load the library beside its
extension, and pass the package's tests against that library.

install follows the README: a virtual environment that sees Debian's
packages, built where PATH has ninja but no make; before it, one that does
not see them must fail in one line that says what to do. wheel builds with
make, and checks the wheel's metadata: the licence and the numpy it needs.

    pip_test.py install|wheel SOURCE_DIR WORK_DIR
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import zipfile

import numpy

# Run with the directory the package should be in; nothing else of vqr may
# be found.
CHECK = r"""
import pathlib, sys
import numpy as np
import vqr
here = pathlib.Path(sys.argv[1]).resolve()
assert pathlib.Path(vqr.__file__).resolve().parent == here / "vqr", vqr.__file__
loaded = {pathlib.Path(line.split()[-1]) for line in open("/proc/self/maps") if "libvqr" in line}
assert loaded == {here / "vqr" / "libvqr.so.1"}, loaded
assert vqr.cdf_flat_Pinv(0.25, 10, 2) == 8.0
assert vqr.cdf_flat_Q(1 - 2**-53, 0.0, 1.0) == 2**-53
x = vqr.cdf_flat_Pinv(np.array([0.0, 0.5, 1.0]), -3.0, 7.0)
assert x.tobytes() == np.array([-3.0, 2.0, 7.0]).tobytes(), x
print("vqr", vqr.__version__, "from", vqr.__file__)
"""


def run(*command, **options):
    print("+", " ".join("<check>" if c is CHECK else str(c) for c in command), flush=True)
    return subprocess.run(command, check=options.pop("check", True), **options)


def path_without_make(work):
    """A PATH with everything on this one but make."""
    farm = work / "path-without-make"
    farm.mkdir()
    for directory in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for entry in os.scandir(directory):
            name = entry.name
            if name not in ("make", "gmake") and not (farm / name).exists() and os.access(entry.path, os.X_OK):
                (farm / name).symlink_to(entry.path)
    return str(farm)


def venv(where, *options):
    run(sys.executable, "-m", "venv", *options, where)
    return str(where / "bin" / "python")


def check_metadata(wheel):
    with zipfile.ZipFile(wheel) as z:
        names = z.namelist()
        assert "vqr/libvqr.so.1" in names and any(n.startswith("vqr/_ufuncs.") for n in names), names
        (info,) = {n.split("/")[0] for n in names if ".dist-info/" in n}
        metadata = z.read(f"{info}/METADATA").decode()
        assert f"{info}/LICENSE" in names and "MIT License" in z.read(f"{info}/LICENSE").decode(), names
    assert re.search(r"^(License: MIT|License-Expression: MIT)$", metadata, re.M), metadata
    assert "Classifier: License :: OSI Approved :: MIT License" in metadata, metadata
    # From the numpy built against to the next major release.
    (need,) = re.findall(r"^Requires-Dist: numpy \(?([^)\n]*)\)?$", metadata, re.M)
    major, minor = map(int, numpy.__version__.split(".")[:2])
    assert sorted(need.split(",")) == sorted([f">={major}.{minor}", f"<{major + 1}"]), need


def main():
    how, source, work = sys.argv[1], pathlib.Path(sys.argv[2]).resolve(), pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    # pip builds in the source tree; a copy keeps the real one clean.
    copy = work / "source"
    shutil.copytree(source, copy, ignore=shutil.ignore_patterns(".git", "build", "out", "*.egg-info"))
    os.environ["PIP_ROOT_USER_ACTION"] = "ignore"  # the suite may run as root
    os.environ.pop("CMAKE_GENERATOR", None)
    pip = ["-m", "pip", "--disable-pip-version-check"]
    if how == "install":
        # Without Debian's numpy, pip would have to fetch one.
        bare = venv(work / "bare")
        r = run(bare, *pip, "install", "--no-build-isolation", "--no-index", ".", cwd=copy, check=False,
                capture_output=True, text=True)
        said = [line.strip() for line in (r.stdout + r.stderr).splitlines() if line.strip().startswith("vqr: ")]
        assert r.returncode != 0 and len(said) == 1 and "--system-site-packages" in said[0], r.stdout + r.stderr
        print(said[0])
        python = venv(work / "env", "--system-site-packages")
        env = dict(os.environ, PATH=path_without_make(work))
        run(python, *pip, "install", "--no-build-isolation", "--no-index", ".", cwd=copy, env=env)
        target = pathlib.Path(run(python, "-c", "import sysconfig; print(sysconfig.get_path('platlib'))",
                                  capture_output=True, text=True).stdout.strip())
        cwd = work
    else:
        python = sys.executable
        run(python, *pip, "wheel", "--no-build-isolation", "--no-index", "--no-deps", "-w", work / "wheels", ".",
            cwd=copy)
        (wheel,) = (work / "wheels").glob("vqr-*.whl")
        assert not wheel.name.endswith("-none-any.whl"), wheel.name
        check_metadata(wheel)
        target = work / "target"
        run(python, *pip, "install", "--no-index", "--no-deps", "--target", target, wheel)
        cwd = target
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH", "VQR_LIBRARY")}
    run(python, "-c", CHECK, target, cwd=cwd, env=env)
    tests = source / "python" / "tests" / "test_vqr.py"
    run(python, "-m", "pytest", "-q", "-p", "no:cacheprovider", tests, cwd=cwd,
        env=dict(env, VQR_LIBRARY=str(target / "vqr" / "libvqr.so.1")))


if __name__ == "__main__":
    main()
