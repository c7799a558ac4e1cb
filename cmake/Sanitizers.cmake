# Sanitizer and fuzzing builds.
#   VELK_SANITIZE     sanitizers for every target, as -fsanitize takes them:
#                     "address,undefined" or "thread"; empty for none
#   VELK_BUILD_FUZZ   the libFuzzer targets in fuzz/ (needs clang); every
#                     target gets the coverage instrumentation they steer by,
#                     and the sanitizers default to address,undefined

set(VELK_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
option(VELK_BUILD_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VELK_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with CXX=clang++-14")
  endif()
  if(NOT VELK_SANITIZE)
    set(VELK_SANITIZE "address,undefined" CACHE STRING
        "Sanitizers to build with (address,undefined or thread)" FORCE)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VELK_SANITIZE)
  add_compile_options(-fsanitize=${VELK_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VELK_SANITIZE})
  if(VELK_SANITIZE MATCHES "undefined")
    # The vptr check needs the type information of every polymorphic class a
    # program names; the test mains name wxApp, which lives in the GUI library
    # that the base-only tests do not link.
    add_compile_options(-fno-sanitize=vptr)
  endif()
endif()
