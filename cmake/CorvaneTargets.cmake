# Helpers that give every library, module, test program and fuzz target of the
# project the same shape.

set(CORVANE_TEST_ENVIRONMENT
  "TZ=CST-8"
  "LANG=C.UTF-8"
  "QT_QPA_PLATFORM=offscreen"
  "SDL_AUDIODRIVER=dummy")

# corvane_static_library(<target> [QT] [LIBS ...])
# A static library made of every source file in the calling folder.
function(corvane_static_library target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# corvane_module(<target> SOURCES ... [LIBS ...])
# A module loaded at run time: no "lib" prefix, and the static libraries it
# carries stay private to it, so every module keeps its own singletons.
function(corvane_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL ${CORVANE_LINK_NO_UNDEFINED})
endfunction()

# Where the test run's fixture "demo_day" writes the default demo day once.
set(CORVANE_TEST_DEMO_DAY_DIR ${CMAKE_BINARY_DIR}/test_demo_day)

# corvane_add_test(<target> [QT] [DEMO_DAY] [LABEL <label>] [ROOMS ...] [LIBS ...] [SOURCES ...])
# One test program from every *_test.cpp of the calling folder and of its
# ROOMS sub-folders (plus SOURCES),
# compiled unoptimised in large unity batches over the precompiled headers of
# its kind (see CORVANE_TEST_COMPILE_OPTIONS and CORVANE_TEST_UNITY_BATCH_SIZE)
# and run through CTest with a fixed environment. Tests of a Qt-free library carry
# the label "core", the others "qt"; the tests of the playback engine and the
# display library pass LABEL engine, which the sanitizer preset runs too.
# DEMO_DAY: the tests copy the default demo day the run's fixture wrote
# instead of encoding it again each.
function(corvane_add_test target)
  cmake_parse_arguments(ARG "QT;DEMO_DAY" "LABEL" "LIBS;SOURCES;ENVIRONMENT;ROOMS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(room IN LISTS ARG_ROOMS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*_test.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_executable(${target} ${sources} ${ARG_SOURCES})
  if(ARG_QT)
    set(label qt)
    set(test_main corvane_test_main_qt)
  else()
    set(label core)
    set(test_main corvane_test_main)
  endif()
  if(ARG_LABEL)
    set(label ${ARG_LABEL})
  endif()
  target_link_libraries(${target} PRIVATE ${test_main} GTest::gtest GTest::gmock ${ARG_LIBS})
  # The test main of the same kind owns the precompiled gtest (and Qt) headers.
  target_precompile_headers(${target} REUSE_FROM ${test_main})
  target_compile_options(${target} PRIVATE ${CORVANE_TEST_COMPILE_OPTIONS})
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${CORVANE_TEST_UNITY_BATCH_SIZE})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 300)
  # gtest_discover_tests flattens list-valued properties, so the environment
  # is set by a script that CTest runs after the discovered tests are added.
  set(environment ${CORVANE_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
  set(fixture "")
  if(ARG_DEMO_DAY)
    list(APPEND environment "CORVANE_TEST_DEMO_DAY=${CORVANE_TEST_DEMO_DAY_DIR}")
    set(fixture "FIXTURES_REQUIRED demo_day")
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${script}
    "foreach(test IN LISTS ${target}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${environment}\" ${fixture})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# corvane_add_fuzz(<name> LIBS ...)
# fuzz/<name>.cpp defines LLVMFuzzerTestOneInput. A replay program runs it over
# every file of fuzz/corpus/<name>/ as one CTest test; with CORVANE_LIBFUZZER
# the same source is also linked with libFuzzer as <name>_fuzzer.
function(corvane_add_fuzz name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  add_executable(fuzz_${name} ${source})
  target_link_libraries(fuzz_${name} PRIVATE corvane_fuzz_replay ${ARG_LIBS})
  add_test(NAME fuzz.${name}
           COMMAND fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set_tests_properties(fuzz.${name} PROPERTIES
    LABELS fuzz ENVIRONMENT "${CORVANE_TEST_ENVIRONMENT}" TIMEOUT 600)
  if(CORVANE_LIBFUZZER)
    add_executable(${name}_fuzzer ${source})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
    add_dependencies(fuzzers ${name}_fuzzer)
  endif()
endfunction()
