# Compiler settings shared by every target: warnings, ccache, sanitizers.

find_program(VELLUMAR_CCACHE ccache)
if(VELLUMAR_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${VELLUMAR_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${VELLUMAR_CCACHE}")
endif()

add_compile_options(-Wall -Wextra)
# Qt's headers are not ours; keep their warnings out of our logs.
set(CMAKE_INCLUDE_SYSTEM_FLAG_CXX "-isystem ")

if(VELLUMAR_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VELLUMAR_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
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
