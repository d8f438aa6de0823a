# The whole suite again in builds of other kinds, each in its own build tree
# under this one: the results must not depend on the optimizer, fast-math
# flags, how the library links, the compiler, or the processor. The cross
# builds replay this build's oracle under qemu-user. A variant whose tools
# are missing is left out, with a message.
if(CMAKE_CROSSCOMPILING OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

# vqr_variant(name [TESTS regex | RUN command...] [ENVIRONMENT var=value...] OPTIONS cmake-options...)
function(vqr_variant name)
  cmake_parse_arguments(PARSE_ARGV 1 variant "" "TESTS" "RUN;ENVIRONMENT;OPTIONS")
  set(run "${CMAKE_CTEST_COMMAND}" --output-on-failure --label-exclude variant)
  if(variant_TESTS)
    set(run "${CMAKE_CTEST_COMMAND}" --output-on-failure -R "${variant_TESTS}")
  elseif(variant_RUN)
    set(run ${variant_RUN})
  endif()
  add_test(NAME variant.${name}
    COMMAND "${CMAKE_CTEST_COMMAND}"
      --build-and-test "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_BINARY_DIR}/variant.${name}"
      --build-generator "${CMAKE_GENERATOR}"
      --build-options ${variant_OPTIONS}
      --test-command ${run})
  set_tests_properties(variant.${name} PROPERTIES LABELS variant ENVIRONMENT "${variant_ENVIRONMENT}")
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
    message(STATUS "vqr: this processor lacks FMA or AVX2; the -march=haswell build is left out")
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
  endif()
endif()

find_program(VQR_CLANG clang)
find_program(VQR_CLANGXX clang++)
mark_as_advanced(VQR_CLANG VQR_CLANGXX)
if(VQR_CLANG AND VQR_CLANGXX)
  set(clang "-DCMAKE_C_COMPILER=${VQR_CLANG}" "-DCMAKE_CXX_COMPILER=${VQR_CLANGXX}")
  set(warnings "-Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror")
  vqr_variant(clang-werror OPTIONS ${clang} -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${warnings}" "-DCMAKE_C_FLAGS=${warnings}")
  if(TARGET vqr_oracle_model)
    # Clang leaves the sanitizer runtime out of shared libraries, so the
    # fuzzer links the library statically; coverage reaches into it.
    set(fuzz "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all")
    vqr_variant(fuzz TESTS "^fuzz$" OPTIONS ${clang} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=OFF
      -DVQR_FUZZ=ON "-DCMAKE_CXX_FLAGS=${fuzz}" "-DCMAKE_C_FLAGS=${fuzz}" "-DCMAKE_EXE_LINKER_FLAGS=${sanitize}")
  endif()
else()
  message(STATUS "vqr: clang not found; the clang and fuzzing builds are left out")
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
  message(STATUS "vqr: Google Benchmark, Boost.Math or r-mathlib not found; the benchmark build is left out")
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
  endif()
else()
  message(STATUS "vqr: musl-gcc not found; the musl build is left out")
endif()

# 64-bit Windows under wine, with the DLL and with the static library; each
# build has a wine prefix of its own.
find_program(VQR_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(VQR_WINE wine)
mark_as_advanced(VQR_MINGW_CXX VQR_WINE)
if(VQR_MINGW_CXX AND VQR_WINE)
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
  message(STATUS "vqr: x86_64-w64-mingw32-g++-posix or wine not found; the Windows builds are left out")
endif()

# armhf twice: on a processor with VFPv4 (vfma.f64 chosen at run time) and
# on one without, where the instruction would trap.
foreach(triple IN ITEMS i686-linux-gnu powerpc-linux-gnu aarch64-linux-gnu s390x-linux-gnu
    arm-linux-gnueabihf riscv64-linux-gnu powerpc64le-linux-gnu)
  find_program(VQR_${triple}_CXX ${triple}-g++)
  mark_as_advanced(VQR_${triple}_CXX)
  if(NOT VQR_${triple}_CXX)
    message(STATUS "vqr: ${triple}-g++ not found; that cross build is left out")
    continue()
  endif()
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/${triple}.cmake")
  if(triple STREQUAL "arm-linux-gnueabihf")
    foreach(cpu IN ITEMS cortex-a7 cortex-a9)
      vqr_variant(${triple}-on-${cpu} OPTIONS -DCMAKE_BUILD_TYPE=Release ${toolchain} -DVQR_QEMU_CPU=${cpu} ${oracle})
    endforeach()
  else()
    vqr_variant(${triple} OPTIONS -DCMAKE_BUILD_TYPE=Release ${toolchain} ${oracle})
  endif()
endforeach()
