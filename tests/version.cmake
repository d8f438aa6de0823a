# SPDX-License-Identifier: MIT
# One version, the header's, everywhere it is written: the CMake project and
# package, vqr.pc, the installed manual pages' footers, the tool's
# --version, the newest heading of CHANGELOG.md, the README's and the
# docs' "version is"; and no symbol version newer than it.
#
#   cmake -DPROJECT_VERSION=... -DBINARY=... [-DTOOL=vqr-flat] -P version.cmake
cmake_minimum_required(VERSION 3.21)
set(root "${CMAKE_CURRENT_LIST_DIR}/..")
include("${root}/cmake/Version.cmake")
vqr_header_version(version)
set(problems)

if(NOT PROJECT_VERSION STREQUAL version)
  list(APPEND problems "the CMake project's version is ${PROJECT_VERSION}, the header's ${version}")
endif()
set(written
  "vqrConfigVersion.cmake|set\\(PACKAGE_VERSION \"([^\"]*)\"\\)"
  "vqr.pc|\nVersion: ([^\n]*)")
file(GLOB pages "${BINARY}/man/*.[13]")
foreach(page IN LISTS pages)
  file(RELATIVE_PATH page "${BINARY}" "${page}")
  list(APPEND written "${page}|\n\\.Os vqr ([^\n]*)")
endforeach()
foreach(entry IN LISTS written)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 file)
  list(GET entry 1 pattern)
  if(NOT EXISTS "${BINARY}/${file}")
    continue()
  endif()
  file(READ "${BINARY}/${file}" text)
  if(NOT text MATCHES "${pattern}" OR NOT CMAKE_MATCH_1 STREQUAL version)
    list(APPEND problems "${file} gives the version as '${CMAKE_MATCH_1}'")
  endif()
endforeach()

if(TOOL)
  execute_process(COMMAND ${TOOL} --version OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT out STREQUAL "vqr-flat ${version}")
    list(APPEND problems "vqr-flat --version says '${out}'")
  endif()
endif()

# The newest entry: "## 1.2.0" or "## 1.2.0 (2027-01-04)" or "## Unreleased (1.3.0)".
file(STRINGS "${root}/CHANGELOG.md" heading REGEX "^## " LIMIT_COUNT 1)
string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" named "${heading}")
if(NOT named STREQUAL version)
  list(APPEND problems "CHANGELOG.md's newest heading, '${heading}', is not of ${version}")
endif()

# The newest symbol version is no later than the header's version.
file(STRINGS "${root}/distributions/api/exports.map" nodes REGEX "^VQR_[0-9]+\\.[0-9]+ *{")
list(TRANSFORM nodes REPLACE "^VQR_([0-9.]+).*" "\\1")
string(REGEX MATCH "^[0-9]+\\.[0-9]+" minor "${version}")
foreach(node IN LISTS nodes)
  if(node VERSION_GREATER minor)
    list(APPEND problems "exports.map has the node VQR_${node}, the header's version is ${version}")
  endif()
endforeach()

# Prose that says what the version is says the header's.
file(GLOB prose "${root}/*.md" "${root}/docs/*.md")
foreach(file IN LISTS prose)
  file(READ "${file}" text)
  string(REGEX MATCHALL "version is [0-9]+\\.[0-9]+(\\.[0-9]+)?" named "${text}")
  foreach(name IN LISTS named)
    if(NOT name MATCHES " ${version}$")
      file(RELATIVE_PATH file "${root}" "${file}")
      list(APPEND problems "${file} names ${name}")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "version ${version} everywhere")
