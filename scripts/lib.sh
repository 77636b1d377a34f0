# shellcheck shell=bash
# The scripts' one library, sourced by each of them: the repository's top
# folder ($top), the job count ($jobs), the Debian package sets and
# need_packages, which installs the missing packages of the sets it is given,
# and run_stages, which runs a script's stages in turn or side by side.
# Sourcing it installs and runs nothing.
#
# TALLYVANE_JOBS caps the job count (every core unless set), e.g. on a
# machine that others share: TALLYVANE_JOBS=6 bash scripts/test.sh

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TALLYVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The Debian packages, by what needs them. A script names the sets it needs;
# a new need gets a set of its own here.
declare -A package_sets=(
  [build]="g++ make cmake"
  [clang]="clang libclang-rt-14-dev"  # with the sanitizers' and libFuzzer's run-time libraries
  [unit-tests]="libgtest-dev libgmock-dev"
  [script-tests]="python3 python3-pyte python3-dbfread tmux"
  [format]="clang-format"
  # The tool tests (tests/e2e/tools/): the xBase readers, the .deb and
  # lintian, the manual page's checkers.
  [tool-tests]="python3-dbfread python3-dbf python3-pyshp gdal-bin pgdbf postgresql
    dbview shapelib libxbase64-bin libreoffice-calc libreoffice-base-drivers dpkg-dev lintian
    groff mandoc"
  # The Windows build and its tests under Wine; groff renders the manual page
  # for the ZIP.
  [windows]="g++-mingw-w64-x86-64 wine wine64 googletest groff-base"
  # The Linux cross builds under qemu-user, the target's GoogleTest built from
  # its sources, the arm64 package checked by lintian; and each target's
  # compiler.
  [cross]="qemu-user googletest dpkg-dev lintian"
  [cross-aarch64]="g++-aarch64-linux-gnu"
  [cross-s390x]="g++-s390x-linux-gnu"
  # The browser page: built with emscripten, driven in chromium by node; its
  # comparisons read tables with dbfread.
  [web]="emscripten chromium nodejs python3 python3-dbfread"
  [npm]="npm"
)

need_packages() {  # SET...
  local wanted=() set package
  for set in "$@"; do
    if [ -z "${package_sets[$set]+set}" ]; then
      echo "need_packages: no package set $set (scripts/lib.sh)" >&2
      return 2
    fi
    # shellcheck disable=SC2206  # the set is a list of words
    wanted+=(${package_sets[$set]})
  done
  local missing=()
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  # Another install may hold the package lock (a second build running at once):
  # wait for it rather than fail.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 \
    install -y -qq --no-install-recommends "${missing[@]}"
}

# The build machine's own program, the yardstick that the other hosts' runs
# are compared with: build/test-g++ (the g++ stage's build), configured when
# missing and always brought up to date, so that a program left from older
# sources is never the yardstick (after the g++ stage this does nothing).
# Exports its path as TALLYVANE_LINUX.
linux_yardstick() {  # TARGET...
  local build="$top/build/test-g++"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=g++ -DTALLYVANE_WERROR=ON >/dev/null
  fi
  cmake --build "$build" -j "$jobs" --target "$@"
  export TALLYVANE_LINUX="$build/tallyvane"
}

# Runs the stages named, each the shell function stage_NAME, in a shell of its
# own with errexit on, and fails when any of them failed. One at a time in the
# order given, each writing to the terminal and the first failure ending it,
# unless TALLYVANE_STAGES is above 1: then up to that many run side by side,
# each with its share of $jobs (which the scripts it starts see as
# TALLYVANE_JOBS) and its output in build/stage-logs/NAME.log, printed when
# the stage fails. A stage that must follow another says so with
# stage_after[NAME]=OTHER; side by side it then waits for OTHER when OTHER is
# among the stages named, and is skipped if OTHER failed.
# Call it as a command of its own, not in an if or after && or ||: there
# bash turns errexit off for everything it runs, the stages included.
declare -A stage_after=()
run_stages() {  # NAME...
  local parallel=${TALLYVANE_STAGES:-1} name
  local -A named=()
  for name in "$@"; do
    declare -F "stage_$name" >/dev/null || { echo "run_stages: no stage_$name" >&2; return 2; }
    named[$name]=1
  done
  local started
  started=$(date +%s)
  if [ "$parallel" -le 1 ]; then
    for name in "$@"; do
      echo "=== $name ==="
      (set -euo pipefail; export TALLYVANE_JOBS=$jobs; "stage_$name") &
      if ! wait $!; then
        echo "=== $name FAILED ===" >&2
        return 1
      fi
    done
    echo "=== every stage passed in $(( $(date +%s) - started )) s ==="
    return 0
  fi

  local logs="$top/build/stage-logs"
  mkdir -p "$logs"
  local -A pid=() state=()
  local share=$(( jobs / parallel > 0 ? jobs / parallel : 1 ))
  local waiting=("$@") still=() running=0 failed=0 before
  while [ ${#waiting[@]} -gt 0 ] || [ "$running" -gt 0 ]; do
    still=()
    for name in "${waiting[@]}"; do
      before=${stage_after[$name]:-}
      if [ -n "$before" ] && [ -z "${named[$before]:-}" ]; then before=; fi
      if [ -n "$before" ] && [ "${state[$before]:-}" = failed ]; then
        echo "=== $name skipped: $before failed ===" >&2
        state[$name]=failed
        failed=1
      elif [ "$running" -lt "$parallel" ] &&
        { [ -z "$before" ] || [ "${state[$before]:-}" = passed ]; }; then
        echo "=== $name started (build/stage-logs/$name.log) ==="
        (set -euo pipefail; jobs=$share; export TALLYVANE_JOBS=$share; "stage_$name") >"$logs/$name.log" 2>&1 &
        pid[$name]=$!
        state[$name]=running
        running=$(( running + 1 ))
      else
        still+=("$name")
      fi
    done
    waiting=("${still[@]}")
    sleep 1
    for name in "${!pid[@]}"; do
      if [ "${state[$name]}" != running ] || kill -0 "${pid[$name]}" 2>/dev/null; then
        continue
      fi
      running=$(( running - 1 ))
      if wait "${pid[$name]}"; then
        state[$name]=passed
        echo "=== $name passed, $(( $(date +%s) - started )) s in ==="
      else
        state[$name]=failed
        failed=1
        echo "=== $name FAILED; the end of build/stage-logs/$name.log: ===" >&2
        tail -n 60 "$logs/$name.log" >&2
      fi
    done
  done
  [ "$failed" -eq 0 ] && echo "=== every stage passed in $(( $(date +%s) - started )) s ==="
  return "$failed"
}
