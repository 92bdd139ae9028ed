# norvane_install_program: installs a program of the project and its manual page.
#
#   norvane_install_program(<target> COMPONENT <component>
#                           SUMMARY <one line> [INCLUDE <file.h2m>] | MANPAGE <file.1.in>)
#
# SUMMARY: the page is made at build time by help2man from the program's own --help and
# --version, so that it follows the program; the line is its NAME. INCLUDE adds sections
# in help2man's include format (SEE ALSO and the like). Without help2man the page is
# left out, with a warning.
# MANPAGE: a written page; @PROJECT_VERSION@ in it becomes the project's version.
# The page is compressed as Debian wants it and goes to man1 beside the program, in the
# given install component, which packaging/ turns into a Debian package of its own.
include(GNUInstallDirs)
find_program(NORVANE_HELP2MAN help2man)
find_program(NORVANE_GZIP gzip REQUIRED)
# Compresses a file as Debian wants it, beside the file: at the best level, without
# name or time stamp (the same file gives the same bytes).
set(NORVANE_GZIP_COMMAND ${NORVANE_GZIP} -9 -n -k -f)
# The directories an install makes are rwxr-xr-x whatever the umask, as packages want.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(norvane_install_program target)
  cmake_parse_arguments(I "" "COMPONENT;SUMMARY;INCLUDE;MANPAGE" "" ${ARGN})
  if(NOT I_COMPONENT OR (I_SUMMARY AND I_MANPAGE) OR (NOT I_SUMMARY AND NOT I_MANPAGE))
    message(FATAL_ERROR "norvane_install_program(${target}): give COMPONENT and either SUMMARY or MANPAGE")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${I_COMPONENT})

  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  if(I_MANPAGE)
    configure_file(${I_MANPAGE} ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${NORVANE_GZIP_COMMAND} ${page}
      DEPENDS ${page}
      COMMENT "Compressing the manual page of ${target}" VERBATIM)
  elseif(NORVANE_HELP2MAN)
    set(script ${PROJECT_SOURCE_DIR}/cmake/help2man_page.cmake)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${NORVANE_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${target}>
              "-DSUMMARY=${I_SUMMARY}" -DINCLUDE=${I_INCLUDE} -DOUTPUT=${page} -P ${script}
      COMMAND ${NORVANE_GZIP_COMMAND} ${page}
      DEPENDS ${target} ${I_INCLUDE} ${script}
      COMMENT "Making the manual page of ${target} from its --help" VERBATIM)
  else()
    message(WARNING "help2man not found: ${target} is installed without its manual page")
    return()
  endif()
  add_custom_target(${target}-manpage ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${I_COMPONENT})
endfunction()
