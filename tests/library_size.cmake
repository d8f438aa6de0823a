# SPDX-License-Identifier: MIT
# The shared library's code and constants within their budget: .text and
# .rodata, as objdump -h gives them, against -DTEXT= and -DRODATA= bytes.
# Run with -DOBJDUMP= -DLIBRARY=; prints both sizes.
cmake_minimum_required(VERSION 3.21)

execute_process(COMMAND "${OBJDUMP}" -h "${LIBRARY}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -h failed on ${LIBRARY}")
endif()
set(failures)
foreach(section IN ITEMS text rodata)
  string(TOUPPER "${section}" budget)
  if(NOT headers MATCHES "[ \t]\\.${section}[ \t]+([0-9a-f]+)")
    list(APPEND failures "no .${section} in ${LIBRARY}")
    continue()
  endif()
  math(EXPR bytes "0x${CMAKE_MATCH_1}")
  message(STATUS ".${section}: ${bytes} bytes, at most ${${budget}}")
  if(bytes GREATER ${budget})
    list(APPEND failures ".${section} is ${bytes} bytes, over its ${${budget}}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
