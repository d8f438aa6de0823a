# The table of the public functions (distributions/functions.h) against the
# version script and the public header: every function and its array form
# exported under the table's version, and nothing else exported; each
# declared with the table's name for its first argument, and nothing else
# declared. Names and commands are unique, and the first argument is P, Q
# or x.
#
#   cmake -P function_table.cmake
cmake_minimum_required(VERSION 3.21)
set(root "${CMAKE_CURRENT_LIST_DIR}/..")
include("${root}/cmake/FunctionTable.cmake")
vqr_function_table(table)

set(problems)
foreach(column IN ITEMS NAMES COMMANDS)
  set(unique ${table_${column}})
  list(REMOVE_DUPLICATES unique)
  if(NOT unique STREQUAL table_${column})
    list(APPEND problems "the table repeats one of its ${column}: ${table_${column}}")
  endif()
endforeach()

# exports.map: "VQR_1.0 {", then "    vqr_name;" lines, "local: *;", "};"
# or "} VQR_1.0;".
file(STRINGS "${root}/distributions/exports.map" lines)
set(exported)
set(node)
foreach(line IN LISTS lines)
  if(line MATCHES "^(VQR_[0-9.]+) *{")
    set(node "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^}")
    set(node)
  elseif(line MATCHES "^ *([A-Za-z_][A-Za-z0-9_]*) *;")
    list(APPEND exported "${CMAKE_MATCH_1}@${node}")
  endif()
endforeach()

file(READ "${root}/include/vqr/flat.h" header)
string(REGEX REPLACE "[ \t\r\n]+" " " header "${header}")
string(REGEX MATCHALL "(double|void) vqr_[A-Za-z0-9_]+\\(" declared "${header}")
list(TRANSFORM declared REPLACE "^[a-z]+ (.*)\\($" "\\1")

set(wanted)
set(index 0)
foreach(name IN LISTS table_NAMES)
  list(GET table_ARGS ${index} arg)
  list(GET table_VERSIONS ${index} version)
  math(EXPR index "${index} + 1")
  if(NOT arg MATCHES "^[PQx]$")
    list(APPEND problems "vqr_${name}: its first argument is ${arg}, not P, Q or x")
  endif()
  list(APPEND wanted "vqr_${name}@${version}" "vqr_${name}_array@${version}")
  set(scalar "double vqr_${name}(double ${arg}, double a, double b)")
  set(array "void vqr_${name}_array(const double *${arg}, size_t n, double a, double b, double *")
  foreach(declaration IN ITEMS scalar array)
    string(FIND "${header}" "${${declaration}}" at)
    if(at LESS 0)
      list(APPEND problems "include/vqr/flat.h declares no ${${declaration}}")
    endif()
  endforeach()
endforeach()

foreach(symbol IN LISTS exported)
  if(NOT symbol IN_LIST wanted)
    list(APPEND problems "exports.map exports ${symbol}, which the table does not list so")
  endif()
endforeach()
foreach(symbol IN LISTS wanted)
  if(NOT symbol IN_LIST exported)
    list(APPEND problems "exports.map does not export ${symbol}")
  endif()
endforeach()
foreach(name IN LISTS declared)
  if(NOT name IN_LIST table_SYMBOLS)
    list(APPEND problems "include/vqr/flat.h declares ${name}, which the table lacks")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n" problems)
  message(FATAL_ERROR "${problems}")
endif()
list(LENGTH table_NAMES count)
message(STATUS "${count} functions, exported and declared as the table says")
