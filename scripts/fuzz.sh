#!/usr/bin/env bash
# Runs the fuzz targets in fuzz/ side by side, each for a bounded time, on
# the sanitized clang build. CI runs them for a minute each; run them longer
# by hand, e.g. for an hour each, or only some of them:
#
#   bash scripts/fuzz.sh            # every target, 60 s each
#   bash scripts/fuzz.sh 3600       # every target, an hour each
#   bash scripts/fuzz.sh 600 keys   # one target, ten minutes
#
# The seed corpus in fuzz/corpus/TARGET is only read. What the fuzzer learns
# goes to build/fuzz-corpus/TARGET (kept between runs, so long runs build on
# each other), a finding to build/fuzz-findings/. A finding fails the run;
# fix it, then add its input to fuzz/corpus/TARGET so that it stays caught.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
# shellcheck source=sanitized_build.sh
. "$top/scripts/sanitized_build.sh"

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(record keys names screen run)

# The longest input worth trying: a user record, a burst of keys, a pattern
# and a name, a page with its view and changes, a log of 32 records.
max_len() {
  case "$1" in
    record) echo 512 ;;
    keys) echo 1024 ;;
    names) echo 4096 ;;
    screen) echo 8192 ;;
    run) echo 16384 ;;
  esac
}

build_sanitized >/dev/null
findings="$top/build/fuzz-findings"
logs="$top/build/fuzz-logs"
mkdir -p "$findings" "$logs"

echo "=== fuzzing ${targets[*]} for $seconds s each ==="
pids=()
for target in "${targets[@]}"; do
  [ -d "$top/fuzz/corpus/$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
  corpus="$top/build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  "$sanitized_build/fuzz/fuzz_$target" "$corpus" "$top/fuzz/corpus/$target" \
    -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
    >"$logs/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$target.log" | grep -o '[0-9]*$' || echo '?')
    echo "$target: no finding in $runs runs"
  else
    status=1
    echo "$target: FINDING (log $logs/$target.log)" >&2
    grep -E 'fuzzer:|ERROR|SUMMARY|runtime error|Test unit written' "$logs/$target.log" | head -n 20 >&2
  fi
done
exit "$status"
