#!/usr/bin/env bash
# Builds Tallyvane with g++ and with clang++, warnings as errors, and runs the
# whole test suite (unit, end-to-end and screen tests) against each build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=prerequisites.sh
. "$top/scripts/prerequisites.sh"

need_packages g++ clang make cmake libgtest-dev libgmock-dev \
  python3 python3-pyte python3-dbfread tmux
# shellcheck source=tool_test_packages.sh
. "$top/scripts/tool_test_packages.sh"

jobs=$(nproc 2>/dev/null || echo 2)
for compiler in g++ clang++; do
  build="$top/build/test-$compiler"
  echo "=== $compiler ==="
  cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DTALLYVANE_WERROR=ON \
    "$(tool_test_options "$compiler")" >/dev/null
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
done
