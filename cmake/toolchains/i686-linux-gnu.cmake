# SPDX-License-Identifier: MIT
# 32-bit x86. An x86-64 kernel runs its programs natively, through the
# target's own loader; qemu-user stands in where the kernel cannot.
set(vqr_triple i686-linux-gnu)
set(vqr_qemu qemu-i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(vqr_loader /usr/${vqr_triple}/lib/ld-linux.so.2)
execute_process(COMMAND ${vqr_loader} --version RESULT_VARIABLE vqr_loader_status OUTPUT_QUIET ERROR_QUIET)
if(vqr_loader_status EQUAL 0)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${vqr_loader} --library-path /usr/${vqr_triple}/lib)
endif()
