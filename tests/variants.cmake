# SPDX-License-Identifier: MIT
# The whole suite again in builds of other kinds, each in its own build tree
# under this one: the results must not depend on the optimizer, fast-math
# flags, how the library links, the compiler, or the processor. The cross
# builds replay this build's oracle under qemu-user. A variant whose tools
# are missing is left out, named in the summary at the end of configure.
if(CMAKE_CROSSCOMPILING OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

# Every option of this build reaches the variants, before their own. The
# checks of the sources, the interface and the Python package, which do not
# depend on how the library is built, run in this build only.
get_property(cached DIRECTORY PROPERTY CACHE_VARIABLES)
set(forwarded)
foreach(var IN LISTS cached)
  get_property(type CACHE ${var} PROPERTY TYPE)
  if(var MATCHES "^VQR_" AND (type MATCHES "^(BOOL|STRING)$" OR var STREQUAL "VQR_GTEST_SOURCE_DIR")
     AND NOT var STREQUAL "VQR_REQUIRE_ALL")
    list(APPEND forwarded "-D${var}=$CACHE{${var}}")
  endif()
endforeach()
list(APPEND forwarded -DVQR_ABI_CHECK=OFF -DVQR_PROOFS=OFF -DVQR_PYTHON=OFF)
# The variants run side by side, one a core (ctest -j): each build compiles
# two files at a time (Ninja's job pool), not one a core of the machine.
if(CMAKE_GENERATOR MATCHES "Ninja")
  list(APPEND forwarded -DCMAKE_JOB_POOLS=variant=2 -DCMAKE_JOB_POOL_COMPILE=variant -DCMAKE_JOB_POOL_LINK=variant)
endif()
# The functions on the logarithm take their exact paths often on the
# oracle's cases, which under emulation would take minutes a variant: the
# variants replay a tenth of this build's cases.
if(VQR_ORACLE_LOG_COUNT GREATER 100000)
  list(APPEND forwarded -DVQR_ORACLE_LOG_COUNT=100000)
endif()

# vqr_variant(name [TESTS regex | RUN command...] [ENVIRONMENT var=value...] OPTIONS cmake-options...)
function(vqr_variant name)
  cmake_parse_arguments(PARSE_ARGV 1 variant "" "TESTS" "RUN;ENVIRONMENT;OPTIONS")
  # One test at a time inside a variant, whatever CTEST_PARALLEL_LEVEL
  # says: the variant counts as one test of this suite's.
  set(run "${CMAKE_CTEST_COMMAND}" --output-on-failure --parallel 1 --label-exclude variant)
  if(variant_TESTS)
    set(run "${CMAKE_CTEST_COMMAND}" --output-on-failure --parallel 1 -R "${variant_TESTS}")
  elseif(variant_RUN)
    set(run ${variant_RUN})
  endif()
  add_test(NAME variant.${name}
    COMMAND "${CMAKE_CTEST_COMMAND}"
      --build-and-test "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_BINARY_DIR}/variant.${name}"
      --build-generator "${CMAKE_GENERATOR}"
      --build-options ${forwarded} ${variant_OPTIONS}
      --test-command ${run})
  # A high cost starts the variants, the longest tests, first.
  set_tests_properties(variant.${name} PROPERTIES LABELS variant COST 100 ENVIRONMENT "${variant_ENVIRONMENT}")
endfunction()

set(host "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}")
set(oracle)
if(TARGET vqr-oracle)
  set(oracle "-DVQR_ORACLE=$<TARGET_FILE:vqr-oracle>")
endif()

set(hostile "-O3 -march=native -ffast-math")
vqr_variant(fast-math OPTIONS ${host} -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${hostile}" "-DCMAKE_C_FLAGS=${hostile}")
vqr_variant(static-debug OPTIONS ${host} -DCMAKE_BUILD_TYPE=Debug -DBUILD_SHARED_LIBS=OFF)

# Programs that are not instrumented themselves (Python, the consumer
# projects) load the runtime late, with the library; ASan is told to accept
# that.
set(sanitize "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
vqr_variant(sanitize ENVIRONMENT ASAN_OPTIONS=verify_asan_link_order=0 OPTIONS ${host} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS=${sanitize}" "-DCMAKE_C_FLAGS=${sanitize}"
  "-DCMAKE_EXE_LINKER_FLAGS=${sanitize}" "-DCMAKE_SHARED_LINKER_FLAGS=${sanitize}")

# The thread sanitizer over a static library, as a parent project that
# builds everything with it takes vqr: the resolvers run before its runtime
# is set up, and (in the build without ifuncs) threads race to the first
# call's choice.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(tsan -fsanitize=thread)
  set(tsan_options ${host} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=OFF
    "-DCMAKE_C_FLAGS=${tsan}" "-DCMAKE_EXE_LINKER_FLAGS=${tsan}")
  vqr_variant(thread-sanitizer TESTS "^threads$" OPTIONS ${tsan_options} "-DCMAKE_CXX_FLAGS=${tsan}")
  vqr_variant(thread-sanitizer-first-call TESTS "^threads$" OPTIONS ${tsan_options}
    "-DCMAKE_CXX_FLAGS=${tsan} -include ${CMAKE_CURRENT_SOURCE_DIR}/without_ifunc.h")
endif()

# x86-64 with the fused multiply-add instruction in the baseline.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND EXISTS /proc/cpuinfo)
  file(READ /proc/cpuinfo cpuinfo)
  if(cpuinfo MATCHES "flags[^\n]* fma[ \n]" AND cpuinfo MATCHES "flags[^\n]* avx2[ \n]")
    vqr_variant(x86-64-haswell OPTIONS ${host} -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_FLAGS=-march=haswell -DCMAKE_C_FLAGS=-march=haswell)
  else()
    vqr_left_out("variant.x86-64-haswell (this processor lacks FMA or AVX2)" OPTIONAL TESTS variant.x86-64-haswell)
  endif()
  # The baseline build on processors with AVX2 but no AVX-512, and with
  # neither AVX nor FMA, emulated.
  find_program(VQR_QEMU_X86_64 qemu-x86_64)
  mark_as_advanced(VQR_QEMU_X86_64)
  if(VQR_QEMU_X86_64)
    foreach(cpu IN ITEMS max qemu64)
      vqr_variant(x86-64-on-${cpu} OPTIONS ${host} -DCMAKE_BUILD_TYPE=Release -DVQR_QEMU_CPU=${cpu}
        "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/x86_64-qemu.cmake" ${oracle})
    endforeach()
  else()
    vqr_left_out(variant.x86-64-on-max variant.x86-64-on-qemu64 PACKAGES qemu-user
      TESTS variant.x86-64-on-max variant.x86-64-on-qemu64)
  endif()
endif()

find_program(VQR_CLANG clang)
find_program(VQR_CLANGXX clang++)
mark_as_advanced(VQR_CLANG VQR_CLANGXX)
if(VQR_CLANG AND VQR_CLANGXX)
  set(clang "-DCMAKE_C_COMPILER=${VQR_CLANG}" "-DCMAKE_CXX_COMPILER=${VQR_CLANGXX}")
  set(warnings "-Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror")
  vqr_variant(clang-werror OPTIONS ${clang} -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${warnings}" "-DCMAKE_C_FLAGS=${warnings}")
  execute_process(COMMAND "${VQR_CLANG}" -print-runtime-dir OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(GLOB fuzzer_runtime "${runtime}/libclang_rt.fuzzer*")
  if(NOT TARGET vqr_oracle_model)
    vqr_left_out(variant.fuzz PACKAGES libmpfr-dev TESTS variant.fuzz)
  elseif(NOT fuzzer_runtime)
    vqr_left_out(variant.fuzz PACKAGES libclang-rt-dev TESTS variant.fuzz)
  else()
    # Clang leaves the sanitizer runtime out of shared libraries, so the
    # fuzzer links the library statically; coverage reaches into it.
    set(fuzz "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all")
    vqr_variant(fuzz TESTS "^fuzz$" OPTIONS ${clang} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=OFF
      -DVQR_FUZZ=ON "-DCMAKE_CXX_FLAGS=${fuzz}" "-DCMAKE_C_FLAGS=${fuzz}" "-DCMAKE_EXE_LINKER_FLAGS=${sanitize}")
  endif()
else()
  vqr_left_out(variant.clang-werror variant.fuzz PACKAGES clang TESTS variant.clang-werror variant.fuzz)
endif()

# The benchmarks build and run once, briefly; nothing is timed against a
# limit.
find_package(benchmark QUIET)
find_path(VQR_BENCH_RMATH_H Rmath.h)
find_path(VQR_BENCH_BOOST_UNIFORM boost/math/distributions/uniform.hpp)
mark_as_advanced(VQR_BENCH_RMATH_H VQR_BENCH_BOOST_UNIFORM)
if(benchmark_FOUND AND VQR_BENCH_RMATH_H AND VQR_BENCH_BOOST_UNIFORM)
  vqr_variant(benchmarks
    RUN "${CMAKE_CURRENT_BINARY_DIR}/variant.benchmarks/bench/vqr-bench" --benchmark_min_time=0.001
    OPTIONS ${host} -DCMAKE_BUILD_TYPE=Release -DVQR_BENCHMARKS=ON -DBUILD_TESTING=OFF)
else()
  vqr_left_out(variant.benchmarks PACKAGES libbenchmark-dev libboost-dev r-mathlib TESTS variant.benchmarks)
endif()

# musl's C library, natively: the library, the C tests and the oracle's
# replay (written in C); see the toolchain file for what is left out.
find_program(VQR_MUSL_GCC musl-gcc)
mark_as_advanced(VQR_MUSL_GCC)
if(VQR_MUSL_GCC AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(musl -DCMAKE_BUILD_TYPE=Release -DVQR_TOOLS=OFF -DVQR_TESTS_CXX=OFF -DVQR_BENCHMARKS=ON
    "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/x86_64-linux-musl.cmake" ${oracle})
  vqr_variant(musl OPTIONS ${musl})
  # The choice made without an ifunc, on a processor without FMA.
  if(VQR_QEMU_X86_64)
    vqr_variant(musl-on-qemu64 OPTIONS ${musl} -DVQR_QEMU_CPU=qemu64)
  else()
    vqr_left_out(variant.musl-on-qemu64 PACKAGES qemu-user TESTS variant.musl-on-qemu64)
  endif()
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  vqr_left_out(variant.musl variant.musl-on-qemu64 PACKAGES musl-tools musl-dev TESTS variant.musl variant.musl-on-qemu64)
endif()

# 64-bit Windows under wine, with the DLL and with the static library; each
# build has a wine prefix, and one wine session for its tests
# (wine_server.cmake), of its own. Without its preloader, wine maps its
# fixed pages (the shared user data at 0x7ffe0000) after the system has
# laid out the process at random: now and then something is in the way,
# and the program exits with status 1 before it starts, the message hidden
# by WINEDEBUG=-all.
find_program(VQR_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(VQR_WINE wine)
find_program(VQR_WINE_PRELOADER wine64-preloader PATHS /usr/lib/wine)
mark_as_advanced(VQR_MINGW_CXX VQR_WINE VQR_WINE_PRELOADER)
if(VQR_MINGW_CXX AND VQR_WINE AND VQR_WINE_PRELOADER)
  foreach(kind IN ITEMS shared static)
    set(name windows)
    set(shared ON)
    if(kind STREQUAL "static")
      set(name windows-static)
      set(shared OFF)
    endif()
    vqr_variant(${name}
      ENVIRONMENT "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/variant.${name}/wine"
      OPTIONS -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=${shared} -DVQR_BENCHMARKS=ON
        "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/x86_64-w64-mingw32.cmake" ${oracle})
  endforeach()
else()
  vqr_left_out(variant.windows variant.windows-static PACKAGES g++-mingw-w64-x86-64-posix wine wine64 wine64-preloader
    TESTS variant.windows variant.windows-static)
endif()

# armhf twice: on a processor with VFPv4 (vfma.f64 chosen at run time) and
# on one without, where the instruction would trap.
set(cross_left_out)
set(cross_missing)
foreach(triple IN ITEMS i686-linux-gnu powerpc-linux-gnu aarch64-linux-gnu s390x-linux-gnu
    arm-linux-gnueabihf riscv64-linux-gnu powerpc64le-linux-gnu)
  find_program(VQR_${triple}_CXX ${triple}-g++)
  mark_as_advanced(VQR_${triple}_CXX)
  set(toolchain "${PROJECT_SOURCE_DIR}/cmake/toolchains/${triple}.cmake")
  file(STRINGS "${toolchain}" qemu REGEX "^set\\(vqr_qemu ")
  string(REGEX REPLACE "^set\\(vqr_qemu ([^ )]+).*" "\\1" qemu "${qemu}")
  find_program(VQR_${triple}_QEMU ${qemu})
  mark_as_advanced(VQR_${triple}_QEMU)
  set(names ${triple})
  if(triple STREQUAL "arm-linux-gnueabihf")
    set(names ${triple}-on-cortex-a7 ${triple}-on-cortex-a9)
  endif()
  list(TRANSFORM names PREPEND variant.)
  set(missing)
  if(NOT VQR_${triple}_CXX)
    list(APPEND missing g++-${triple})
  endif()
  # 32-bit x86 runs natively, through its own loader.
  if(NOT VQR_${triple}_QEMU AND NOT triple STREQUAL "i686-linux-gnu")
    list(APPEND missing qemu-user)
  endif()
  if(missing)
    list(APPEND cross_left_out ${names})
    list(APPEND cross_missing ${missing})
    continue()
  endif()
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${toolchain}")
  if(triple STREQUAL "arm-linux-gnueabihf")
    foreach(cpu IN ITEMS cortex-a7 cortex-a9)
      vqr_variant(${triple}-on-${cpu} OPTIONS -DCMAKE_BUILD_TYPE=Release ${toolchain} -DVQR_QEMU_CPU=${cpu} ${oracle})
    endforeach()
  else()
    vqr_variant(${triple} OPTIONS -DCMAKE_BUILD_TYPE=Release ${toolchain} ${oracle})
  endif()
endforeach()
if(cross_left_out)
  list(REMOVE_DUPLICATES cross_missing)
  list(LENGTH cross_left_out count)
  vqr_left_out("${count} cross builds" PACKAGES ${cross_missing} TESTS ${cross_left_out})
endif()
