# What `cmake --install` puts in place, and the packages `cpack` makes of it:
# a .deb and a .tar.gz with the programs meldor and meldor-as in bin/, their
# manual pages gzipped in share/man/man1/, LICENSE and README in
# share/doc/meldor/.

# The manual pages, compressed as Debian wants them (best compression, no
# name or time stamp in the gzip header).
set(meldor_man_pages)
foreach(page IN ITEMS meldor meldor-as)
  set(man_page ${PROJECT_BINARY_DIR}/man/${page}.1)
  add_custom_command(
    OUTPUT ${man_page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/${page}.1 ${man_page}
    COMMAND gzip -9nf ${man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1
    COMMENT "Compressing the manual page of ${page}"
    VERBATIM)
  list(APPEND meldor_man_pages ${man_page}.gz)
endforeach()
add_custom_target(meldor_man_page ALL DEPENDS ${meldor_man_pages})

install(TARGETS meldor meldor-as RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${meldor_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE README.md docs/listing.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(MELDOR_PACKAGE_MAINTAINER
    "The meldor developers <maintainers@users.noreply.c-seed-5d3e43d1.example>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

# What Debian wants beside the program: the licence as a machine-readable
# copyright file, and a changelog. Only the .deb gets them.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE meldor_licence_lines)
set(meldor_licence_text "")
foreach(line IN LISTS meldor_licence_lines)
  if(line STREQUAL "")
    set(line ".")
  endif()
  string(APPEND meldor_licence_text " ${line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" meldor_licence_text "${meldor_licence_text}")
set(meldor_debian ${PROJECT_BINARY_DIR}/debian)
configure_file(cmake/debian/copyright.in ${meldor_debian}/copyright @ONLY)
configure_file(cmake/debian/changelog.in ${meldor_debian}/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${meldor_debian}/changelog.Debian.gz
  COMMAND gzip -9nkf ${meldor_debian}/changelog.Debian
  DEPENDS ${meldor_debian}/changelog.Debian
  VERBATIM)
add_custom_target(meldor_debian_changelog ALL DEPENDS ${meldor_debian}/changelog.Debian.gz)
install(FILES ${meldor_debian}/copyright ${meldor_debian}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
# What lintian reports that does not hold for this package, each with the
# reason; only the .deb gets it.
set(MELDOR_LINTIAN_STATIC_OVERRIDE "")
if(MELDOR_STATIC_RUNTIME AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(MELDOR_LINTIAN_STATIC_OVERRIDE
      "# The programs are static-pies: executables of the ELF type DYN that need no shared
# library, which lintian takes for shared libraries without their prerequisites.
meldor: shared-library-lacks-prerequisites [usr/bin/meldor]
meldor: shared-library-lacks-prerequisites [usr/bin/meldor-as]")
endif()
configure_file(cmake/debian/lintian-overrides.in ${meldor_debian}/lintian-overrides @ONLY)
install(FILES ${meldor_debian}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME meldor COMPONENT debian EXCLUDE_FROM_ALL)
configure_file(cmake/debian/per_generator.cmake.in ${meldor_debian}/per_generator.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${meldor_debian}/per_generator.cmake)

set(CPACK_PACKAGE_NAME meldor)
set(CPACK_PACKAGE_VENDOR "The meldor developers")
set(CPACK_PACKAGE_CONTACT "${MELDOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lister for C-Control/BASIC byte code")
set(CPACK_PACKAGE_DESCRIPTION
    "meldor turns the tokenised program of the C-Control/BASIC microcontroller
into a readable listing in Tarvix-Mnemonic notation, one instruction per
line: the address, the first bytes in hexadecimal and the mnemonic with its
operands spelled out. It reads the DAT files of the C-Control/BASIC
compiler, the CODE.TXT files of C-Control/PLUS and its own binary format,
or uploads the program from a controller on a serial port. meldor-as
assembles its annotated listing, edited or written by hand, back into a
DAT, CODE.TXT or binary program file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# The static program needs no shared library, but carries the C library and
# the compiler's C++ runtime: Built-Using names their source packages, with
# the versions it was built with, as Debian asks of a static program. CPack
# has no variable of its own for that field, so it follows Section on a line
# of its own. The dynamic one depends on what dpkg-shlibdeps finds it linked
# against.
if(MELDOR_STATIC_RUNTIME AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(meldor_built_using "")
  foreach(library libc.a libstdc++.a libgcc.a libgcc_eh.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE library_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH "${library_path}" library_path)
    execute_process(COMMAND dpkg-query -S ${library_path} OUTPUT_VARIABLE owner
                    RESULT_VARIABLE owner_status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT owner_status EQUAL 0)
      message(WARNING "No Debian package holds ${library_path}: Built-Using leaves it out")
      continue()
    endif()
    string(REGEX REPLACE "[:,].*" "" owner "${owner}")
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" ${owner}
                    OUTPUT_VARIABLE source_package OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND meldor_built_using "${source_package}")
  endforeach()
  list(REMOVE_DUPLICATES meldor_built_using)
  list(JOIN meldor_built_using ", " meldor_built_using)
  if(meldor_built_using)
    string(APPEND CPACK_DEBIAN_PACKAGE_SECTION "\nBuilt-Using: ${meldor_built_using}")
  endif()
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
