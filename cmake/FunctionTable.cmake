# SPDX-License-Identifier: MIT
# The entries of the header's macro NAME, each matching the regular
# expression ENTRY, into OUT in the caller's scope. An entry that does not
# read as FORM is an error.
function(_vqr_table_entries header name entry form out)
  file(READ "${header}" text)
  string(FIND "${text}" "#define ${name}(X)" start)
  if(start LESS 0)
    message(FATAL_ERROR "vqr: no ${name}(X) in ${header}")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  # The macro's one logical line, with nothing a CMake list would split on
  # or group by.
  string(REGEX REPLACE "\\\\\n" " " text "${text}")
  string(FIND "${text}" "\n" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  string(REGEX REPLACE "[][;]" "_" text "${text}")
  string(REGEX MATCHALL "X\\(" opened "${text}")
  string(REGEX MATCHALL "${entry}" entries "${text}")
  list(LENGTH opened expected)
  list(LENGTH entries found)
  if(found EQUAL 0 OR NOT found EQUAL expected)
    message(FATAL_ERROR "vqr: ${header}: ${found} of the ${expected} entries of ${name} read as ${form}")
  endif()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# vqr_function_table(<prefix>) reads the table of the public functions,
# VQR_FUNCTIONS, VQR_SAMPLERS, VQR_STATISTICS and VQR_QUERIES in
# distributions/api/functions.h, into lists in the caller's scope, one element
# per function in the table's order: <prefix>_NAMES, _COMMANDS, _ARGS and
# _VERSIONS (the columns CMake has use for) of VQR_FUNCTIONS,
# <prefix>_SAMPLER_NAMES and _SAMPLER_VERSIONS of VQR_SAMPLERS,
# <prefix>_STATISTIC_NAMES and _STATISTIC_VERSIONS of VQR_STATISTICS,
# <prefix>_INTERVAL_NAMES, _INTERVAL_COMMANDS and _INTERVAL_VERSIONS of
# VQR_INTERVALS,
# <prefix>_QUERY_NAMES, _QUERY_TYPES and _QUERY_VERSIONS of VQR_QUERIES, and
# <prefix>_SYMBOLS, each function's vqr_NAME and vqr_NAME_array (the
# samplers' next, then the statistics' and the queries' vqr_NAME alone,
# then the intervals' two).
# An entry that does not read is an error.
# Works in script mode too (cmake -P).
function(vqr_function_table prefix)
  set(header "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../distributions/api/functions.h")
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
  endif()
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  set(function "X\\( *(${id}), *(${id}), *(${id}), *[^,\"]+, *\"([^\"]*)\", *\"[^\"]*\" *\\)")
  set(sampler "X\\( *(${id}), *(${id}), *\"([^\"]*)\", *\"[^\"]*\" *\\)")
  _vqr_table_entries("${header}" VQR_FUNCTIONS "${function}"
    "X(NAME, COMMAND, ARG, KERNEL, \"VERSION\", \"SUMMARY\")" entries)
  _vqr_table_entries("${header}" VQR_SAMPLERS "${sampler}" "X(NAME, COMMAND, \"VERSION\", \"SUMMARY\")" samplers)
  set(statistic "X\\( *(${id}), *(${id}), *[^,\"]+, *\"([^\"]*)\", *\"[^\"]*\" *\\)")
  _vqr_table_entries("${header}" VQR_STATISTICS "${statistic}"
    "X(NAME, COMMAND, KERNEL, \"VERSION\", \"SUMMARY\")" statistics)
  _vqr_table_entries("${header}" VQR_INTERVALS "${statistic}"
    "X(NAME, COMMAND, KERNEL, \"VERSION\", \"SUMMARY\")" intervals)
  set(query "X\\( *(${id}), *(${id}), *\"([^\"]*)\", *\"[^\"]*\" *\\)")
  _vqr_table_entries("${header}" VQR_QUERIES "${query}" "X(NAME, TYPE, \"VERSION\", \"SUMMARY\")" queries)
  foreach(column IN ITEMS NAMES COMMANDS ARGS VERSIONS SYMBOLS SAMPLER_NAMES SAMPLER_VERSIONS STATISTIC_NAMES
                          STATISTIC_VERSIONS QUERY_NAMES QUERY_TYPES QUERY_VERSIONS INTERVAL_NAMES
                          INTERVAL_COMMANDS INTERVAL_VERSIONS)
    set(${column})
  endforeach()
  foreach(e IN LISTS entries)
    string(REGEX MATCH "${function}" _ "${e}")
    list(APPEND NAMES "${CMAKE_MATCH_1}")
    list(APPEND COMMANDS "${CMAKE_MATCH_2}")
    list(APPEND ARGS "${CMAKE_MATCH_3}")
    list(APPEND VERSIONS "${CMAKE_MATCH_4}")
    list(APPEND SYMBOLS "vqr_${CMAKE_MATCH_1}" "vqr_${CMAKE_MATCH_1}_array")
  endforeach()
  foreach(e IN LISTS samplers)
    string(REGEX MATCH "${sampler}" _ "${e}")
    list(APPEND SAMPLER_NAMES "${CMAKE_MATCH_1}")
    list(APPEND SAMPLER_VERSIONS "${CMAKE_MATCH_3}")
    list(APPEND SYMBOLS "vqr_${CMAKE_MATCH_1}" "vqr_${CMAKE_MATCH_1}_array")
  endforeach()
  foreach(e IN LISTS statistics)
    string(REGEX MATCH "${statistic}" _ "${e}")
    list(APPEND STATISTIC_NAMES "${CMAKE_MATCH_1}")
    list(APPEND STATISTIC_VERSIONS "${CMAKE_MATCH_3}")
    list(APPEND SYMBOLS "vqr_${CMAKE_MATCH_1}")
  endforeach()
  foreach(e IN LISTS queries)
    string(REGEX MATCH "${query}" _ "${e}")
    list(APPEND QUERY_NAMES "${CMAKE_MATCH_1}")
    list(APPEND QUERY_TYPES "${CMAKE_MATCH_2}")
    list(APPEND QUERY_VERSIONS "${CMAKE_MATCH_3}")
    list(APPEND SYMBOLS "vqr_${CMAKE_MATCH_1}")
  endforeach()
  foreach(e IN LISTS intervals)
    string(REGEX MATCH "${statistic}" _ "${e}")
    list(APPEND INTERVAL_NAMES "${CMAKE_MATCH_1}")
    list(APPEND INTERVAL_COMMANDS "${CMAKE_MATCH_2}")
    list(APPEND INTERVAL_VERSIONS "${CMAKE_MATCH_3}")
    list(APPEND SYMBOLS "vqr_${CMAKE_MATCH_1}" "vqr_${CMAKE_MATCH_1}_array")
  endforeach()
  foreach(column IN ITEMS NAMES COMMANDS ARGS VERSIONS SYMBOLS SAMPLER_NAMES SAMPLER_VERSIONS STATISTIC_NAMES
                          STATISTIC_VERSIONS QUERY_NAMES QUERY_TYPES QUERY_VERSIONS INTERVAL_NAMES
                          INTERVAL_COMMANDS INTERVAL_VERSIONS)
    set(${prefix}_${column} "${${column}}" PARENT_SCOPE)
  endforeach()
endfunction()
