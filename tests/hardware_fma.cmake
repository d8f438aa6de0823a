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
  string(REGEX MATCH "\n[0-9a-f]+ [^\n]*${function}[^\n]*:\n([^\n]+\n)+" body "${listing}")
  if(NOT body)
    message(FATAL_ERROR "${function} not found in the disassembly of ${LIBRARY}")
  endif()
  # PowerPC, 64-bit Arm and RISC-V: fmadd (fmadd.d), fmla, or VSX's
  # xsmadd/xvmadd; 32-bit Arm: vfma.f64; z/Architecture: madbr, wfmadb or
  # vfmadb; x86: vfmadd...
  if(NOT body MATCHES "[ \t](fmadd|fmadd\\.d|fmla|[xX][sv]madd[am]dp|vfma\\.f64|madbr|w?vfmadb|wfmadb|vfmadd[0-9]+[sp]d)[ \t]")
    message(FATAL_ERROR "${function} has no fused multiply-add instruction:\n${body}")
  endif()
  if(body MATCHES "<fma(@plt)?>")
    message(FATAL_ERROR "${function} calls fma:\n${body}")
  endif()
  message(STATUS "${body}")
endforeach()
