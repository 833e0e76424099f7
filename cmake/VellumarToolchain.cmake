# Compiler settings shared by every target: warnings, ccache, sanitizers,
# the environment of the build's tools.

# The compiler, the linker and moc each fill hundreds of megabytes of fresh
# memory in small steps; on this kind of machine each fresh 4 KiB page costs
# tens of microseconds of kernel time and a TLB miss on every later walk.
# glibc's malloc asks for transparent huge pages when told to (ignored where
# the kernel has them off, and by other C libraries): the large units compile
# in a sixth to a third less CPU, to the same object file.
set(VELLUMAR_TOOL_ENV)
if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
  set(VELLUMAR_TOOL_ENV "GLIBC_TUNABLES=glibc.malloc.hugetlb=1")
endif()

find_program(VELLUMAR_CCACHE ccache)
set(VELLUMAR_COMPILER_LAUNCHER)
if(VELLUMAR_CCACHE)
  # Without these settings ccache refuses every unit that uses a precompiled
  # header (nearly all of ours) and compiles it again each time; scripts/env.sh
  # sets the same, and a build started by hand gets them from here. Paths
  # below the source folder are hashed relative to it, so another checkout's
  # build of the same code is reused.
  set(VELLUMAR_COMPILER_LAUNCHER
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${VELLUMAR_CCACHE}")
endif()
if(VELLUMAR_CCACHE OR VELLUMAR_TOOL_ENV)
  set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env ${VELLUMAR_TOOL_ENV} ${VELLUMAR_COMPILER_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()
if(VELLUMAR_TOOL_ENV)
  # A launcher given on the command line (a timing wrapper, say) still runs.
  set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env ${VELLUMAR_TOOL_ENV} ${CMAKE_C_LINKER_LAUNCHER})
  set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env ${VELLUMAR_TOOL_ENV} ${CMAKE_CXX_LINKER_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang 14 counts a member left out of a designated initializer as missing,
  # even where its default is meant (the hooks and fixtures are written so).
  add_compile_options(-Wno-missing-field-initializers)
endif()
# Qt's headers are not ours; keep their warnings out of our logs.
set(CMAKE_INCLUDE_SYSTEM_FLAG_CXX "-isystem ")

# Code that must know which checker it runs under asks these definitions:
# GCC and clang announce the sanitizers with different macros.
if(VELLUMAR_SANITIZER STREQUAL "address")
  # Every group of the undefined-behaviour checks is kept. At clang -O0 they
  # cost about a quarter of a unit's compile time together, but no group
  # alone comes near a sixth of it (function about a tenth, vptr and
  # alignment less), not enough to give up what it finds.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VELLUMAR_ADDRESS_SANITIZER)
elseif(VELLUMAR_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(VELLUMAR_THREAD_SANITIZER)
elseif(NOT VELLUMAR_SANITIZER STREQUAL "")
  message(FATAL_ERROR "Unknown VELLUMAR_SANITIZER '${VELLUMAR_SANITIZER}'")
endif()

# lld links the large sanitizer-built test programs several times faster
# than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELLUMAR_HAVE_LLD)
if(VELLUMAR_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Stack traces in the thread warnings want symbol names.
add_link_options(-rdynamic)
