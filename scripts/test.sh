#!/usr/bin/env bash
# The whole test suite, stage by stage: Tallyvane built with g++ (with the
# tool tests) and with clang++, warnings as errors, and once more as a g++
# Release build linked statically, whose optimiser warns about things the
# others do not see and whose release archive is tested too, each running
# the whole suite (unit, end-to-end and screen tests); a clang build with
# the sanitizers running it again; the sources' layout and include layers;
# the Windows build under Wine; the browser page in headless Chromium; and
# the aarch64 and s390x builds under qemu.
#
# TALLYVANE_STAGES=N runs up to N stages side by side, sharing the cores
# (see run_stages in lib.sh): three by default on 8 cores or more, else one
# at a time; TALLYVANE_JOBS caps the cores.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# A stage is a function stage_NAME, named in the list at the end. To add
# one, write its function, add the packages it needs as a set in lib.sh and
# that set below, and name it in the list; a stage that needs another's
# build says so in stage_after.
need_packages build clang unit-tests script-tests format tool-tests windows web cross \
  cross-aarch64 cross-s390x

build_and_test() {  # NAME CMAKE-OPTION...
  local name=$1
  shift
  local build="$top/build/test-$name"
  cmake -S "$top" -B "$build" -DTALLYVANE_WERROR=ON "$@" >/dev/null
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

stage_gcc() {
  build_and_test g++ -DCMAKE_CXX_COMPILER=g++ -DTALLYVANE_TOOL_TESTS=ON
}
stage_clang() {
  build_and_test clang++ -DCMAKE_CXX_COMPILER=clang++ -DTALLYVANE_TOOL_TESTS=OFF
}
stage_release() {
  build_and_test release-g++ -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
    -DTALLYVANE_STATIC=ON -DTALLYVANE_TOOL_TESTS=OFF
}
stage_sanitizers() {
  bash "$top/scripts/sanitize.sh"
}
stage_sources() {
  bash "$top/scripts/check_layers.sh"
  bash "$top/scripts/check_format.sh"
}
stage_windows() {
  bash "$top/scripts/test_windows.sh"
}
stage_after[windows]=gcc  # it compares its runs with build/test-g++'s program
stage_web() {
  bash "$top/scripts/test_web.sh"
}
stage_after[web]=gcc  # it compares its runs with build/test-g++'s program
stage_aarch64() {
  TALLYVANE_LINUX="$top/build/test-g++/tallyvane" bash "$top/scripts/test_cross.sh" aarch64
}
stage_after[aarch64]=gcc  # so do the cross builds
stage_s390x() {
  TALLYVANE_LINUX="$top/build/test-g++/tallyvane" bash "$top/scripts/test_cross.sh" s390x
}
stage_after[s390x]=gcc

# Side by side, the stages took 116 s on 15 cores where one at a time took
# 236 s; on two cores they would only take turns.
: "${TALLYVANE_STAGES:=$(( jobs >= 8 ? 3 : 1 ))}"

run_stages gcc clang release sanitizers sources windows web aarch64 s390x
