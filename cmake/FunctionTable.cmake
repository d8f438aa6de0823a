# vqr_function_table(<prefix>) reads the table of the public functions,
# VQR_FUNCTIONS in distributions/functions.h, into lists in the caller's
# scope, one element per function in the table's order: <prefix>_NAMES,
# _COMMANDS, _ARGS and _VERSIONS (the columns CMake has use for), and
# <prefix>_SYMBOLS, each function's vqr_NAME and vqr_NAME_array. An entry
# that does not read is an error. Works in script mode too (cmake -P).
function(vqr_function_table prefix)
  set(header "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../distributions/functions.h")
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
  endif()
  file(READ "${header}" text)
  string(FIND "${text}" "#define VQR_FUNCTIONS(X)" start)
  if(start LESS 0)
    message(FATAL_ERROR "vqr: no VQR_FUNCTIONS(X) in ${header}")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  # The macro's one logical line, with nothing a CMake list would split on
  # or group by.
  string(REGEX REPLACE "\\\\\n" " " text "${text}")
  string(FIND "${text}" "\n" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  string(REGEX REPLACE "[][;]" "_" text "${text}")
  string(REGEX MATCHALL "X\\(" opened "${text}")
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  set(entry "X\\( *(${id}), *(${id}), *(${id}), *[^,\"]+, *\"([^\"]*)\", *\"[^\"]*\" *\\)")
  string(REGEX MATCHALL "${entry}" entries "${text}")
  list(LENGTH opened expected)
  list(LENGTH entries found)
  if(found EQUAL 0 OR NOT found EQUAL expected)
    message(FATAL_ERROR "vqr: ${header}: ${found} of the ${expected} entries read as "
      "X(NAME, COMMAND, ARG, KERNEL, \"VERSION\", \"SUMMARY\")")
  endif()
  foreach(column IN ITEMS NAMES COMMANDS ARGS VERSIONS SYMBOLS)
    set(${column})
  endforeach()
  foreach(e IN LISTS entries)
    string(REGEX MATCH "${entry}" _ "${e}")
    list(APPEND NAMES "${CMAKE_MATCH_1}")
    list(APPEND COMMANDS "${CMAKE_MATCH_2}")
    list(APPEND ARGS "${CMAKE_MATCH_3}")
    list(APPEND VERSIONS "${CMAKE_MATCH_4}")
    list(APPEND SYMBOLS "vqr_${CMAKE_MATCH_1}" "vqr_${CMAKE_MATCH_1}_array")
  endforeach()
  foreach(column IN ITEMS NAMES COMMANDS ARGS VERSIONS SYMBOLS)
    set(${prefix}_${column} "${${column}}" PARENT_SCOPE)
  endforeach()
endfunction()
