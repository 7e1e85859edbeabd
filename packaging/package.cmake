# The Debian package: `cpack -G DEB` in the build directory (or the target
# `deb`) makes pelgrim_<version>_<arch>.deb with the programs, the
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
# Debian's own strip step also drops the compiler's notes (.comment) that a
# stripped program keeps; the same for these.
install(CODE "
  foreach(p pelgrim peledit pgsetup pglevels pgleague)
    execute_process(COMMAND objcopy --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${p}\")
  endforeach()")

# Manual pages in section 6 (games), their headers naming the release,
# compressed as Debian installs them.
set(PG_MAN_PAGES pelgrim peledit pgsetup pglevels pgleague pelgrim-setup-dir)
set(PG_MAN_GZ)
foreach(page ${PG_MAN_PAGES})
  set(src ${PROJECT_SOURCE_DIR}/man/${page}.6)
  set(page_out ${PROJECT_BINARY_DIR}/man/${page}.6)
  configure_file(${src} ${page_out} @ONLY)
  set(gz ${page_out}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND gzip -9nc ${page_out} > ${gz}
    DEPENDS ${page_out} VERBATIM)
  list(APPEND PG_MAN_GZ ${gz})
endforeach()

# The changelog, in Debian's format, is what a SysOp reads before an upgrade:
# its newest entry must be this release.
set(PG_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PG_CHANGELOG})
file(STRINGS ${PG_CHANGELOG} pg_changelog_top LIMIT_COUNT 1)
if(NOT pg_changelog_top MATCHES "^pelgrim \\(${PELGRIM_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not pelgrim (${PELGRIM_RELEASE})")
endif()
set(PG_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/package-doc/changelog.gz)
add_custom_command(OUTPUT ${PG_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package-doc
  COMMAND gzip -9nc ${PG_CHANGELOG} > ${PG_CHANGELOG_GZ}
  DEPENDS ${PG_CHANGELOG} VERBATIM)
add_custom_target(manpages ALL DEPENDS ${PG_MAN_GZ} ${PG_CHANGELOG_GZ})
install(FILES ${PG_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
set(PG_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/pelgrim)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/sysop-guide.md
              ${PROJECT_SOURCE_DIR}/packaging/copyright ${PG_CHANGELOG_GZ}
        DESTINATION ${PG_DOC_DIR})
# The stand-alone recipes as files, the scripts among them executable.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/examples/pelgrim-door ${PROJECT_SOURCE_DIR}/examples/telnetd-socat
                 ${PROJECT_SOURCE_DIR}/examples/socat-door ${PROJECT_SOURCE_DIR}/examples/tcpserver-door
        DESTINATION ${PG_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/pelgrim-door.socket ${PROJECT_SOURCE_DIR}/examples/pelgrim-door@.service
              ${PROJECT_SOURCE_DIR}/examples/xinetd-pelgrim ${PROJECT_SOURCE_DIR}/examples/inetd.conf
              ${PROJECT_SOURCE_DIR}/examples/README.md
        DESTINATION ${PG_DOC_DIR}/examples)
# The level sources that `pglevels build` compiles, as examples.
file(GLOB PG_LEVEL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/levels/*.map)
install(FILES ${PG_LEVEL_SOURCES} ${PROJECT_SOURCE_DIR}/levels/README.md
        DESTINATION ${PG_DOC_DIR}/examples/levels)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelgrim)
set(CPACK_PACKAGE_VERSION ${PELGRIM_RELEASE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade maze game for BBS callers, run as a door")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pelgrim is an arcade maze game that runs as a BBS door: the caller steers a\n"
    "figure through maze levels, eats pellets, opens key walls and avoids four\n"
    "ghosts, in code page 437 text with ANSI colour. With the level editor\n"
    "peledit, the setup program pgsetup, the level-file tool pglevels and the\n"
    "league tool pgleague, which shares a league table between BBSes over the\n"
    "files their mailers carry.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pelgrim developers <pelgrim@example.org>")
# The programs live in /usr/bin, where every game directory's link and every
# BBS's command line points: a package for BBS servers, not a desktop game.
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link (C++ run time, ncursesw, libsodium) become Depends.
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
add_dependencies(deb pelgrim peledit pgsetup pglevels pgleague levelfile manpages)
