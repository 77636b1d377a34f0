# Install rules and the packages, included from CMakeLists.txt.
#
#   cmake --install build --prefix /usr/local   bin/tallyvane, share/tallyvane/UL_BLANK.DBF,
#                                               share/man/man1/tallyvane.1, share/doc/tallyvane/
#   cpack --config build/CPackConfig.cmake      tallyvane_1.10-1_<arch>.deb (installs under /usr)
#
# With -DTALLYVANE_STATIC=ON the program is linked statically (glibc) and
# CPack makes a release archive instead, which runs wherever it is unpacked:
#
#   cpack --config build/CPackConfig.cmake      tallyvane-1.10-linux-<processor>.tar.gz
#
# The program reads the template from the current folder only; the installed
# copy is there for users to copy next to their user log.
option(TALLYVANE_STATIC "Link tallyvane statically and pack it as a release archive" OFF)

set(CPACK_PACKAGE_NAME tallyvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tallyvane authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "export a TBBS user log to a dBase III table")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)  # no debugging symbols in what users download

install(TARGETS tallyvane RUNTIME DESTINATION bin)
install(FILES data/UL_BLANK.DBF DESTINATION share/tallyvane)

if(TALLYVANE_STATIC)
  # Only the program: the C library's and the C++ library's code goes into
  # it, so it runs on a Linux of any age or distribution. The test programs
  # stay as they are.
  target_link_options(tallyvane PRIVATE -static)
  # The folder users unpack: the program below bin/, the template where the
  # program finds it from there, the manual page, and the README and the
  # licence on top, where `cmake --install` does not put them.
  install(FILES doc/tallyvane.1 DESTINATION share/man/man1)
  install(FILES README.md LICENSE DESTINATION share/doc/tallyvane COMPONENT plain)
  install(FILES README.md LICENSE DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};tallyvane;Unspecified;/"
    "${CMAKE_BINARY_DIR};tallyvane;archive;/")
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME tallyvane-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

# Linked as Debian links its own programs: every symbol bound at start-up,
# so that the relocations can be made read-only (relro comes by default).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_options(tallyvane PRIVATE LINKER:-z,now)
endif()

install(FILES README.md DESTINATION share/doc/tallyvane)
# The manual page as it is and the licence, for `cmake --install`; the
# Debian package has its own forms of both (below).
install(FILES doc/tallyvane.1 DESTINATION share/man/man1 COMPONENT plain)
install(FILES LICENSE DESTINATION share/doc/tallyvane COMPONENT plain)

# What Debian's policy asks of a package's files, made at build time and put
# in the package only: the manual page compressed with gzip -9n (no name, no
# time stamp, so the bytes depend on the page alone), the copyright file in
# Debian's machine-readable form from LICENSE, the changelog, and lintian's
# overrides.
set(TALLYVANE_MAINTAINER "Tallyvane maintainers <maintainers@users.noreply.c-seed-0dc3f043.example>"
  CACHE STRING "The Maintainer field of the Debian package")
set(debian_dir ${CMAKE_BINARY_DIR}/debian)
find_program(TALLYVANE_GZIP gzip REQUIRED NO_CMAKE_FIND_ROOT_PATH)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^MIT License\n\n" "" license_text "${license_text}")
string(REGEX MATCH "^Copyright \\(c\\) ([^\n]*)" copyright_line "${license_text}")
set(TALLYVANE_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[^\n]*\n\n" "" license_text "${license_text}")
string(REGEX REPLACE "\n$" "" license_text "${license_text}")
# The text one space in, its blank lines as " .".
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " TALLYVANE_LICENSE_TEXT "${license_text}")
configure_file(cmake/debian/copyright.in ${debian_dir}/copyright @ONLY)
configure_file(cmake/debian/changelog.in ${debian_dir}/changelog @ONLY)
foreach(compressed tallyvane.1 changelog)
  if(compressed STREQUAL "tallyvane.1")
    set(plain ${CMAKE_SOURCE_DIR}/doc/tallyvane.1)
  else()
    set(plain ${debian_dir}/changelog)
  endif()
  add_custom_command(OUTPUT ${debian_dir}/${compressed}.gz
    COMMAND ${TALLYVANE_GZIP} -9n -c ${plain} > ${debian_dir}/${compressed}.gz
    DEPENDS ${plain}
    VERBATIM)
endforeach()
add_custom_target(debian_files ALL
  DEPENDS ${debian_dir}/tallyvane.1.gz ${debian_dir}/changelog.gz)
install(FILES ${debian_dir}/tallyvane.1.gz DESTINATION share/man/man1
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian_dir}/copyright DESTINATION share/doc/tallyvane
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian_dir}/changelog.gz DESTINATION share/doc/tallyvane
  RENAME changelog.Debian.gz COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES cmake/debian/lintian-overrides DESTINATION share/lintian/overrides
  RENAME tallyvane COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_CONTACT "${TALLYVANE_MAINTAINER}")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
# One package of everything but the plain manual page and licence, plus
# Debian's files.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};tallyvane;Unspecified;/"
  "${CMAKE_BINARY_DIR};tallyvane;debian;/")

# A cross build's package is for its target; CPack would ask dpkg, which
# names the build machine.
if(CMAKE_CROSSCOMPILING)
  set(debian_architectures aarch64 arm64 s390x s390x x86_64 amd64)
  list(FIND debian_architectures ${CMAKE_SYSTEM_PROCESSOR} processor_index)
  if(processor_index GREATER_EQUAL 0)
    math(EXPR processor_index "${processor_index} + 1")
    list(GET debian_architectures ${processor_index} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  endif()
  # Its dependency on the C library, from the program's own symbols.
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/debian_cross_depends.cmake)
  set(CPACK_TALLYVANE_PROGRAM ${CMAKE_BINARY_DIR}/tallyvane)
  set(CPACK_TALLYVANE_OBJDUMP ${CMAKE_OBJDUMP})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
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
