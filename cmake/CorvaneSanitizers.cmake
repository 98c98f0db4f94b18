# What the sanitizer presets and the libFuzzer build change in every target.

include(CheckCXXCompilerFlag)

# Sanitized shared libraries and modules leave the runtime's names to the
# program that loads them (clang links its runtime into programs only), so
# they are linked without --no-undefined there; the default build keeps it.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=" OR CORVANE_LIBFUZZER)
  set(CORVANE_LINK_NO_UNDEFINED "")
else()
  set(CORVANE_LINK_NO_UNDEFINED -Wl,--no-undefined)
endif()

# GCC's "undefined" leaves out float-to-integer overflow; ask for it wherever
# the compiler has it, since positions, angles and pixel rules are floats
# turned into integers.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=float-cast-overflow)
  check_cxx_compiler_flag(-fsanitize=float-cast-overflow CORVANE_HAVE_FLOAT_CAST_CHECK)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(CORVANE_HAVE_FLOAT_CAST_CHECK)
    add_compile_options(-fsanitize=float-cast-overflow)
    add_link_options(-fsanitize=float-cast-overflow)
  endif()
endif()

# The libFuzzer build: every library a fuzz target reaches carries coverage
# instrumentation (libFuzzer itself is linked into the *_fuzzer programs
# only), and no function is chosen by an IFUNC resolver, which would run
# before the sanitizers' runtime is ready.
if(CORVANE_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CORVANE_LIBFUZZER needs clang: configure with CC=clang CXX=clang++ (see the fuzz preset)")
  endif()
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=address")
    message(FATAL_ERROR "CORVANE_LIBFUZZER needs AddressSanitizer in CMAKE_CXX_FLAGS (see the fuzz preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_compile_definitions(CORVANE_NO_IFUNC)
endif()
