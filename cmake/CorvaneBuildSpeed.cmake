# How the build keeps its time: a shared compiler cache, the mold linker where
# it is installed, and unity batches. Test programs also share precompiled
# headers and carry line tables only (see corvane_add_test).

# Relative paths and no working folder in the cache key, so that two clones of
# the project share hits; the sloppiness lets compilations that use a
# precompiled header be cached.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# The project links a test program per library, shared libraries and many
# modules; mold links them several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold CORVANE_HAVE_MOLD)
if(CORVANE_HAVE_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Every target compiles its sources in batches, so each header is parsed once
# a batch rather than once a file. A target whose sources cannot share a batch
# turns UNITY_BUILD off beside its definition, with the reason.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

# Test programs are compiled without optimisation: their sources are mostly
# test macros, which the optimiser (and the sanitizers' instrumentation after
# it) spends most of the build on, while the code under test keeps the
# preset's level. The test mains share this, since their precompiled headers
# serve only compilations with the same optimisation.
set(CORVANE_TEST_COMPILE_OPTIONS -O0)

# Test programs compile in batches three times as large: a test batch spends
# about a third of its time loading the precompiled gtest and Qt headers and
# instantiating the same gtest templates again, so one batch of 24 files costs
# little more than one of 8 (measured on workspace_tests: 33 files in five
# batches took 84 CPU seconds, in two 56, in one 43, at about 1 GB of memory).
set(CORVANE_TEST_UNITY_BATCH_SIZE 24)
