# SPDX-License-Identifier: MIT
# Shared part of the cross toolchain files: Debian's cross compilers
# (g++-<triple>), the target's C library under /usr/<triple>, and qemu-user
# to run the test programs, so that ctest runs the same suite as on the host.
# The including file sets vqr_triple, vqr_qemu and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${vqr_triple}-gcc)
set(CMAKE_CXX_COMPILER ${vqr_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${vqr_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${vqr_qemu} -L /usr/${vqr_triple})
