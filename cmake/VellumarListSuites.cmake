# Read by ctest (through the include file vellumar_add_test_suites writes):
# adds one test per GoogleTest suite of VELLUMAR_SUITES_PROGRAM.

set(_program "${VELLUMAR_SUITES_PROGRAM}")
set(_name "${VELLUMAR_SUITES_NAME}")

function(_vellumar_suite_test test_name)
  set(labels "${VELLUMAR_SUITES_LABELS}")
  if(_slow)
    list(APPEND labels slow)
  endif()
  add_test("${test_name}" ${ARGN})
  set_tests_properties("${test_name}" PROPERTIES
    LABELS "${labels}"
    TIMEOUT "${VELLUMAR_SUITES_TIMEOUT}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    WORKING_DIRECTORY "${VELLUMAR_SUITES_WORKING_DIRECTORY}")
endfunction()

# Adds the tests of one suite: one test, or as many as it is split into, each
# naming its share of the cases in its filter.
function(_vellumar_add_suite suite cases)
  # list(FIND), not IN_LIST: ctest reads this file under the old policies.
  list(FIND VELLUMAR_SUITES_SLOW "${suite}" found)
  set(_slow OFF)
  if(found GREATER -1)
    set(_slow ON)
  endif()
  set(entries 1)
  foreach(split IN LISTS VELLUMAR_SUITES_SPLIT)
    if(split MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
      set(entries ${CMAKE_MATCH_2})
    endif()
  endforeach()
  list(LENGTH cases count)
  if(entries GREATER count)
    set(entries ${count})
  endif()
  if(entries LESS 2)
    _vellumar_suite_test("${_name}:${suite}" "${_program}" "--gtest_filter=${suite}.*")
    return()
  endif()
  math(EXPR last "${entries} - 1")
  foreach(part RANGE ${last})
    set(filter)
    set(index 0)
    foreach(case IN LISTS cases)
      math(EXPR share "${index} % ${entries}")
      if(share EQUAL part)
        list(APPEND filter "${suite}.${case}")
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
    list(JOIN filter ":" filter)
    math(EXPR number "${part} + 1")
    _vellumar_suite_test("${_name}:${suite}/part${number}" "${_program}" "--gtest_filter=${filter}")
  endforeach()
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
# suite adds a "# TypeParam" comment); case lines are indented (a
# parameterised case adds a "# GetParam()" comment).
string(REPLACE ";" "," _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suite "")
set(_cases)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
    if(_suite)
      _vellumar_add_suite("${_suite}" "${_cases}")
    endif()
    set(_suite "${CMAKE_MATCH_1}")
    set(_cases)
  elseif(_line MATCHES "^ +([^ ]+)( +#.*)?$")
    list(APPEND _cases "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(_suite)
  _vellumar_add_suite("${_suite}" "${_cases}")
endif()
