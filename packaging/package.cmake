# The Debian package: `cpack -G DEB` in the build directory (or the target
# `deb`) makes pelgrim_<version>_<arch>.deb with the four programs, the
# game-directory script, the shipped levels, the README and the manual pages.
# Nothing here is built by default; only the package and its test ask for it.

# The script that makes a game directory finds the level file from its own
# directory, so it works wherever the tree is unpacked.
file(RELATIVE_PATH PG_DATA_FROM_BIN "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_DATADIR}/pelgrim")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelgrim-setup-dir.in
               ${PROJECT_BINARY_DIR}/pelgrim-setup-dir @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${PROJECT_BINARY_DIR}/pelgrim-setup-dir DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages in section 6 (games), compressed as Debian installs them.
set(PG_MAN_PAGES pelgrim peledit pgsetup pglevels pelgrim-setup-dir)
set(PG_MAN_GZ)
foreach(page ${PG_MAN_PAGES})
  set(src ${PROJECT_SOURCE_DIR}/man/${page}.6)
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.6.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9nc ${src} > ${gz}
    DEPENDS ${src} VERBATIM)
  list(APPEND PG_MAN_GZ ${gz})
endforeach()
add_custom_target(manpages ALL DEPENDS ${PG_MAN_GZ})
install(FILES ${PG_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/sysop-guide.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelgrim)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelgrim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade maze game for BBS callers, run as a door")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pelgrim is an arcade maze game that runs as a BBS door: the caller steers a\n"
    "figure through maze levels, eats pellets, opens key walls and avoids four\n"
    "ghosts, in code page 437 text with ANSI colour. With the level editor\n"
    "peledit, the setup program pgsetup and the level-file tool pglevels.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pelgrim developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link (C++ run time, ncursesw) become Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
# Only the project's own files: GoogleTest's install rules stay out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)

# `cmake --build build --target deb` makes the package after the programs.
add_custom_target(deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Making the Debian package")
add_dependencies(deb pelgrim peledit pgsetup pglevels levelfile manpages)
