# The tests of meldor-as as a program, on every host: its end-to-end cases
# with the files it writes, and every program back from its annotated
# listing in the three formats (the real DAT files among them, when they are
# at hand). `meldor_as` and `meldor` run the two programs, `host` is posix or
# windows; included from tests/CMakeLists.txt.
function(meldor_add_assembler_tests meldor_as meldor host)
  file(GLOB as_cases LIST_DIRECTORIES true CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/as-cases/*)
  foreach(case_dir IN LISTS as_cases)
    get_filename_component(case_name ${case_dir} NAME)
    add_test(NAME e2e.as.${case_name}
             COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_case.sh ${meldor_as} ${case_dir}
                     ${host})
  endforeach()
  set(corpus)
  if(EXISTS ${MELDOR_CORPUS})
    file(GLOB corpus ${MELDOR_CORPUS}/*.DAT)
  endif()
  add_test(NAME e2e.as.every-program-back-in-every-format
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/assemble_programs.py
                   ${meldor} ${meldor_as} --same-dat ${PROJECT_SOURCE_DIR}/examples/DEMO.DAT
                   ${PROJECT_SOURCE_DIR}/examples/DEMO.BIN
                   ${PROJECT_SOURCE_DIR}/tests/analysis/fixtures/TABLE.BIN
                   ${PROJECT_SOURCE_DIR}/tests/analysis/fixtures/TABLE.DAT
                   ${PROJECT_SOURCE_DIR}/tests/analysis/fixtures/CODE.TXT ${corpus})
  set_tests_properties(e2e.as.every-program-back-in-every-format PROPERTIES TIMEOUT 300)
endfunction()
