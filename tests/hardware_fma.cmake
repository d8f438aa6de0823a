# SPDX-License-Identifier: MIT
# The builds compute with the processor's fused multiply-add instruction
# and call no fma routine. Run with -DOBJDUMP= -DLIBRARY=, -DFUSED=, the
# builds every function of which must hold a fused multiply-add, -DPACKED=,
# those whose array forms must hold a packed one (but those of the
# functions in -DSINGLE_VALUE=, which compute one value or go element by
# element), -DNO_PRODUCT=, the functions that multiply nothing and so hold
# none, and -DEXPORTED=, the
# exported functions that are the one build's scalar forms where there is
# one. A function of build B is its entry, vqr_B_NAME or vqr_B_NAME_array
# (distributions/dispatch/builds.h), with what the entry calls or jumps to directly,
# and what that calls: the kernels that the compiler left out of line, and
# the paths out of line of its kind of fma. In an archive, a call into
# another object is followed by the relocation's symbol.
#
# With -DBUILDS=, all the builds: no function of a build with the
# instruction reaches one of a build without it (the baseline's, on its
# own fma), and each function of a build that is not in its tables is
# called from somewhere.
cmake_minimum_required(VERSION 3.21)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/FunctionTable.cmake")
vqr_function_table(table)
set(without ${BUILDS})
if(FUSED)
  list(REMOVE_ITEM without ${FUSED})
endif()
list(JOIN BUILDS "|" any_build)
list(JOIN without "|" without)

