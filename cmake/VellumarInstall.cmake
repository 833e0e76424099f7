# Install rules the programs share.
#
# vellumar_install_program(<target> [DESKTOP_ENTRY <template>])
#   installs the program into <prefix>/bin and, for a program with a window,
#   its desktop entry into <prefix>/share/applications. The entry's Exec line
#   (@VELLUMAR_EXEC@ in the template) is written at install time, so it names
#   the prefix the program is installed under (`cmake --install --prefix`, the
#   package's /usr), not the one the build was configured with.
function(vellumar_install_program target)
  cmake_parse_arguments(arg "" "DESKTOP_ENTRY" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  if(NOT arg_DESKTOP_ENTRY)
    return()
  endif()
  get_filename_component(template "${arg_DESKTOP_ENTRY}" ABSOLUTE)
  get_filename_component(entry "${template}" NAME_WLE)
  set(staged "${CMAKE_CURRENT_BINARY_DIR}/installed/${entry}")
  install(CODE "
    set(VELLUMAR_EXEC \"\${CMAKE_INSTALL_PREFIX}/bin/${target}\")
    configure_file(\"${template}\" \"${staged}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" TYPE FILE FILES \"${staged}\")")
endfunction()
