# SPDX-License-Identifier: MIT
# 64-bit little-endian PowerPC (POWER8 and later), under qemu-user.
set(vqr_triple powerpc64le-linux-gnu)
set(vqr_qemu qemu-ppc64le)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
