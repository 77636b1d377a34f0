# Install rules and the Debian package, included from CMakeLists.txt.
#
#   cmake --install build --prefix /usr/local   bin/tallyvane, share/tallyvane/UL_BLANK.DBF,
#                                               share/man/man1/tallyvane.1, share/doc/tallyvane/
#   cpack --config build/CPackConfig.cmake      tallyvane_1.10_<arch>.deb (installs under /usr)
#
# The program reads the template from the current folder only; the installed
# copy is there for users to copy next to their user log.

install(TARGETS tallyvane RUNTIME DESTINATION bin)
install(FILES data/UL_BLANK.DBF DESTINATION share/tallyvane)
install(FILES doc/tallyvane.1 DESTINATION share/man/man1)
install(FILES README.md DESTINATION share/doc/tallyvane)

set(TALLYVANE_MAINTAINER "Tallyvane maintainers <maintainers@users.noreply.c-seed-0dc3f043.example>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME tallyvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tallyvane")
set(CPACK_PACKAGE_CONTACT "${TALLYVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "export a TBBS user log to a dBase III table")
set(CPACK_STRIP_FILES ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALLYVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dpkg-shlibdeps, from dpkg-dev, finds them
# CPack puts the summary first and this, one space in, below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tallyvane reads USERLOG.BBS, the user log of a TBBS bulletin-board system
(512 bytes per user), and writes USERLOG.DBF, a dBase III table of 125
fields per user that LibreOffice, GDAL/QGIS, PostgreSQL (through pgdbf) and
Python's dbfread open. It works in the current folder, beside a copy of the
blank template installed in /usr/share/tallyvane, shows a full-screen status
display while it runs and ends with an exit code a script can test.")

include(CPack)
