# Helpers that give every folder the same shape: one static library made of
# the folder's own sources, one test program made of the matching tests/ folder.

set(VELLUMAR_PCH_HEADERS
  <QtCore/QString>
  <QtCore/QStringList>
  <QtCore/QByteArray>
  <QtCore/QVariant>
  <QtCore/QHash>
  <QtCore/QList>
  <QtCore/QDateTime>
  <functional>
  <memory>
  <vector>)

# vellumar_library(<name> [QT <components>...] [DEPENDS <targets>...] [EXCLUDE <files>...])
# Builds every .cpp of the calling folder (not its subfolders) into <name>,
# less the EXCLUDE files (a program's main, say).
function(vellumar_library name)
  cmake_parse_arguments(ARG "" "" "QT;DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # A folder whose code has not arrived yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    foreach(component IN LISTS ARG_QT)
      target_link_libraries(${name} INTERFACE Qt6::${component})
    endforeach()
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::${component})
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_precompile_headers(${name} PRIVATE ${VELLUMAR_PCH_HEADERS})
endfunction()

# vellumar_test(<name> LIBS <targets>... [TSAN] [SOURCES <files>...] [EXCLUDE <files>...])
# Builds every .cpp of the calling tests/ folder into one GoogleTest program and
# registers its tests with CTest. TSAN marks a program whose tests also run in
# the thread-sanitizer build. SOURCES builds only the files named (a folder
# may then make several programs), EXCLUDE leaves files out of the folder's set.
function(vellumar_test name)
  cmake_parse_arguments(ARG "TSAN" "" "LIBS;SOURCES;EXCLUDE" ${ARGN})
  if(VELLUMAR_TSAN_ONLY AND NOT ARG_TSAN)
    return()
  endif()
  if(ARG_SOURCES)
    set(sources)
    foreach(source IN LISTS ARG_SOURCES)
      list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE vlmr_test_support ${ARG_LIBS})
  # Test code gains nothing from the optimiser and builds about a third
  # faster without it; the code under test keeps the build's own level.
  target_compile_options(${name} PRIVATE -O0)
  target_precompile_headers(${name} PRIVATE ${VELLUMAR_PCH_HEADERS} <gtest/gtest.h>)
  target_compile_definitions(${name} PRIVATE
    VELLUMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELLUMAR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS unit
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_TSAN)
    # A second label cannot go through the PROPERTIES above (the list is
    # flattened on its way, so "tsan" would be read as a property name):
    # it is set on the discovered tests by a script that ctest reads after
    # the discovery's own. A program that was not built keeps the label on
    # its stand-in test, so the run fails rather than finding no tests.
    set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_tsan_label.cmake")
    string(CONCAT label_commands
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"unit;tsan\")\n"
      "elseif(NOT EXISTS \"$<TARGET_FILE:${name}>\")\n"
      "  set_tests_properties(${name}_NOT_BUILT PROPERTIES LABELS \"unit;tsan\")\n"
      "endif()\n")
    file(GENERATE OUTPUT "${label_script}" CONTENT "${label_commands}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
  endif()
endfunction()