execute_process(COMMAND "${OBJDUMP}" -dr --no-show-raw-insn "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()

# The fused multiply-adds and their negated and subtracting forms: on
# PowerPC and 64-bit Arm f[n]madd and f[n]msub (and fmla/fmls, VSX's
# xs/xv[n]madd/msub), on RISC-V the same with .d, on 32-bit Arm
# vf[n]ma/vf[n]ms.f64, on z/Architecture madbr/msdbr and the vector
# (w)vf[n]ma/msdb, on x86 vf[n]madd/vf[n]msub...
set(fused "[ \t](fn?m(add|sub)(\\.d)?|fml[as]|[xX][sv]n?m(add|sub)[am]dp|vfn?m[as]\\.f64|vfn?m(add|sub)[0-9]+[sp]d|m[as]dbr?|w?vfn?m[as]db|wfn?m[as]db)[ \t]")
# ...and those on more than one double at once: x86's ..pd, 64-bit Arm's
# fmla/fmls on .2d, VSX's xv..dp, z's vf..db.
set(packed "[ \t](vfn?m(add|sub)[0-9]+pd|fml[as][ \t]+v[0-9]+\\.2d|xvn?m(add|sub)[am]dp|vfn?m[as]db)[ \t,]")

# One section of an object at a time (an archive has several objects, and
# an object's sections each start at 0: its cold functions' among them),
# each function's code in a variable named by the section and its
# address, and where its name is unique, one named by that. The listing is
# made safe to hold in a CMake list first.
string(REGEX REPLACE "[;\\[\\]]" "," listing "${listing}")
string(REGEX REPLACE "\n([^\n]*:[ \t]+file format|Disassembly of section) [^\n]*\n" ";" objects "${listing}")
set(entries)
set(object 0)
foreach(text IN LISTS objects)
  math(EXPR object "${object} + 1")
  string(REGEX MATCHALL "[0-9a-f]+ <[^>\n]+>:\n([^\n]+\n)*" functions "${text}")
  foreach(function IN LISTS functions)
    string(REGEX MATCH "^0*([0-9a-f]+) <([^>\n]+)>:" _ "${function}")
    set(address "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set("code_${object}_${address}" "${function}")
    if(DEFINED "at_${name}")
      set("at_${name}" "")
    else()
      set("at_${name}" "${object}_${address}")
    endif()
    if(name MATCHES "^vqr_[A-Za-z0-9_]+$")
      list(APPEND entries "${object}:${address}:${name}")
    endif()
  endforeach()
endforeach()

# The entry's code with what it reaches, into the variable reached.
function(reach start)
  set(seen ${start})
  set(pending ${start})
  set(text)
  while(pending)
    list(POP_FRONT pending at)
    set(code "${code_${at}}")
    string(APPEND text "${code}")
    string(REGEX REPLACE "_[0-9a-f]+$" "" object "${at}")
    # A direct target is "address <symbol>" or "address <symbol+offset>"
    # (PowerPC's calls go to a function's local entry, 8 bytes in): it is
    # followed to the start of its function.
    set(targets)
    string(REGEX MATCHALL "[ \t,](0x)?[0-9a-f]+ <[^>\n]+>" calls "${code}")
    foreach(call IN LISTS calls)
      string(REGEX MATCH "[ \t,](0x)?([0-9a-f]+) <[^>+\n]+(\\+0x([0-9a-f]+))?>" _ "${call}")
      set(offset 0)
      if(CMAKE_MATCH_4)
        set(offset "${CMAKE_MATCH_4}")
      endif()
      # No function lies at a sign-extended address (RISC-V's objdump
      # prints some operands that way).
      string(LENGTH "${CMAKE_MATCH_2}" digits)
      if(digits GREATER 15)
        continue()
      endif()
      math(EXPR to "0x${CMAKE_MATCH_2} - 0x${offset}" OUTPUT_FORMAT HEXADECIMAL)
      string(REGEX REPLACE "^0x0*(.)" "\\1" to "${to}")
      list(APPEND targets "${object}_${to}")
    endforeach()
    # A relocation names its symbol after its type: R_X86_64_PLT32 on ELF,
    # IMAGE_REL_AMD64_REL32 on COFF.
    string(REGEX MATCHALL "(R|IMAGE_REL)_[A-Z0-9_]+[ \t]+[^ \t\n+-]+" relocations "${code}")
    foreach(relocation IN LISTS relocations)
      string(REGEX REPLACE "(R|IMAGE_REL)_[A-Z0-9_]+[ \t]+" "" symbol "${relocation}")
      if(DEFINED "at_${symbol}" AND NOT "${at_${symbol}}" STREQUAL "")
        list(APPEND targets "${at_${symbol}}")
      endif()
    endforeach()
    foreach(to IN LISTS targets)
      if(NOT to IN_LIST seen AND DEFINED "code_${to}")
        list(APPEND seen ${to})
        list(APPEND pending ${to})
      endif()
    endforeach()
  endwhile()
  set(reached "${text}" PARENT_SCOPE)
endfunction()

set(failures)
foreach(group IN LISTS FUSED ITEMS exported)
  set(count_${group} 0)
endforeach()
foreach(entry IN LISTS entries)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 object)
  list(GET entry 1 address)
  list(GET entry 2 name)
  # A function of a build not in its tables must be called.
  set(slot)
  if(BUILDS AND name MATCHES "^vqr_(${any_build})_(.*)$")
    set(slot "vqr_${CMAKE_MATCH_2}")
  endif()
  if(slot AND NOT slot IN_LIST table_SYMBOLS)
    string(REGEX MATCHALL "<${name}(\\+0x[0-9a-f]+)?>[^:]|(R|IMAGE_REL)_[A-Z0-9_]+[ \t]+${name}[^A-Za-z0-9_]" calls "${listing}")
    if(calls)
      message(STATUS "${name}: called")
    else()
      list(APPEND failures "nothing calls ${name}")
    endif()
  endif()
  set(group)
  foreach(build IN LISTS FUSED)
    if(name MATCHES "^vqr_${build}_")
      set(group ${build})
    endif()
  endforeach()
  if(group AND without)
    reach(${object}_${address})
    string(REGEX MATCHALL "<vqr_(${without})_[A-Za-z0-9_]+>" into "${reached}")
    if(into)
      list(REMOVE_DUPLICATES into)
      list(APPEND failures "${name} calls into ${into}")
    endif()
  endif()
  if(name IN_LIST EXPORTED)
    set(group exported)
  elseif(NOT group OR name MATCHES "^vqr_[a-z0-9]+_(${NO_PRODUCT})$")
    continue()
  endif()
  math(EXPR count_${group} "${count_${group}} + 1")
  reach(${object}_${address})
  set(want "${fused}")
  set(kind "fused multiply-add")
  if(group IN_LIST PACKED AND name MATCHES "_array$" AND NOT name MATCHES "_(${SINGLE_VALUE})_array$")
    set(want "${packed}")
    set(kind "packed fused multiply-add")
  endif()
  # fma, fma@plt, PowerPC's 0000001a.plt_call.fma@@GLIBC_2.17...
  if(reached MATCHES "<([^>]*\\.)?fma(@[^>]*)?>")
    list(APPEND failures "${name} calls fma")
  elseif(NOT reached MATCHES "${want}")
    list(APPEND failures "${name} has no ${kind} instruction")
  else()
    string(STRIP "${CMAKE_MATCH_0}" instruction)
    message(STATUS "${name}: ${instruction}")
  endif()
endforeach()
foreach(group IN LISTS FUSED)
  if(count_${group} EQUAL 0)
    list(APPEND failures "no function of the ${group} build in ${LIBRARY}")
  endif()
endforeach()
list(LENGTH EXPORTED count)
if(NOT count_exported EQUAL count)
  list(APPEND failures "${count_exported} of the ${count} functions ${EXPORTED} in ${LIBRARY}")
endif()
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
