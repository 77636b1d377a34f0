#!/usr/bin/env bash
# Builds Tallyvane with g++ and with clang++, warnings as errors, and runs the
# whole test suite (unit, end-to-end and screen tests) against each build;
# then builds and tests one Release configuration, whose optimiser warns
# about things the others do not see; then runs the suite once more against
# a clang build with the sanitizers (scripts/ci/); and checks the layout of
# the sources and that their includes run downward.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=prerequisites.sh
. "$top/scripts/prerequisites.sh"

need_packages g++ clang clang-format make cmake libgtest-dev libgmock-dev \
  python3 python3-pyte python3-dbfread tmux
# shellcheck source=tool_test_packages.sh
. "$top/scripts/tool_test_packages.sh"
# The sanitizers' and libFuzzer's run-time libraries, for the fuzz targets
# that every clang build makes.
need_packages libclang-rt-14-dev

jobs=$(nproc 2>/dev/null || echo 2)
build_and_test() {  # NAME CMAKE-OPTION...
  local name=$1
  shift
  local build="$top/build/test-$name"
  echo "=== $name ==="
  cmake -S "$top" -B "$build" -DTALLYVANE_WERROR=ON "$@" >/dev/null
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
}
for compiler in g++ clang++; do
  build_and_test "$compiler" -DCMAKE_CXX_COMPILER="$compiler" "$(tool_test_options "$compiler")"
done
build_and_test release-g++ -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
  -DTALLYVANE_TOOL_TESTS=OFF
bash "$top/scripts/ci/sanitize.sh"

echo "=== sources ==="
bash "$top/scripts/check_layers.sh"
bash "$top/scripts/check_format.sh"
bash "$top/scripts/test_windows.sh"
