# Helpers that give every folder the same shape: one static library made of
# the folder's own sources, one test program made of the matching tests/ folder.
#
# Build time (the whole test run must stay well inside its budget on two
# cores, however many folders arrive):
# - one precompiled header of Qt and standard headers serves every library,
#   and one more (with GoogleTest, at the test programs' -O0) every test
#   program: built once each, reused by every target (REUSE_FROM);
# - unity builds: the sources of a target are compiled a handful at a time in
#   one translation unit. A file's batch follows from its own name only, so a
#   new file never moves the others; two files that cannot share a batch
#   (same helper name in an anonymous namespace) are kept apart with
#   vellumar_separate_unity_sources() or by renaming the helper;
# - one test process per GoogleTest suite, not per test case (see
#   VellumarTestSuites.cmake).

set(VELLUMAR_PCH_HEADERS
  <QtCore/QString>
  <QtCore/QStringList>
  <QtCore/QByteArray>
  <QtCore/QVariant>
  <QtCore/QHash>
  <QtCore/QList>
  <QtCore/QMap>
  <QtCore/QObject>
  <QtCore/QDateTime>
  <QtCore/QDir>
  <QtCore/QFile>
  <chrono>
  <functional>
  <map>
  <memory>
  <mutex>
  <optional>
  <string>
  <vector>)

option(VELLUMAR_UNITY_BUILD "Compile each target's sources in a few larger batches" ON)
# Two batches: the CI machine has two cores, so more batches per target buy
# no parallelism, and each batch compiles the headers and templates its files
# share once more.
set(VELLUMAR_UNITY_GROUPS 2 CACHE STRING
  "Unity batches per library or test program (a file's batch follows from its name)")

# The targets that own the shared precompiled headers. Their compile flags
# are the ones every user has (the global options, -fPIC from Qt, the
# sanitizer), so GCC and clang accept the header in each of them; CMake adds
# -Winvalid-pch, so a refusal would show in the build log.
function(vellumar_pch_owners)
  if(TARGET vlmr_pch)
    return()
  endif()
  set(stub "${PROJECT_BINARY_DIR}/vellumar_pch_stub.cpp")
  if(NOT EXISTS "${stub}")
    file(WRITE "${stub}" "// Owns the precompiled header that the other targets reuse.\n")
  endif()
  add_library(vlmr_pch STATIC "${stub}")
  target_link_libraries(vlmr_pch PRIVATE Qt6::Core)
  target_precompile_headers(vlmr_pch PRIVATE ${VELLUMAR_PCH_HEADERS})
  set_target_properties(vlmr_pch PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  if(VELLUMAR_BUILD_TESTS)
    add_library(vlmr_test_pch STATIC "${stub}")
    target_link_libraries(vlmr_test_pch PRIVATE Qt6::Core GTest::gtest)
    target_compile_options(vlmr_test_pch PRIVATE -O0)
    target_precompile_headers(vlmr_test_pch PRIVATE ${VELLUMAR_PCH_HEADERS} <gtest/gtest.h>)
    set_target_properties(vlmr_test_pch PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  endif()
endfunction()

# Puts each .cpp of <sources> in a unity batch chosen from its file name.
function(vellumar_unity_batches target sources)
  if(NOT VELLUMAR_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(file_name "${source}" NAME)
    string(MD5 hash "${file_name}")
    string(SUBSTRING "${hash}" 0 6 hash)
    math(EXPR batch "0x${hash} % ${VELLUMAR_UNITY_GROUPS}")
    set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP "batch${batch}")
  endforeach()
endfunction()

# vellumar_separate_unity_sources(<files>...)
# Compiles the named files of the calling folder on their own, outside any
# unity batch (for a file whose file-local names clash with another's).
function(vellumar_separate_unity_sources)
  foreach(file IN LISTS ARGN)
    set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/${file}"
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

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
  if(VELLUMAR_TSAN_ONLY)
    # The thread-sanitizer run builds only what its test programs and the
    # program link.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::${component})
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  vellumar_pch_owners()
  target_precompile_headers(${name} REUSE_FROM vlmr_pch)
  vellumar_unity_batches(${name} "${compiled}")
endfunction()

# vellumar_test(<name> LIBS <targets>... [TSAN] [SOURCES <files>...] [EXCLUDE <files>...])
# Builds every .cpp of the calling tests/ folder into one GoogleTest program and
# registers its suites with CTest. TSAN marks a program whose tests also run in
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
  # A test program starts once per suite. Position-independent, each start
  # has the loader rewrite every pointer of the sanitizers' tables in its
  # data (millions in the larger programs, most of a second of each start
  # and memory no start can share); linked at a fixed address it maps them
  # as they are. The thread sanitizer's build keeps its usual layout.
  if(NOT VELLUMAR_SANITIZER STREQUAL "thread")
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  vellumar_pch_owners()
  target_precompile_headers(${name} REUSE_FROM vlmr_test_pch)
  # AUTOMOC's collection file is empty where the tests keep their Q_OBJECT
  # classes in .cpp files (as they do): loading the precompiled header alone
  # costs seconds for each test program, for a file with nothing in it.
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
    TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  vellumar_unity_batches(${name} "${sources}")
  target_compile_definitions(${name} PRIVATE
    VELLUMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELLUMAR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  set(labels unit)
  if(ARG_TSAN)
    list(APPEND labels tsan)
  endif()
  vellumar_add_test_suites(${name} LABELS ${labels})
endfunction()

include(VellumarTestSuites)
