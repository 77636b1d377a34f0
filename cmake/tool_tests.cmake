# Tests that hand Tallyvane's products to other programs, in tests/e2e/tools/:
# the xBase readers (test_readers.py, test_postgresql.py), CPack, dpkg and
# cmake --install (test_package.py) and the manual-page checkers
# (test_manual_page.py). They need the Debian packages that
# scripts/tool_test_packages.sh installs, so they are off unless asked for;
# scripts/test.sh asks in one of its two builds.
option(TALLYVANE_TOOL_TESTS "Also test with the xBase readers, dpkg and the man-page checkers" OFF)
if(TALLYVANE_TOOL_TESTS)
  file(GLOB TALLYVANE_TOOL_TEST_SCRIPTS CONFIGURE_DEPENDS tests/e2e/tools/test_*.py)
  if(TALLYVANE_STATIC)
    # Such a build packs a release archive, not the Debian package.
    list(FILTER TALLYVANE_TOOL_TEST_SCRIPTS EXCLUDE REGEX "/test_package\\.py$")
  endif()
  foreach(script ${TALLYVANE_TOOL_TEST_SCRIPTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME tools.${name}
      COMMAND ${TALLYVANE_PYTHON} -m unittest -v ${name}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e/tools)
    # The longest tests of the suite: a high cost starts them first.
    set_tests_properties(tools.${name} PROPERTIES
      TIMEOUT 600 COST 1000
      ENVIRONMENT "TALLYVANE=${TALLYVANE_RUN_tallyvane};TALLYVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TALLYVANE_BUILD_DIR=${CMAKE_BINARY_DIR};TALLYVANE_MAKE_SAMPLE_LOG=${TALLYVANE_RUN_make_sample_log};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests:${CMAKE_SOURCE_DIR}/tests/e2e;PYTHONDONTWRITEBYTECODE=1")
  endforeach()
endif()
