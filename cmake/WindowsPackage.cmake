# The release of the Windows program: `cpack -G ZIP` in the build folder
# makes meldor-<version>-win64.zip with meldor.exe and meldor-as.exe, the
# license, a README for Windows users and the tables of messages, as text
# files with CR LF line ends.
set(MELDOR_VERSION ${PROJECT_VERSION})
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
set(CPACK_PACKAGE_FILE_NAME meldor-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
