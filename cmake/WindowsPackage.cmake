# The release of the Windows program: `cpack -G ZIP` in the build folder
# makes meldor-<version>-win64.zip with meldor.exe, the license and a README
# for Windows users, as text files with CR LF line ends.
set(MELDOR_VERSION ${PROJECT_VERSION})
foreach(text IN ITEMS LICENSE packaging/windows/README.txt)
  get_filename_component(name ${text} NAME_WE)
  file(READ ${PROJECT_SOURCE_DIR}/${text} contents)
  string(CONFIGURE "${contents}" contents @ONLY)
  string(REPLACE "\r\n" "\n" contents "${contents}")
  string(REPLACE "\n" "\r\n" contents "${contents}")
  file(WRITE ${CMAKE_BINARY_DIR}/package/${name}.txt "${contents}")
  install(FILES ${CMAKE_BINARY_DIR}/package/${name}.txt DESTINATION .)
endforeach()
install(TARGETS meldor RUNTIME DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME meldor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME meldor-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
