# SPDX-License-Identifier: MIT
# vqr_header_version(<out>): the version the header writes down
# (VQR_VERSION_MAJOR, _MINOR, _PATCH in include/vqr/flat.h), the one place
# it is written, as MAJOR.MINOR.PATCH. Works in script mode too.
function(vqr_header_version out)
  file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../include/vqr/flat.h" defines
    REGEX "^#define VQR_VERSION_(MAJOR|MINOR|PATCH) ")
  foreach(line IN LISTS defines)
    string(REGEX MATCH "VQR_VERSION_([A-Z]+) ([0-9]+)" _ "${line}")
    set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endforeach()
  if(NOT DEFINED MAJOR OR NOT DEFINED MINOR OR NOT DEFINED PATCH)
    message(FATAL_ERROR "vqr: include/vqr/flat.h defines no VQR_VERSION_MAJOR, _MINOR and _PATCH")
  endif()
  set(${out} "${MAJOR}.${MINOR}.${PATCH}" PARENT_SCOPE)
endfunction()
