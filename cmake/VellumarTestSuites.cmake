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
include([==[${VELLUMAR_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
