# The release of the Windows program: `cpack -G ZIP` in the build folder
# makes meldor-<version>-win64.zip (win32 for a 32-bit build) with meldor.exe
# and meldor-as.exe, the license, a README for Windows users and the tables
# of messages, as text files with CR LF line ends, all at the top of the ZIP
# (no folder around them, so that "Extract All" into C:\Tools\meldor puts
# meldor.exe there), and its SHA-256 beside it
# (meldor-<version>-win64.zip.sha256).
set(MELDOR_VERSION ${PROJECT_VERSION})
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(MELDOR_WINDOWS_BITS 64)
else()
  set(MELDOR_WINDOWS_BITS 32)
endif()
set(MELDOR_ZIP_NAME meldor-${PROJECT_VERSION}-win${MELDOR_WINDOWS_BITS})
set(MELDOR_PACKAGE_MAINTAINER
    "The meldor developers <maintainers@users.noreply.c-seed-5d3e43d1.example>"
    CACHE STRING "Where faults are reported: name <address>")
foreach(text IN ITEMS LICENSE packaging/windows/README.txt docs/messages.tsv
                     docs/meldor-as-messages.tsv)
  get_filename_component(name ${text} NAME_WE)
  get_filename_component(extension ${text} LAST_EXT)
  if(NOT extension STREQUAL ".tsv")
    set(extension .txt)
  endif()
  file(READ ${PROJECT_SOURCE_DIR}/${text} contents)
  if(extension STREQUAL ".txt")
    string(CONFIGURE "${contents}" contents @ONLY)
  endif()
  string(REPLACE "\r\n" "\n" contents "${contents}")
  string(REPLACE "\n" "\r\n" contents "${contents}")
  file(WRITE ${CMAKE_BINARY_DIR}/package/${name}${extension} "${contents}")
  install(FILES ${CMAKE_BINARY_DIR}/package/${name}${extension} DESTINATION .)
endforeach()
install(TARGETS meldor meldor-as RUNTIME DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME meldor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${MELDOR_ZIP_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
