#!/usr/bin/env bash
# The Windows part of the test suite: cross-builds tallyvane.exe with
# MinGW-w64, warnings as errors, runs its unit tests, the end-to-end file
# cases, the screen tests and the ZIP's test under Wine, compares its runs
# with the Linux build's (build/test-g++, brought up to date first), and makes
# the ZIP. scripts/test.sh runs it after the Linux builds; tests/wine/README.md
# says what it sets Wine up for.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

need_packages build script-tests windows

started=$(date +%s)
build="$top/build/test-windows"

# A Wine prefix of this run's own. Without WINEDEBUG=-all Wine's own notes
# reach stderr; without a UTF-8 locale the box characters become '?'.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tallyvane-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap finish EXIT
# Created once and left to settle before anything runs in parallel: first
# runs at once on a new prefix race, and a prefix still setting itself up
# made the console ten times slower. Wine's null graphics driver, since
# there is no display: otherwise the desktop process that the console's
# process starts writes its failure onto the terminal under test. Then the
# server is kept up (a run costs about 0.05 s instead of 0.6 s) with Wine's
# services started by a run of its own, so that none of them holds a
# test's output open.
wineboot -i >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f >/dev/null 2>&1
wineserver -w
wineserver -p
wineboot >/dev/null 2>&1

echo "=== x86_64-w64-mingw32 (Wine) ==="
linux_yardstick tallyvane
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DTALLYVANE_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
# Four at a time: with fifteen Wine processes starting at once, a run now
# and then failed to start (exit 1, no output) or hung; four take as long.
# Even at four, about one run in three of this stage met one such Wine
# fault: a run that exits 1 before it has written anything (the program's
# own exit 1 always shows its message), or the terminal's colours left set
# after a break because Wine's console ends with the program before it has
# passed the restored colours on. A test that fails is therefore run again,
# up to three times in all: a fault of ours fails every time and still fails
# the stage, and --output-on-failure shows every failed try.
ctest --test-dir "$build" --output-on-failure -j 4 --repeat until-pass:3

# Linked statically: nothing but what every Windows has. A MinGW runtime
# DLL here would make the program fail to start on a bare machine.
imports=$(x86_64-w64-mingw32-objdump -p "$build/tallyvane.exe" | sed -n 's/^\s*DLL Name: //p' |
  sort | tr '\n' ' ')
if [ "$imports" != "KERNEL32.dll msvcrt.dll " ]; then
  echo "tallyvane.exe imports $imports- expected only KERNEL32.dll and msvcrt.dll" >&2
  exit 1
fi

# The ZIP a release ships; the ZIP's test above checks what it holds.
cpack --config "$build/CPackConfig.cmake" -B "$build/package" | sed -n 's/^CPack: - package: //p'
echo "The Windows part took $(( $(date +%s) - started )) s"
