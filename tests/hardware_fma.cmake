# The functions compute with the processor's fused multiply-add instruction
# and call no fma routine. Run with -DOBJDUMP= -DLIBRARY= and -DFUNCTIONS=, a
# list of regular expressions for the names as objdump -C prints them (GNU
# and LLVM objdump demangle template arguments differently).
execute_process(COMMAND "${OBJDUMP}" -d -C --no-show-raw-insn "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()

foreach(function IN LISTS FUNCTIONS)
  # The body runs to the next empty line (found without a repeated group,
  # which CMake's regular expressions match by recursion, too deep for a
  # large function).
  string(REGEX MATCH "\n[0-9a-f]+ [^\n]*${function}[^\n]*:\n" head "${listing}")
  if(NOT head)
    message(FATAL_ERROR "${function} not found in the disassembly of ${LIBRARY}")
  endif()
  string(FIND "${listing}" "${head}" start)
  string(SUBSTRING "${listing}" ${start} -1 body)
  string(FIND "${body}" "\n\n" end)
  string(SUBSTRING "${body}" 0 ${end} body)
  # The fused multiply-adds and their negated and subtracting forms: on
  # PowerPC and 64-bit Arm f[n]madd and f[n]msub (and fmla/fmls, VSX's
  # xs/xv[n]madd/msub), on RISC-V the same with .d, on 32-bit Arm
  # vf[n]ma/vf[n]ms.f64, on z/Architecture madbr/msdbr and the vector
  # (w)vf[n]ma/msdb, on x86 vf[n]madd/vf[n]msub...
  if(NOT body MATCHES "[ \t](fn?m(add|sub)(\\.d)?|fml[as]|[xX][sv]n?m(add|sub)[am]dp|vfn?m[as]\\.f64|vfn?m(add|sub)[0-9]+[sp]d|m[as]dbr?|w?vfn?m[as]db|wfn?m[as]db)[ \t]")
    message(FATAL_ERROR "${function} has no fused multiply-add instruction:\n${body}")
  endif()
  if(body MATCHES "<fma(@plt)?>")
    message(FATAL_ERROR "${function} calls fma:\n${body}")
  endif()
  message(STATUS "${body}")
endforeach()
