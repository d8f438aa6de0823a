# SPDX-License-Identifier: MIT
# 64-bit Windows, with Debian's mingw-w64 cross compilers (the posix thread
# model, which GoogleTest needs), and the test programs run under wine.
#
# Programs link the compiler's runtimes statically, so that they run with
# nothing beside them but vqr's DLL; the DLL itself needs no C++ runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(vqr_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${vqr_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vqr_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${vqr_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${vqr_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# WINEDEBUG=-all keeps wine's own diagnostics out of the programs' output.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all wine)
