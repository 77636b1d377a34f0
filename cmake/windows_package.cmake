# The Windows ZIP: tallyvane.exe, the template, the README, the licence and
# the manual page as plain text (tallyvane.txt), side by side in one folder,
# as a Windows user copies them next to the user log. Included by CMakeLists.txt
# for Windows builds, in place of the Unix install rules.
#
#   cpack --config build/windows/CPackConfig.cmake -B build/windows/package
install(TARGETS tallyvane RUNTIME DESTINATION .)
install(FILES data/UL_BLANK.DBF README.md LICENSE DESTINATION .)

# The manual page, rendered once as plain UTF-8 text without overstriking,
# for readers without man: in its Windows wording (-rW1) and with Windows'
# line ends.
find_program(TALLYVANE_GROFF groff REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(manual_page ${CMAKE_SOURCE_DIR}/doc/tallyvane.1)
set(manual_text ${CMAKE_BINARY_DIR}/tallyvane.txt)
add_custom_command(OUTPUT ${manual_text}
  COMMAND ${TALLYVANE_GROFF} -man -Tutf8 -P-cbou -rW1 ${manual_page} > ${manual_text}.lf
  COMMAND ${CMAKE_COMMAND} -DIN=${manual_text}.lf -DOUT=${manual_text}
    -P ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake
  DEPENDS ${manual_page} ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake
  COMMENT "Rendering the manual page as plain text"
  VERBATIM)
add_custom_target(manual_text ALL DEPENDS ${manual_text})
install(FILES ${manual_text} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tallyvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tallyvane authors")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME tallyvane-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)  # no debugging symbols in what users download
include(CPack)
