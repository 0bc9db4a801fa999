# What `cmake --install` puts where, under any prefix, and the Debian package
# that cpack makes of the same files (tools/package.sh runs it). Included from
# the top-level CMakeLists.txt once every target exists; zidaza_program
# installs each program and its manual page.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(guide_page "")
if(ZIDAZA_WEB_ENABLED)
  install(FILES ${ZIDAZA_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/zidaza)
  set(guide_page "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zidaza/zidaza.html")
endif()
# The players' guide as README, written at install time, since it names
# where the page and the licence land under the prefix given then.
install(CODE "
  set(guide \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/README\")
  execute_process(COMMAND \"${CMAKE_COMMAND}\" -DFORM=installed -DVERSION=${PROJECT_VERSION}
                          \"-DPAGE=${guide_page}\"
                          \"-DLICENSE=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/LICENSE\"
                          \"-DOUT=\${guide}\" -P \"${PROJECT_SOURCE_DIR}/packaging/players_guide.cmake\"
                  COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS \"Installing: \${guide}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${guide}\")")

# The Debian package: cpack -G DEB in a release build. The programs are
# static, so it depends on nothing.
set(ZIDAZA_PACKAGE_CONTACT "the zidaza developers <zidaza@example.org>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")
set(CPACK_PACKAGE_VENDOR "the zidaza developers")
set(CPACK_PACKAGE_CONTACT "${ZIDAZA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "item pickup randomizer for an NES cartridge image")
# Debian's extended description: lines of at most 80 characters, an empty
# line between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION [=[
zidaza reads the cartridge image zq.nes from the current directory,
rearranges the item codes of its 37 item pickups with a seeded pseudo-random
procedure until each of the four key items can be reached, and writes the
result as zqr.nes or zqr<seed>.nes. One seed gives one image, byte for byte,
on every machine, so players can race the same layout by sharing a seed.

zidaza-spoiler shows where a seed puts every item, zidaza-census finds
seeds with a given property (a number of spheres, an item at a place) and
counts figures over whole ranges of seeds, and
/usr/share/zidaza/zidaza.html is the same randomizer as a web page that
works offline.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": the programs are not games themselves, and games belong in
# /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What Debian wants beside the installed files (the copyright file, the
# changelog, compressed manual pages, the lintian overrides) is added to the
# staged tree by this script, which reads the variables below.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian/finish_tree.cmake)
set(CPACK_ZIDAZA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_ZIDAZA_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_ZIDAZA_GUIDE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/players_guide.cmake)
set(CPACK_ZIDAZA_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_ZIDAZA_MANDIR ${CMAKE_INSTALL_MANDIR})
include(CPack)
