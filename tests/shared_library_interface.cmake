# SPDX-License-Identifier: MIT
# The shared library's binary interface: it exports exactly the public
# functions (on ELF, each with a symbol version), and needs no C++ or
# compiler runtime. An ELF library also
# carries its SONAME and has no text relocations; a DLL comes with its
# import library. Run with -DLIBRARY= -DPUBLIC=f,g,... and, for ELF, -DSONAME=
# -DNM= -DREADELF=, for a DLL -DIMPORT= -DOBJDUMP=.

function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_exports names)
  list(TRANSFORM names STRIP)
  list(SORT names)
  string(REPLACE "," ";" public "${PUBLIC}")
  list(SORT public)
  if(NOT names STREQUAL public)
    message(FATAL_ERROR "exported: ${names}\nwanted:   ${public}")
  endif()
  message(STATUS "exports ${names}")
endfunction()

if(LIBRARY MATCHES "\\.dll$")
  if(NOT EXISTS "${IMPORT}")
    message(FATAL_ERROR "no import library ${IMPORT}")
  endif()
  run("${OBJDUMP}" -p "${LIBRARY}")
  # The export table's name pointers: "[   0] vqr_cdf_flat_Pinv".
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[ *[0-9]+\\] [^\n]+\n)*)" _ "${out}")
  string(REGEX REPLACE "[ \t]+\\[ *[0-9]+\\] ([^\n]+)\n" "\\1;" names "${CMAKE_MATCH_1}")
  list(FILTER names EXCLUDE REGEX "^$")
  expect_exports("${names}")
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${out}")
  if(imports MATCHES "libstdc\\+\\+|libgcc|libwinpthread")
    message(FATAL_ERROR "depends on the C++ or compiler runtime: ${imports}")
  endif()
  message(STATUS "${imports}")
  return()
endif()

# "T vqr_cdf_flat_P@@VQR_1.1"; the versions themselves are absolute
# symbols, "A VQR_1.1" (LLVM's nm: "A VQR_1.1@@VQR_1.1"). Every function
# has a version (which one, the ABI baseline checks).
run("${NM}" -D --defined-only "${LIBRARY}")
string(REGEX REPLACE "[^\n]* A VQR_[0-9.]+(@@VQR_[0-9.]+)?\n" "" out "${out}")
string(REGEX MATCHALL "[^ \n]+\n" symbols "${out}")
set(names)
foreach(symbol IN LISTS symbols)
  if(NOT symbol MATCHES "^([^@]+)@@VQR_[0-9]+\\.[0-9]+\n$")
    message(FATAL_ERROR "exported without a version: ${symbol}")
  endif()
  list(APPEND names "${CMAKE_MATCH_1}")
endforeach()
expect_exports("${names}")

run("${READELF}" -d "${LIBRARY}")
if(NOT out MATCHES "\\(SONAME\\)[^\n]*\\[${SONAME}\\]")
  message(FATAL_ERROR "no SONAME ${SONAME}:\n${out}")
endif()
if(out MATCHES "TEXTREL")
  message(FATAL_ERROR "text relocations:\n${out}")
endif()
if(out MATCHES "NEEDED[^\n]*lib(stdc\\+\\+|gcc_s)")
  message(FATAL_ERROR "depends on the C++ runtime:\n${out}")
endif()
message(STATUS "SONAME ${SONAME}; no text relocations")
