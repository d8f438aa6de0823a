# The shared library's binary interface: it exports exactly the public
# functions, carries its SONAME, has no text relocations, and needs no C++
# runtime. Run with -DLIBRARY= -DSONAME= -DNM= -DREADELF=.

set(public vqr_cdf_flat_Pinv vqr_cdf_flat_Pinv_array vqr_cdf_flat_Qinv vqr_cdf_flat_Qinv_array)

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${symbols}")
list(TRANSFORM names STRIP)
list(SORT names)
if(NOT names STREQUAL public)
  message(FATAL_ERROR "exported: ${names}\nwanted:   ${public}")
endif()

execute_process(COMMAND "${READELF}" -d "${LIBRARY}"
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} failed on ${LIBRARY}")
endif()
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[${SONAME}\\]")
  message(FATAL_ERROR "no SONAME ${SONAME}:\n${dynamic}")
endif()
if(dynamic MATCHES "TEXTREL")
  message(FATAL_ERROR "text relocations:\n${dynamic}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*lib(stdc\\+\\+|gcc_s)")
  message(FATAL_ERROR "depends on the C++ runtime:\n${dynamic}")
endif()
message(STATUS "exports ${names}; SONAME ${SONAME}; no text relocations")
