# Tests that hand Tallyvane's products to other programs, in tests/e2e/tools/:
# the xBase readers (test_readers.py, test_postgresql.py), CPack, dpkg and
# cmake --install (test_package.py) and the manual-page checkers
# (test_manual_page.py). They need the Debian packages of the tool-tests set
# in scripts/lib.sh, so they are off unless asked for; scripts/test.sh asks
# in its g++ build.
option(TALLYVANE_TOOL_TESTS "Also test with the xBase readers, dpkg and the man-page checkers" OFF)
if(TALLYVANE_TOOL_TESTS)
  # The longest tests of the suite: a high cost starts them first. A static
  # build packs a release archive, not the Debian package.
  if(TALLYVANE_STATIC)
    set(not_here EXCLUDE test_package)
  endif()
  tallyvane_python_tests(tools tests/e2e/tools COST 1000 ${not_here})
endif()
