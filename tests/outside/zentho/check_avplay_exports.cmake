# cmake -DNM=<nm> -DLIBRARY=<libZentho.so> -DHEADER=<avplay.h> -P check_avplay_exports.cmake
# Fails unless the library's dynamic symbol table defines exactly the calls
# the header declares.
file(STRINGS ${HEADER} declarations REGEX "CORVANE_EXPORT [a-z ]+ AVPLAY_[A-Za-z0-9_]+\\(")
set(EXPECTED)
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "AVPLAY_[A-Za-z0-9_]+" name "${declaration}")
  list(APPEND EXPECTED ${name})
endforeach()
set(MODULE ${LIBRARY})
include(${CMAKE_CURRENT_LIST_DIR}/../../modules/check_exports.cmake)
