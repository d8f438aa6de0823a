# SPDX-License-Identifier: MIT
"""pip install and pip wheel from a copy of the sources, with no package
index and no build isolation (Debian's pip, setuptools and wheel), then the
package imported from where pip put it, in a fresh interpreter with no
PYTHONPATH and no library installed: it must load the library beside its
extension, and pass the package's tests against that library.

    pip_test.py install|wheel SOURCE_DIR WORK_DIR
"""

import os
import pathlib
import shutil
import subprocess
import sys
import zipfile

# Run in the directory the package is in, so that it is found as the
# current directory, and nothing else of vqr is.
CHECK = r"""
import pathlib, sys
import numpy as np
import vqr
here = pathlib.Path.cwd().resolve()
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
    subprocess.run(command, check=True, **options)


def main():
    how, source, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    # pip builds in the source tree; a copy keeps the real one clean.
    copy = work / "source"
    shutil.copytree(source, copy, ignore=shutil.ignore_patterns(".git", "build", "out", "*.egg-info"))
    target = work / "target"
    pip = [sys.executable, "-m", "pip", "--disable-pip-version-check"]
    os.environ["PIP_ROOT_USER_ACTION"] = "ignore"  # the suite may run as root
    if how == "install":
        run(*pip, "install", "--no-build-isolation", "--no-index", "--no-deps", "--target", target, ".", cwd=copy)
    else:
        run(*pip, "wheel", "--no-build-isolation", "--no-index", "--no-deps", "-w", work / "wheels", ".", cwd=copy)
        (wheel,) = (work / "wheels").glob("vqr-*.whl")
        names = zipfile.ZipFile(wheel).namelist()
        assert "vqr/libvqr.so.1" in names and any(n.startswith("vqr/_ufuncs.") for n in names), names
        assert not wheel.name.endswith("-none-any.whl"), wheel.name
        run(*pip, "install", "--no-index", "--no-deps", "--target", target, wheel)
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH", "VQR_LIBRARY")}
    run(sys.executable, "-c", CHECK, cwd=target, env=env)
    tests = source / "python" / "tests" / "test_vqr.py"
    run(sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", tests, cwd=target,
        env=dict(env, VQR_LIBRARY=str(target / "vqr" / "libvqr.so.1")))


if __name__ == "__main__":
    main()
