# SPDX-License-Identifier: MIT
# vqr-oracle | replay, failing if either side fails.
set(seed)
if(SEED)
  set(seed --seed "${SEED}")
endif()
execute_process(
  COMMAND ${ORACLE} --count "${COUNT}" ${seed}
  COMMAND ${REPLAY}
  RESULTS_VARIABLE results)
if(NOT results STREQUAL "0;0")
  message(FATAL_ERROR "oracle, replay exit status: ${results}")
endif()
