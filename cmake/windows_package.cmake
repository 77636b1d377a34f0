# The Windows ZIP: tallyvane.exe, the template, the README and the manual
# page as plain text, side by side in one folder, as a Windows user copies
# them next to the user log. Included by CMakeLists.txt for Windows builds.
#
#   cpack --config build/windows/CPackConfig.cmake -B build/windows/package
install(TARGETS tallyvane RUNTIME DESTINATION .)
install(FILES data/UL_BLANK.DBF README.md DESTINATION .)

# The manual page, where the tree has one, rendered once as plain UTF-8
# text without overstriking (groff), for readers without man.
find_file(TALLYVANE_MANUAL_PAGE tallyvane.1
  PATHS ${CMAKE_SOURCE_DIR}/man ${CMAKE_SOURCE_DIR}/doc ${CMAKE_SOURCE_DIR}/docs ${CMAKE_SOURCE_DIR}
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_program(TALLYVANE_GROFF groff NO_CMAKE_FIND_ROOT_PATH)
if(TALLYVANE_MANUAL_PAGE AND TALLYVANE_GROFF)
  set(manual_text ${CMAKE_BINARY_DIR}/tallyvane.txt)
  add_custom_command(OUTPUT ${manual_text}
    COMMAND ${TALLYVANE_GROFF} -man -Tutf8 -P-cbou ${TALLYVANE_MANUAL_PAGE} > ${manual_text}
    DEPENDS ${TALLYVANE_MANUAL_PAGE}
    COMMENT "Rendering the manual page as plain text"
    VERBATIM)
  add_custom_target(manual_text ALL DEPENDS ${manual_text})
  install(FILES ${manual_text} DESTINATION .)
elseif(TALLYVANE_MANUAL_PAGE)
  message(WARNING "groff not found: the ZIP goes without the manual page")
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tallyvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tallyvane-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)  # no debugging symbols in what users download
include(CPack)
