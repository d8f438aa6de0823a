# SPDX-License-Identifier: MIT
# 64-bit Arm, under qemu-user.
set(vqr_triple aarch64-linux-gnu)
set(vqr_qemu qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
