#!/usr/bin/env bash
# Builds Tallyvane and runs it on the bundled sample user log, in a scratch
# directory of its own, so the sample is never overwritten.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=prerequisites.sh
. "$top/scripts/prerequisites.sh"

need_packages g++ make cmake

build="$top/build/demo"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target tallyvane

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallyvane-demo.XXXXXX")
cp "$top/data/UL_BLANK.DBF" "$top/data/sample/USERLOG.BBS" "$scratch/"
chmod u+w "$scratch"/*

cd "$scratch"
status=0
"$build/tallyvane" || status=$?
echo
echo "tallyvane exited with code $status; the table is $scratch/USERLOG.DBF"
exit "$status"
