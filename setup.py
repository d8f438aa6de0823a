# SPDX-License-Identifier: MIT
"""The Python package, built by CMake: the library and the extension
vqr._ufuncs, with the library beside the extension, which finds it by its
run path ($ORIGIN). Needs cmake and a C++17 compiler on PATH, and numpy's
headers for this interpreter. The version is the header's."""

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


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        f"-DPython3_EXECUTABLE={sys.executable}", "-DVQR_PYTHON=ON", "-DVQR_PYTHON_WHEEL=ON",
                        "-DVQR_TOOLS=OFF", "-DVQR_INSTALL=OFF", "-DBUILD_TESTING=OFF"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "vqr_python_ufuncs",
                        "--parallel", str(os.cpu_count() or 1)], check=True)
        package = pathlib.Path(self.get_ext_fullpath(ext.name)).parent
        package.mkdir(parents=True, exist_ok=True)
        for built in (build / "python" / "vqr").iterdir():
            if built.is_file():
                shutil.copy(built, package / built.name)


setup(version=version(), packages=[], ext_modules=[Extension("vqr._ufuncs", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
