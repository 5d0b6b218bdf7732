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
