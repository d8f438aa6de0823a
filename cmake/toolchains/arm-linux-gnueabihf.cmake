# SPDX-License-Identifier: MIT
# 32-bit Arm, hard-float (Debian's armhf: ARMv7 with VFPv3-D16, which has no
# fused multiply-add), under qemu-user. VQR_QEMU_CPU picks the emulated
# processor: cortex-a7 has VFPv4 and its vfma.f64, cortex-a9 has not, so
# the library's run-time choice is tested both ways.
set(vqr_triple arm-linux-gnueabihf)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VQR_QEMU_CPU)
if(NOT VQR_QEMU_CPU)
  set(VQR_QEMU_CPU cortex-a7)
endif()
set(vqr_qemu qemu-arm -cpu ${VQR_QEMU_CPU})
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
