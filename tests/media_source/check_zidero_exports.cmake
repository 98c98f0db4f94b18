# cmake -DNM=<nm> -DMODULE=<module> -DNAMES=<zidero_export_names> [-DSET=basic]
#       -DCHECK=<check_exports.cmake> -P check_zidero_exports.cmake
# Fails unless the module's dynamic symbol table defines exactly the names of
# the export list: no helper-library, C++ or unique symbol beside them.
execute_process(COMMAND ${NAMES} ${SET} OUTPUT_VARIABLE names RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAMES} failed")
endif()
string(REGEX MATCHALL "[^\n]+" EXPECTED "${names}")
include(${CHECK})
