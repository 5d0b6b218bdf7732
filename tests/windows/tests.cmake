# The tests of the Windows build, run under wine (the build's emulator): the
# unit tests with the Windows twins of the POSIX host tests, every
# end-to-end case, the real DAT files, and the upload from a played
# controller behind COM1. Included from tests/CMakeLists.txt; the Windows
# twins of the POSIX host tests are in this folder.
set(MELDOR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources, built for the target")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MELDOR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_executable(meldor_tests ${unit_tests}
  windows/console_test.cpp
  windows/files_test.cpp
  windows/keys_test.cpp
  windows/ports_test.cpp)
target_link_libraries(meldor_tests
  PRIVATE meldor_driver meldor_sources meldor_windows meldor_test_support meldor_warnings
          gtest_main)
gtest_discover_tests(meldor_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 60 FIXTURES_REQUIRED wine-tests)

# The decoder's cases as data, as in the POSIX build.
add_executable(meldor_decode_cases decoder/decode_cases.cpp)
target_link_libraries(meldor_decode_cases PRIVATE meldor_decoder meldor_warnings)
add_test(NAME decoder.cases
         COMMAND meldor_decode_cases ${CMAKE_CURRENT_SOURCE_DIR}/decoder/whole_instructions.txt
                 ${CMAKE_CURRENT_SOURCE_DIR}/decoder/cut_off_instructions.txt)

# The program as one command for the scripts: wine and meldor.exe.
set(meldor_wine ${CMAKE_BINARY_DIR}/meldor-wine)
file(GENERATE OUTPUT ${meldor_wine}
     CONTENT "#!/bin/sh\nexec '${CMAKE_CROSSCOMPILING_EMULATOR}' '$<TARGET_FILE:meldor>' \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)

# End-to-end cases, with the expected files of Windows where a case has
# them. Cases about serial ports take the ports one at a time.
file(GLOB e2e_cases LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/cases/*)
foreach(case_dir IN LISTS e2e_cases)
  get_filename_component(case_name ${case_dir} NAME)
  add_test(NAME e2e.${case_name}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_case.sh ${meldor_wine} ${case_dir}
                   windows)
  set_tests_properties(e2e.${case_name} PROPERTIES TIMEOUT 60)
  if(EXISTS ${case_dir}/uses-test-ports)
    set_tests_properties(e2e.${case_name} PROPERTIES RESOURCE_LOCK wine-ports)
  endif()
endforeach()

# The exe's version resource, and two builds that give the same exe and,
# with SOURCE_DATE_EPOCH, the same ZIP.
add_test(NAME windows.reproducible
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/reproducible.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${CMAKE_TOOLCHAIN_FILE})
set_tests_properties(windows.reproducible PROPERTIES TIMEOUT 300 LABELS package)

# The ZIP as a user meets it: unpacked as README.txt says, and README.txt's
# cmd command lines run there; what the exe carries for a release.
add_test(NAME windows.zip-as-unpacked
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/zip_test.py
                 ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(windows.zip-as-unpacked PROPERTIES TIMEOUT 300 LABELS package)

# The scoop and winget manifests of a release, made from this build's ZIP,
# against the schemas kept in packaging/windows/schemas (offline).
add_test(NAME windows.package-manager-manifests
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/manifests_test.py
                 ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(windows.package-manager-manifests PROPERTIES TIMEOUT 300 LABELS package)

# Many complete runs in a row, each of which ends with status 0 (the loop of
# 5000 is the same script run by hand).
add_test(NAME wine.end-of-every-run
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/end_loop.sh ${meldor_wine}
                 ${PROJECT_SOURCE_DIR}/examples/DEMO.DAT ${PROJECT_SOURCE_DIR}/examples/DEMO.LST 300)
set_tests_properties(wine.end-of-every-run PROPERTIES TIMEOUT 120)

# The statuses that MELDOR_STATUS=strict gives.
add_test(NAME e2e.strict-status
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/strict_status.sh ${meldor_wine}
                 ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(e2e.strict-status PROPERTIES TIMEOUT 120)

set(MELDOR_CORPUS ${PROJECT_SOURCE_DIR}/../shared/corpus
    CACHE PATH "Folder of real DAT files that must list completely (skipped when absent)")
if(EXISTS ${MELDOR_CORPUS})
  add_test(NAME e2e.real-dat-files
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/list_corpus.sh ${meldor_wine}
                   ${MELDOR_CORPUS})
  set_tests_properties(e2e.real-dat-files PROPERTIES TIMEOUT 120)
endif()

# The upload against a controller played on a pseudo-terminal behind COM1;
# Esc, Ctrl-C and a listing on a console that wine keeps on a
# pseudo-terminal.
add_test(NAME wine.console-and-upload
         COMMAND ${Python3_EXECUTABLE}
                 ${CMAKE_CURRENT_SOURCE_DIR}/windows/console_and_upload_test.py ${meldor_wine}
                 ${MELDOR_WINE_PORTS} ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(wine.console-and-upload PROPERTIES TIMEOUT 120 RESOURCE_LOCK wine-ports)

# A Windows program that exits with a status other than 0 fails under wine
# too: a missing file in the strict style exits 2.
add_test(NAME wine.a-failing-program-fails COMMAND meldor NOSUCH)
set_tests_properties(wine.a-failing-program-fails PROPERTIES ENVIRONMENT MELDOR_STATUS=strict
                                                             WILL_FAIL TRUE TIMEOUT 60)

# The report below, on a log of its own.
add_test(NAME wine.second-runs-named
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/second_runs_test.py)
set_tests_properties(wine.second-runs-named PROPERTIES TIMEOUT 60)

# After every test of the run: the names of those that failed once and
# passed on their second run (the test preset's until-pass). Any such test
# shows this one as skipped in CTest's summary, and .ci/run prints the names.
get_property(wine_tests DIRECTORY PROPERTY TESTS)
set_tests_properties(${wine_tests} PROPERTIES FIXTURES_REQUIRED wine-tests)
add_test(NAME wine.second-runs
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/second_runs.py
                 ${CMAKE_BINARY_DIR}/Testing/Temporary/LastTest.log 77)
set_tests_properties(wine.second-runs PROPERTIES FIXTURES_CLEANUP wine-tests SKIP_RETURN_CODE 77)
