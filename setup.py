# SPDX-License-Identifier: MIT
"""The Python package, built by CMake: the library and the extension
vqr._ufuncs, with the library beside the extension, which finds it by its
run path ($ORIGIN). Needs cmake, a C++17 compiler and make or ninja on
PATH, and numpy for this interpreter. The version is the header's; the
numpy it needs, from the one it is built against."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def version():
    header = (ROOT / "include" / "vqr" / "flat.h").read_text()
    return ".".join(re.search(rf"#define VQR_VERSION_{part} (\d+)", header)[1] for part in ("MAJOR", "MINOR", "PATCH"))


def numpy_advice():
    """Where numpy is missing, what to do, in one line. A virtual environment
    that does not see the system's packages would have pip fetch numpy,
    which needs a package index."""
    config = pathlib.Path(sys.prefix, "pyvenv.cfg")
    isolated = config.exists() and not re.search(r"^include-system-site-packages\s*=\s*true\s*$",
                                                  config.read_text(), re.M | re.I)
    if isolated:
        return (f"make the virtual environment {sys.prefix} again with python3 -m venv --system-site-packages, "
                "to use Debian's python3-numpy (or pip install numpy into it from a package index)")
    return "install Debian's python3-numpy (or pip install numpy from a package index)"


def numpy_requirement():
    """numpy from the release built against (its C interface runs on later
    ones, not on earlier ones) to the next major release, whose interface
    may differ; 1.20 at least, for numpy.broadcast_shapes."""
    try:
        import numpy
    except ImportError:
        sys.exit(f"vqr: building needs numpy, which {sys.executable} cannot import: {numpy_advice()}")
    major, minor = (int(part) for part in re.match(r"(\d+)\.(\d+)", numpy.__version__).groups())
    low = max((major, minor), (1, 20))
    return f"numpy>={low[0]}.{low[1]},<{major + 1}"


def generator():
    """CMAKE_GENERATOR where set; else CMake's default where make is found,
    and Ninja where only ninja is (CMake's default would need make)."""
    if os.environ.get("CMAKE_GENERATOR"):
        return os.environ["CMAKE_GENERATOR"]
    if shutil.which("make") is None and shutil.which("ninja") is not None:
        return "Ninja"
    return None


def missing_tool():
    """What of cmake, a build tool and a C++ compiler PATH lacks, in one line, or None."""
    if shutil.which("cmake") is None:
        return "cmake (Debian's cmake)"
    if not os.environ.get("CMAKE_GENERATOR") and not any(shutil.which(t) for t in ("make", "ninja")):
        return "make or ninja (Debian's make or ninja-build)"
    if not os.environ.get("CXX") and not any(shutil.which(c) for c in ("c++", "g++", "clang++")):
        return "a C++17 compiler (Debian's g++)"
    return None


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        missing = missing_tool()
        if missing is not None:
            sys.exit(f"vqr: building needs {missing} on PATH")
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        chosen = generator()
        cache = build / "CMakeCache.txt"
        # A build tree keeps its generator: one made with another starts afresh.
        if chosen is not None and cache.exists() and f"CMAKE_GENERATOR:INTERNAL={chosen}\n" not in cache.read_text():
            shutil.rmtree(build)
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), *(["-G", chosen] if chosen else []),
                        "-DCMAKE_BUILD_TYPE=Release", f"-DPython3_EXECUTABLE={sys.executable}", "-DVQR_PYTHON=ON",
                        "-DVQR_PYTHON_WHEEL=ON", "-DVQR_TOOLS=OFF", "-DVQR_INSTALL=OFF", "-DBUILD_TESTING=OFF"],
                       check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "vqr_python_ufuncs",
                        "--parallel", str(os.cpu_count() or 1)], check=True)
        package = pathlib.Path(self.get_ext_fullpath(ext.name)).parent
        package.mkdir(parents=True, exist_ok=True)
        for built in (build / "python" / "vqr").iterdir():
            if built.is_file():
                shutil.copy(built, package / built.name)


setup(version=version(), install_requires=[numpy_requirement()], packages=[],
      ext_modules=[Extension("vqr._ufuncs", sources=[])], cmdclass={"build_ext": CMakeBuild})
