# SPDX-License-Identifier: MIT
# 64-bit big-endian IBM Z, under qemu-user.
set(vqr_triple s390x-linux-gnu)
set(vqr_qemu qemu-s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
