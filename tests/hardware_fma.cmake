# Each exported function computes with the processor's fused multiply-add
# instruction and calls no fma routine.
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()

foreach(function IN ITEMS vqr_cdf_flat_Pinv vqr_cdf_flat_Qinv)
  string(REGEX MATCH "<${function}>:\n([^\n]+\n)+" body "${listing}")
  if(NOT body)
    message(FATAL_ERROR "${function} not found in the disassembly of ${LIBRARY}")
  endif()
  # PowerPC and Arm: fmadd; z/Architecture: madbr or wfmadb; x86: vfmadd...sd.
  if(NOT body MATCHES "[ \t](fmadd|madbr|wfmadb|vfmadd[0-9]+sd)[ \t]")
    message(FATAL_ERROR "${function} has no fused multiply-add instruction:\n${body}")
  endif()
  if(body MATCHES "<fma[@>]")
    message(FATAL_ERROR "${function} calls fma:\n${body}")
  endif()
  message(STATUS "${function}:\n${body}")
endforeach()
