# cmake -DNM=<nm> -DMODULE=<module> -DEXPECTED=<a;b;...> -P check_exports.cmake
# Fails unless the module's dynamic symbol table defines exactly EXPECTED.
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" symbol "${line}")
  list(APPEND exported "${symbol}")
endforeach()
list(SORT exported)
# A list given on the command line may arrive with its separators escaped.
string(REPLACE "\\;" ";" EXPECTED "${EXPECTED}")
list(SORT EXPECTED)
if(NOT exported STREQUAL EXPECTED)
  message(FATAL_ERROR "${MODULE} exports [${exported}], expected exactly [${EXPECTED}]")
endif()
