# SPDX-License-Identifier: MIT
# 32-bit big-endian PowerPC, the primary target, under qemu-user.
set(vqr_triple powerpc-linux-gnu)
set(vqr_qemu qemu-ppc)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
