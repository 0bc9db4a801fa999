# Run by cpack after the staging install and before the package is made
# (CPACK_PRE_BUILD_SCRIPTS, set in cmake/install.cmake): adds what Debian
# asks of a binary package beside the installed files.
#  - /usr/share/doc/zidaza/copyright, holding the licence; it replaces
#    LICENSE there, so the licence is in the package once, and the
#    players' guide (README) is written again to name it.
#  - /usr/share/doc/zidaza/changelog.gz, the changelog of a native package.
#  - the manual pages compressed with gzip -9n.
#  - /usr/share/lintian/overrides/zidaza.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/${CPACK_ZIDAZA_DOCDIR}")
if(NOT EXISTS "${usr}/bin/zidaza" OR NOT IS_DIRECTORY "${doc}")
  message(FATAL_ERROR "finish_tree.cmake: no staged install under ${usr}")
endif()

# The copyright file in Debian's machine-readable format: the licence text,
# each line indented by one blank and an empty line written as " .".
# The title ("MIT License") and the copyright line stay out: the fields
# License and Copyright hold them.
file(READ "${CPACK_ZIDAZA_LICENSE}" license)
string(REGEX REPLACE "^[^\n]*\n\nCopyright[^\n]*\n\n" "" license "${license}")
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license_text " ${license}")
configure_file("${CPACK_ZIDAZA_PACKAGING_DIR}/copyright.in" "${doc}/copyright" @ONLY)
file(REMOVE "${doc}/LICENSE")

# The players' guide, naming the paths of the installed package: the
# licence is in the copyright file now.
set(page_path "${CPACK_PACKAGING_INSTALL_PREFIX}/share/zidaza/zidaza.html")
if(NOT EXISTS "${CPACK_TEMPORARY_DIRECTORY}${page_path}")
  set(page_path "")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DFORM=installed "-DVERSION=${CPACK_PACKAGE_VERSION}" "-DPAGE=${page_path}"
          "-DLICENSE=${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_ZIDAZA_DOCDIR}/copyright"
          "-DOUT=${doc}/README" -P "${CPACK_ZIDAZA_GUIDE_SCRIPT}"
  COMMAND_ERROR_IS_FATAL ANY)

# The changelog's date: SOURCE_DATE_EPOCH when set (tools/package.sh sets
# the last commit's time), else now.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(version "${CPACK_PACKAGE_VERSION}")
set(maintainer "${CPACK_PACKAGE_CONTACT}")
configure_file("${CPACK_ZIDAZA_PACKAGING_DIR}/changelog.in" "${doc}/changelog" @ONLY)
# The changelog and the manual pages compressed; -n: no name or time stamp
# in the header, so the same input gives the same bytes.
file(GLOB pages "${usr}/${CPACK_ZIDAZA_MANDIR}/man1/*.1")
execute_process(COMMAND gzip -9nf "${doc}/changelog" ${pages} COMMAND_ERROR_IS_FATAL ANY)

file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
configure_file("${CPACK_ZIDAZA_PACKAGING_DIR}/lintian-overrides" "${usr}/share/lintian/overrides/zidaza"
               COPYONLY)
