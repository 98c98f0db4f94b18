# cmake -DREADELF=<readelf> -DLIBRARY=<library> -DNEEDED=<soname> -P check_needed_library.cmake
# Fails unless the library's dynamic section names NEEDED as a needed library.
execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${LIBRARY}")
endif()
string(FIND "${dynamic}" "Shared library: [${NEEDED}]" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} does not need ${NEEDED}")
endif()
