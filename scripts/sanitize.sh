#!/usr/bin/env bash
# Builds Tallyvane with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole test suite (unit, end-to-end and screen tests) against
# that build. Any sanitizer report fails it, whatever the test concluded.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
# shellcheck source=sanitized_build.sh
. "$top/scripts/sanitized_build.sh"

build_sanitized
report_sanitizer_findings_to_files
clear_sanitizer_reports
status=0
TALLYVANE_SANITIZED=1 ctest --test-dir "$sanitized_build" --output-on-failure -j "$jobs" ||
  status=$?
check_sanitizer_reports || status=1
exit "$status"
