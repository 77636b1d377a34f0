#!/usr/bin/env bash
# Builds Tallyvane with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole test suite (unit, end-to-end and screen tests) against
# that build. Any sanitizer report fails it, whatever the test concluded.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../prerequisites.sh
. "$top/scripts/prerequisites.sh"
# shellcheck source=sanitized_build.sh
. "$top/scripts/ci/sanitized_build.sh"

echo "=== clang++ with AddressSanitizer and UndefinedBehaviorSanitizer ==="
build_sanitized
report_sanitizer_findings_to_files
clear_sanitizer_reports
status=0
TALLYVANE_SANITIZED=1 ctest --test-dir "$sanitized_build" --output-on-failure \
  -j "$(nproc 2>/dev/null || echo 2)" || status=$?
check_sanitizer_reports || status=1
exit "$status"
