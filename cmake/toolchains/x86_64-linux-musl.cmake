# SPDX-License-Identifier: MIT
# x86-64 Linux with musl instead of the GNU C library: Debian's musl-tools
# and musl-dev. C and C++ both build with musl-gcc, the gcc driver set up
# for musl's headers, start files and loader: it compiles C++ too, without
# libstdc++'s headers (configured for glibc) and, linking as a C driver,
# without libstdc++. The library's C++ sources use only C headers and need
# no C++ runtime. Configure with
# -DVQR_TOOLS=OFF -DVQR_TESTS_CXX=OFF, as the tool and the GoogleTest tables
# need a C++ standard library built for musl, which Debian does not ship.
#
# The programs run natively, through musl's loader; with VQR_QEMU_CPU set,
# under qemu-user posing as that processor instead (qemu64: no AVX, no FMA).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(vqr_musl /usr/lib/x86_64-linux-musl)

set(CMAKE_C_COMPILER musl-gcc)
set(CMAKE_CXX_COMPILER musl-gcc)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++")

set(CMAKE_FIND_ROOT_PATH ${vqr_musl})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VQR_QEMU_CPU)
if(VQR_QEMU_CPU)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64 -cpu ${VQR_QEMU_CPU})
endif()
