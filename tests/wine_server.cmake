# SPDX-License-Identifier: MIT
# One wine server and one wine session for a whole test run: the wine.start
# and wine.stop fixtures of a Windows build.
#
# Debian's wineserver runs with -p0, so it stops as soon as the last
# program ends. A run of short programs then starts a server and a session
# (wineboot, services.exe, the device drivers, the desktop) for nearly
# every program, which costs seconds each, and a program that starts while
# the last one's session shuts down can wait five minutes for a boot that
# never ends. A persistent server, booted once before the first test,
# keeps one session for all of them.
#
#   cmake -DACTION=start|stop -DWINESERVER=wineserver -DWINE=emulator -DLOGS=dir -P wine_server.cmake
#
# The server's and the boot's messages go to wineserver.log and
# wineboot.log in LOGS.
foreach(var IN ITEMS ACTION WINESERVER WINE LOGS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "wine_server.cmake: ${var} is not set")
  endif()
endforeach()

if(ACTION STREQUAL "stop")
  execute_process(COMMAND "${WINESERVER}" -k RESULT_VARIABLE ignored ERROR_QUIET)
  execute_process(COMMAND "${WINESERVER}" -w)
  return()
elseif(NOT ACTION STREQUAL "start")
  message(FATAL_ERROR "wine_server.cmake: ACTION is start or stop, not ${ACTION}")
endif()

# A server left by an interrupted run, or one still shutting down after
# the last program (the listing of the GoogleTest cases), goes first.
execute_process(COMMAND "${WINESERVER}" -k RESULT_VARIABLE ignored ERROR_QUIET)
execute_process(COMMAND "${WINESERVER}" -w)

# The server forks and returns once it accepts connections, and the
# session's programs live on after wineboot: what they print goes to files,
# not to pipes that the test runner would wait on until the end.
if(DEFINED ENV{WINEPREFIX})
  file(MAKE_DIRECTORY "$ENV{WINEPREFIX}")
endif()
file(MAKE_DIRECTORY "${LOGS}")
foreach(step IN ITEMS server boot)
  if(step STREQUAL "server")
    set(command "${WINESERVER}" -p)
    set(log "${LOGS}/wineserver.log")
  else()
    # The boot (and, the first time, the prefix) before the first test,
    # so that no test waits for it or finds its messages in its output.
    set(command ${WINE} wineboot --init)
    set(log "${LOGS}/wineboot.log")
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_FILE "${log}" ERROR_FILE "${log}")
  if(NOT status EQUAL 0)
    file(READ "${log}" text)
    list(JOIN command " " command)
    message(FATAL_ERROR "${command} exited with ${status}:\n${text}")
  endif()
endforeach()
