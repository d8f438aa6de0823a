# SPDX-License-Identifier: MIT
# The floating-point contract of vqr's own code.
#
# Results are defined bit for bit by IEEE 754 double arithmetic in the
# caller's rounding mode: each operation rounded once, and exactly the fused
# multiply-adds the source writes. The options below are target options, so
# they come after CMAKE_<LANG>_FLAGS and the build type's flags on every
# command line and override whatever those say:
#
#   -fno-fast-math     undoes -ffast-math and what it implies (reassociation,
#                      reciprocals, no NaNs, no signed zeros), and at link
#                      time keeps out the start-up code that flushes
#                      subnormals to zero for the whole process
#   -ffp-contract=off  no fused multiply-add the source does not write
#   -frounding-math    the rounding mode is the caller's, known only at run
#                      time: nothing is folded as if it were to-nearest
#   -ftrapping-math    exception flags are side effects: no operation is
#                      moved onto a path that returns a bound untouched
#
# The array loops are the one place that relaxes two of these, so that the
# compiler may vectorize them (vqr_vector_loops below). The quantile loops
# compute every element and then select the bound where one is due, which
# may raise exception flags; the CDF and density loops compute the flags due
# themselves and set the caller's flags to exactly those after the loop. So
# -fno-trapping-math loses nothing. -fno-rounding-math only allows folding
# that assumes rounding to nearest, of which loops over run-time operands
# and the constants 0 and 1 (compared, and 1 - p) or powers of two
# (scaling exactly) have none. The elements the CDF loops cannot decide go
# to code built under the full contract (rare_paths.cpp, exact_quotient.cpp).
# The oracle checks their bits in all four rounding modes.
#
# On 32-bit x86 the x87 unit would compute in extended precision and round
# each result twice, once to 64 bits and again to 53; SSE2 rounds once.
#
# The one thing a target option cannot undo is an -Ofast that no later -O
# overrides on the link line: GCC before 13 and Clang then add that start-up
# code even to a shared library. The configure step warns about it.

set(vqr_strict_fp_gnu -fno-fast-math -ffp-contract=off -frounding-math -ftrapping-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  list(APPEND vqr_strict_fp_gnu -msse2 -mfpmath=sse)
endif()

function(vqr_strict_floating_point target)
  target_compile_options(${target} PRIVATE
    "$<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>:${vqr_strict_fp_gnu}>"
    "$<$<COMPILE_LANG_AND_ID:C,GNU,Clang,AppleClang>:${vqr_strict_fp_gnu}>"
    "$<$<COMPILE_LANG_AND_ID:CXX,MSVC>:/fp:strict>"
    "$<$<COMPILE_LANG_AND_ID:C,MSVC>:/fp:strict>")
  target_link_options(${target} PRIVATE
    "$<$<LINK_LANG_AND_ID:CXX,GNU,Clang,AppleClang>:-fno-fast-math>"
    "$<$<LINK_LANG_AND_ID:C,GNU,Clang,AppleClang>:-fno-fast-math>")
endfunction()

function(vqr_vector_loops)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS
    "$<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>:-fno-trapping-math;-fno-rounding-math>")
endfunction()

if(BUILD_SHARED_LIBS)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" vqr_build_type)
  string(REGEX MATCHALL "(^| )-O[^ ]*" vqr_levels
    "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${vqr_build_type}} ${CMAKE_SHARED_LINKER_FLAGS}")
  list(POP_BACK vqr_levels vqr_level)
  if(vqr_level MATCHES "-Ofast")
    message(WARNING
      "vqr: linked with -Ofast, libvqr would flush subnormal numbers to zero "
      "in every process that loads it. Use -O3, or a build type.")
  endif()
endif()
