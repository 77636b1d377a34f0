#!/usr/bin/env bash
# Builds Tallyvane and runs it on the bundled sample user log, in a scratch
# directory of its own, so the sample is never overwritten. Then it says
# where the table and the program are, in two lines that fit an 80x25
# window below the program's picture (the picture parks the cursor on row
# 23), so the picture does not scroll away.
#
# TALLYVANE=/path/to/tallyvane runs that program instead of building one.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

program=${TALLYVANE:-}
if [ -z "$program" ]; then
  need_packages build
  build="$top/build/demo"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target tallyvane
  program="$build/tallyvane"
fi
program=$(cd "$(dirname "$program")" && pwd -P)/$(basename "$program")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallyvane-demo.XXXXXX")
cp "$top/data/UL_BLANK.DBF" "$top/data/sample/USERLOG.BBS" "$scratch/"
chmod u+w "$scratch"/*

# A path as the user would type it: the home folder as ~.
short() {
  case "$1" in
    "$HOME"/*) printf '~%s' "${1#"$HOME"}" ;;
    *) printf '%s' "$1" ;;
  esac
}

cd "$scratch"
status=0
"$program" || status=$?
# One line each, within 79 columns, so the picture above does not scroll away;
# a checkout deep in the tree gets the shorter form of the first.
run_line="Your own folder: cd /path/to/bbs && $(short "$program")"
if [ ${#run_line} -gt 79 ]; then
  run_line="The program: $(short "$program")"
fi
echo "$run_line"
echo "Exit code $status; the table: $(short "$scratch")/USERLOG.DBF"
exit "$status"
