# SPDX-License-Identifier: MIT
# The README's first C program prints what the README shows after it.
#
#   cmake -DPROGRAM="[emulator;]program" -DEXPECTED=file -P readme_example.cmake
execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE out RESULT_VARIABLE status)
file(READ "${EXPECTED}" expected)
if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "the README's example exits with ${status} and prints\n${out}\nwhere the README shows\n${expected}")
endif()
