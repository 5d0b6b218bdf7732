# Runs the Windows programs of a cross build under wine, in a wine prefix of
# the build's own (never the one in the home folder). The prefix is made by
# the target wine-prefix, part of every build, so it is ready before tests
# are discovered; its COM1 to COM4 are the names wine-ports/COM1 to COM4,
# where tests put links to pseudo-terminals they create.
find_program(MELDOR_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine REQUIRED)
find_program(MELDOR_WINESERVER NAMES wineserver PATHS /usr/lib/wine /usr/lib64/wine REQUIRED)
# A 32-bit program runs under wine's 32-bit loader (Debian's wine32:i386),
# in the same prefix: started by the 64-bit one, it would have that one's
# process beside it on its console.
set(MELDOR_WINE_LOADER ${MELDOR_WINE64})
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(MELDOR_WINE32 NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(MELDOR_WINE32)
    set(MELDOR_WINE_LOADER ${MELDOR_WINE32})
  else()
    message(STATUS "No 32-bit wine (wine32:i386): the tests of this build cannot run here")
  endif()
endif()
set(MELDOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(MELDOR_WINE_PORTS ${CMAKE_BINARY_DIR}/wine-ports)

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

add_custom_command(
  OUTPUT ${MELDOR_WINE_PREFIX}/meldor-ports.reg
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/make_wine_prefix.sh ${MELDOR_WINE_PREFIX}
          ${MELDOR_WINE64} ${MELDOR_WINESERVER} ${MELDOR_WINE_PORTS}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_wine_prefix.sh
  COMMENT "Making the wine prefix of this build"
  VERBATIM)
add_custom_target(wine-prefix ALL DEPENDS ${MELDOR_WINE_PREFIX}/meldor-ports.reg)
