# SPDX-License-Identifier: MIT
# Configured with a single-configuration generator and no build type, the
# library builds Release, and configure says so.
#
#   cmake -DSOURCE=... -DBINARY=... -DGENERATOR=... -P default_build_type.cmake
file(REMOVE_RECURSE "${BINARY}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}"
    -DBUILD_TESTING=OFF -DVQR_TOOLS=OFF -DVQR_PYTHON=OFF -DVQR_INSTALL=OFF
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "configure failed:\n${out}${err}")
endif()
file(STRINGS "${BINARY}/CMakeCache.txt" type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT type STREQUAL "CMAKE_BUILD_TYPE:STRING=Release")
  message(FATAL_ERROR "no build type given gave ${type}")
endif()
if(NOT out MATCHES "build type Release, the default where no CMAKE_BUILD_TYPE is given")
  message(FATAL_ERROR "configure's summary does not say the build type:\n${out}")
endif()
file(REMOVE_RECURSE "${BINARY}")
