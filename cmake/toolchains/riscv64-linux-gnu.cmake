# SPDX-License-Identifier: MIT
# 64-bit RISC-V (RV64GC), under qemu-user.
set(vqr_triple riscv64-linux-gnu)
set(vqr_qemu qemu-riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
