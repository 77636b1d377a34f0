# shellcheck shell=bash
# Sourced by scripts/test.sh after prerequisites.sh: the Debian packages of
# the tool tests (tests/e2e/tools/), which hand the table to today's xBase
# readers, build and install the .deb, and check the manual page. The tests
# run in one build only: tool_test_options prints its CMake switch.

need_packages python3-dbfread python3-dbf python3-pyshp gdal-bin pgdbf postgresql \
  dbview shapelib libxbase64-bin libreoffice-calc libreoffice-base-drivers \
  dpkg-dev groff mandoc

tool_test_options() {  # COMPILER
  if [ "$1" = g++ ]; then
    echo -DTALLYVANE_TOOL_TESTS=ON
  else
    echo -DTALLYVANE_TOOL_TESTS=OFF
  fi
}
