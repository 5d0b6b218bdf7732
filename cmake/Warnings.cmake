# Warnings for product and test code, as one INTERFACE target. Errors on
# warnings are for developers and CI (MELDOR_WARNINGS_AS_ERRORS), not for
# users' builds with newer compilers.
add_library(meldor_warnings INTERFACE)
target_compile_options(meldor_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  -Wimplicit-fallthrough)
if(MELDOR_WARNINGS_AS_ERRORS)
  target_compile_options(meldor_warnings INTERFACE -Werror)
endif()
# g++ 12 takes some std::string copies, once inlined, for overlapping ones
# (-Wrestrict, GCC bug 105329): mingw-w64's g++ 12 and the Release builds
# (bench) meet them in code that is right (a resize, a literal joined to a
# string). There they stay warnings. (Not in the dev build, whose compile
# commands clang-tidy reads: clang knows no such warning.)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND
   (WIN32 OR CMAKE_BUILD_TYPE STREQUAL "Release"))
  target_compile_options(meldor_warnings INTERFACE -Wno-error=restrict)
endif()
