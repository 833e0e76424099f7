# Read by ctest (through the include file vellumar_add_test_suites writes):
# adds one test per GoogleTest suite of VELLUMAR_SUITES_PROGRAM.

set(_program "${VELLUMAR_SUITES_PROGRAM}")
set(_name "${VELLUMAR_SUITES_NAME}")

function(_vellumar_suite_test test_name)
  add_test("${test_name}" ${ARGN})
  set_tests_properties("${test_name}" PROPERTIES
    LABELS "${VELLUMAR_SUITES_LABELS}"
    TIMEOUT "${VELLUMAR_SUITES_TIMEOUT}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    WORKING_DIRECTORY "${VELLUMAR_SUITES_WORKING_DIRECTORY}")
endfunction()

if(NOT EXISTS "${_program}")
  # Not built: a test that fails, so the run cannot pass without it.
  _vellumar_suite_test("${_name}_NOT_BUILT" "${_program}")
  return()
endif()

set(_listing_file "${_program}.suites")
if("${_program}" IS_NEWER_THAN "${_listing_file}")
  execute_process(
    COMMAND "${_program}" --gtest_list_tests
    WORKING_DIRECTORY "${VELLUMAR_SUITES_WORKING_DIRECTORY}"
    OUTPUT_VARIABLE _listing
    RESULT_VARIABLE _result
    TIMEOUT 600)
  if(NOT _result EQUAL 0)
    # The program does not even list its tests: run it so the failure shows.
    file(REMOVE "${_listing_file}")
    _vellumar_suite_test("${_name}_NOT_LISTED" "${_program}" --gtest_list_tests)
    return()
  endif()
  file(WRITE "${_listing_file}" "${_listing}")
else()
  file(READ "${_listing_file}" _listing)
endif()

# Suite lines stand at the start of a line and end with a dot (a typed
# suite adds a "# TypeParam" comment); case lines are indented.
string(REPLACE ";" "," _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
    set(_suite "${CMAKE_MATCH_1}")
    _vellumar_suite_test("${_name}:${_suite}" "${_program}" "--gtest_filter=${_suite}.*")
  endif()
endforeach()
