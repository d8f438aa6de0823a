# SPDX-License-Identifier: MIT
# Each build's objects define at external linkage only its entries and its
# tables (distributions/dispatch/builds.h): anything else that one holds, an inline
# function kept out of line, say, could stand in at link time for the same
# function compiled for another instruction set. Run with -DNM=,
# -DBUILDS=, the builds, and -DOBJECTS_<build>= for each.
cmake_minimum_required(VERSION 3.21)

set(failures)
foreach(build IN LISTS BUILDS)
  execute_process(COMMAND "${NM}" -g --defined-only ${OBJECTS_${build}}
    OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${OBJECTS_${build}}")
  endif()
  string(REGEX MATCHALL "[^\n]* [A-Za-z] [^\n]+" symbols "${out}")
  set(count 0)
  list(LENGTH failures before)
  foreach(symbol IN LISTS symbols)
    string(REGEX REPLACE ".* [A-Za-z] " "" name "${symbol}")
    # Besides, the address sanitizer's indicators of the tables, and
    # i686's helper for position-independent code.
    if(name MATCHES "^(__odr_asan[._])?vqr_(${build}_[A-Za-z0-9_]+|(scalar|array|statistic|interval|interval_array)_${build})$")
      math(EXPR count "${count} + 1")
    elseif(NOT name MATCHES "^__x86\\.get_pc_thunk\\.")
      list(APPEND failures "the ${build} build defines ${name} at external linkage")
    endif()
  endforeach()
  if(count EQUAL 0)
    list(APPEND failures "the ${build} build defines no entry")
  endif()
  list(LENGTH failures after)
  if(after EQUAL before)
    message(STATUS "${build}: ${count} entries and tables, nothing else")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
