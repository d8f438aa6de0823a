# SPDX-License-Identifier: MIT
# The builds of vqr's functions (distributions/dispatch/builds.h): the same sources
# compiled once per instruction set that the library carries, each with
# the flags below added to the target's own and to the floating-point
# contract (StrictFloatingPoint.cmake). distributions/dispatch/platform.h says which
# there are: where the target's baseline has no fused multiply-add but
# processors of its family may (VQR_RUN_TIME_CHOICE), builds for those,
# chosen among at run time (distributions/dispatch/builds.cpp); elsewhere one.
#
#   baseline  the target's own flags: the library's fma where it has none
#   fma       x86 with FMA (Haswell on), 32-bit Arm with VFPv4
#   avx2      x86 with AVX2 and FMA: array forms only
#   avx512    x86 with AVX-512F: array forms, and the scalar CDFs and
#             density, whose steps round by their encoding
#             (builds/scalar_avx512.cpp; the fma build's the rest)
#
# Beside them, on x86 where there are these, the sampler's array form for
# AVX-512F and DQ (distributions/sampler/draws_avx512dq.cpp), chosen there
# on the processor's DQ, with the flags in vqr_sampler_avx512dq_flags.
#
# VQR_BUILDS lists them, VQR_FMA_INSTRUCTION, VQR_RUN_TIME_CHOICE and
# VQR_X86 are platform.h's answers for the target.

# Asked at every configure, for flags may have changed since, and with the
# library's floating-point options: on 32-bit x86, platform.h wants SSE2
# arithmetic.
include(CheckCXXSourceCompiles)
function(vqr_platform_facts)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    string(JOIN " " CMAKE_REQUIRED_FLAGS ${vqr_strict_fp_gnu})
  endif()
  foreach(fact IN ITEMS VQR_FMA_INSTRUCTION VQR_RUN_TIME_CHOICE VQR_X86)
    unset(${fact} CACHE)
    check_cxx_source_compiles("#include \"${PROJECT_SOURCE_DIR}/distributions/dispatch/platform.h\"
#if !${fact}
#error
#endif
int main() {}" ${fact})
  endforeach()
endfunction()
vqr_platform_facts()

# The builds, and those with scalar forms of their own: where there is one
# build, the exported functions are its scalar forms (entry_points.cpp).
set(VQR_BUILDS baseline)
set(vqr_scalar_builds)
if(VQR_RUN_TIME_CHOICE AND VQR_X86)
  list(APPEND VQR_BUILDS fma avx2 avx512)
  set(vqr_scalar_builds baseline fma)
  set(vqr_build_flags_fma -mfma)
  set(vqr_build_flags_avx2 -mavx2 -mfma)
  set(vqr_build_flags_avx512 -mavx512f)
  set(vqr_sampler_avx512dq_flags -mavx512f -mavx512dq)
  set(vqr_build_sources_avx512 builds/scalar_avx512.cpp)
elseif(VQR_RUN_TIME_CHOICE)
  list(APPEND VQR_BUILDS fma)
  set(vqr_scalar_builds baseline fma)
  set(vqr_build_flags_fma -mfpu=vfpv4-d16)
endif()

# vqr_add_builds(var scalar-source array-source rare-source): an object
# library vqr_build_<name> for each build, its name in var; the caller
# gives them the properties of the library's code. The rare paths go with
# the scalar forms, and where there is one build, into it.
function(vqr_add_builds var scalar array rare)
  set(targets)
  foreach(build IN LISTS VQR_BUILDS)
    set(sources ${array} ${vqr_build_sources_${build}})
    if(build IN_LIST vqr_scalar_builds)
      list(PREPEND sources ${scalar} ${rare})
    elseif(NOT vqr_scalar_builds)
      list(PREPEND sources ${rare})
    endif()
    add_library(vqr_build_${build} OBJECT ${sources})
    target_compile_definitions(vqr_build_${build} PRIVATE VQR_BUILD=${build} VQR_BUILD_${build})
    # The builds for FMA and AVX have the instruction, so platform.h finds
    # no run-time choice in them: they are told there is an fma build,
    # whose rare paths are theirs (distributions/kernels/rare_paths.h).
    if(VQR_RUN_TIME_CHOICE)
      target_compile_definitions(vqr_build_${build} PRIVATE VQR_FMA_BUILD)
    endif()
    # The builds that hold the scalar forms of their kind of fma, and the
    # array forms that are loops over them (distributions/builds/array.cpp).
    if(build IN_LIST vqr_scalar_builds OR NOT vqr_scalar_builds)
      target_compile_definitions(vqr_build_${build} PRIVATE VQR_SCALAR_FORMS)
    endif()
    target_compile_options(vqr_build_${build} PRIVATE ${vqr_build_flags_${build}})
    list(APPEND targets vqr_build_${build})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()
