# cmake -DREADELF=<readelf> -DMODULE=<library> -DNEEDED=<soname> -P check_needed.cmake
# Fails unless the library's dynamic section names NEEDED as a needed library.
execute_process(COMMAND ${READELF} -d ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${MODULE}")
endif()
string(FIND "${listing}" "Shared library: [${NEEDED}]" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${MODULE} does not need ${NEEDED}")
endif()
