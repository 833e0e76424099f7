# One CTest test per GoogleTest suite of a test program.
#
# Starting a sanitizer-built test program with its QApplication costs more
# than most test cases, so a process per test case spent much of the run on
# start-ups. A suite runs in one process instead (as a developer runs a
# program); gtest still names every failing case in the output, and ctest
# names the program and suite.
#
# The suites are read from the program itself (--gtest_list_tests) when ctest
# starts, as gtest_discover_tests' PRE_TEST mode does, so new files, suites and
# parameterised instances need no CMake change. The listing is kept next to
# the program and read again only when the program is newer.

set(VELLUMAR_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/VellumarListSuites.cmake")

# vellumar_add_test_suites(<program target> [LABELS <labels>...] [TIMEOUT <seconds>])
function(vellumar_add_test_suites name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    # Generous: a suite of slow cases on a loaded two-core machine.
    set(ARG_TIMEOUT 900)
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(VELLUMAR_SUITES_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(VELLUMAR_SUITES_NAME [==[${name}]==])
set(VELLUMAR_SUITES_LABELS [==[${ARG_LABELS}]==])
set(VELLUMAR_SUITES_TIMEOUT [==[${ARG_TIMEOUT}]==])
set(VELLUMAR_SUITES_WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(VELLUMAR_SUITES_SPLIT [==[$<TARGET_PROPERTY:${name},VELLUMAR_SPLIT_SUITES>]==])
set(VELLUMAR_SUITES_SLOW [==[$<TARGET_PROPERTY:${name},VELLUMAR_SLOW_SUITES>]==])
include([==[${VELLUMAR_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# vellumar_split_test_suite(<program target> <suite> <entries>)
# Runs a suite as several CTest tests, its cases dealt out in turn, so that a
# suite of many slow cases (each starting the whole program, say) spreads
# over the cores instead of holding one for long. Every case still runs: the
# cases are read from the program's listing as the suites are.
function(vellumar_split_test_suite name suite entries)
  if(TARGET ${name})
    set_property(TARGET ${name} APPEND PROPERTY VELLUMAR_SPLIT_SUITES "${suite}=${entries}")
  endif()
endfunction()

# vellumar_slow_test_suites(<program target> <suite>...)
# Labels suites `slow`: they are slow because of the work they check (files of
# megabytes), not because they wait. They still run in every scripts/test run;
# the label exempts them from the time each other entry must keep within.
function(vellumar_slow_test_suites name)
  if(TARGET ${name})
    set_property(TARGET ${name} APPEND PROPERTY VELLUMAR_SLOW_SUITES ${ARGN})
  endif()
endfunction()
