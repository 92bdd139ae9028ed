# The Debian packages (CPack), one per install component, so that each pulls in only
# what it needs: a server that searches from the console needs neither Qt nor Open MPI.
#   window  -> norvane      the Qt window, its desktop entry and icon
#   console -> norvane-cli  the console search and its bash completion
#   cluster -> norvane-mpi  the search on MPI ranks (when MPI is found); mpirun is only
#                           recommended, since a batch system's launcher (srun) starts
#                           the ranks as well
#   verify  -> norvane-verify  the check of finds and the proofs of their cofactors
#                           (PARI/GP's library)
#   units   -> norvane-units   work units: plan, compare, merge; the BOINC application
#                           (when the BOINC API is found) and the batch templates
# Their Depends are read from the programs by dpkg-shlibdeps. The maintainer is the one
# who signed the changelog's latest entry. Made in the build directory with
#   cpack -G DEB

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvane)
set(CPACK_PACKAGE_VENDOR "The Norvane developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

file(STRINGS changelog signatures REGEX "^ -- ")
list(GET signatures 0 latest_signature)
string(REGEX REPLACE "^ -- (.*>)  .*" "\\1" CPACK_DEBIAN_PACKAGE_MAINTAINER "${latest_signature}")

set(about
  "Norvane searches for almost-prime quadruplets above a start number of any\n"
  "length: four numbers n, n+2, n+6, n+8, each the product of one small prime\n"
  "and a probable prime, on its own multi-precision library.\n")
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME norvane)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS qt6-qpa-plugins)  # Qt's display plugins: no window without them
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS norvane-cli)
string(CONCAT CPACK_COMPONENT_WINDOW_DESCRIPTION
  "search window for almost-prime quadruplets\n" ${about}
  "This package holds the Qt window, which searches on one thread.")
set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME norvane-cli)
string(CONCAT CPACK_COMPONENT_CONSOLE_DESCRIPTION
  "console search for almost-prime quadruplets\n" ${about}
  "This package holds norvane-cli, which searches on every core, writes text or\n"
  "JSON lines, keeps a checkpoint and resumes after a crash without losing a find.")
set(CPACK_DEBIAN_CLUSTER_PACKAGE_NAME norvane-mpi)
set(CPACK_DEBIAN_CLUSTER_PACKAGE_RECOMMENDS openmpi-bin)
string(CONCAT CPACK_COMPONENT_CLUSTER_DESCRIPTION
  "almost-prime quadruplet search on MPI ranks\n" ${about}
  "This package holds norvane-mpi, the console search spread over the ranks of an\n"
  "Open MPI job, with the same options and output as norvane-cli.")

set(CPACK_DEBIAN_VERIFY_PACKAGE_NAME norvane-verify)
set(CPACK_DEBIAN_VERIFY_PACKAGE_SUGGESTS pari-gp)
string(CONCAT CPACK_COMPONENT_VERIFY_DESCRIPTION
  "check and proof of almost-prime quadruplets\n" ${about}
  "This package holds norvane-verify, which checks every find of a results file\n"
  "apart from the search and proves its cofactors prime with PARI/GP's\n"
  "elliptic-curve primality proving, keeping the certificates.")

set(CPACK_DEBIAN_UNITS_PACKAGE_NAME norvane-units)
set(CPACK_DEBIAN_UNITS_PACKAGE_DEPENDS norvane-cli)  # the units run norvane-cli
string(CONCAT CPACK_COMPONENT_UNITS_DESCRIPTION
  "work units of the almost-prime quadruplet search\n" ${about}
  "This package holds norvane-units, which splits a run into ranges of windows\n"
  "for batch systems and volunteer grids, compares two results of one unit and\n"
  "merges them into the output of the run, with templates for Slurm job arrays,\n"
  "HTCondor and a BOINC project, and the BOINC application of the unit search.")

# Every package carries the copyright and the changelog in its documentation directory.
configure_file(changelog changelog COPYONLY)
add_custom_command(OUTPUT changelog.gz
  COMMAND ${NORVANE_GZIP_COMMAND} ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog VERBATIM)
add_custom_target(norvane-changelog ALL DEPENDS changelog.gz)
foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} COMPONENT)
  set(package ${CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME})
  if(NOT package)
    message(FATAL_ERROR "install component ${component} has no Debian package: name it in ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

include(CPack)
