# SPDX-License-Identifier: MIT
# x86-64 under qemu-user, posing as a processor with fewer features than the
# build machine, so that each of the library's run-time choices is taken:
# VQR_QEMU_CPU=max has AVX2 and FMA but no AVX-512, qemu64 is the baseline.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VQR_QEMU_CPU)
if(NOT VQR_QEMU_CPU)
  set(VQR_QEMU_CPU max)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64 -cpu ${VQR_QEMU_CPU})
