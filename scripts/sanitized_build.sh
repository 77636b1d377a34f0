# shellcheck shell=bash
# Sourced by scripts/sanitize.sh and scripts/fuzz.sh after lib.sh: the one
# clang build with AddressSanitizer and UndefinedBehaviorSanitizer that both
# use, so that the fuzzers and the sanitized test suite share one set of
# objects. It builds with lib.sh's $top and $jobs.
# shellcheck disable=SC2154

sanitized_build="$top/build/asan"

sanitizer_reports="$top/build/sanitizer-reports"

# Every report is fatal (-fno-sanitize-recover), goes to a file of its own
# under $sanitizer_reports and ends the process with exit code 86, which no
# run of the program gives, so that neither a test that expects a failing
# exit code nor one that ignores a child's end can let it pass unseen.
report_sanitizer_findings_to_files() {
  export ASAN_OPTIONS="exitcode=86:log_path=$sanitizer_reports/asan:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export UBSAN_OPTIONS="exitcode=86:log_path=$sanitizer_reports/ubsan:print_stacktrace=1:halt_on_error=1"
}

build_sanitized() {
  need_packages build clang unit-tests
  local flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  cmake -S "$top" -B "$sanitized_build" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYVANE_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
  cmake --build "$sanitized_build" -j "$jobs"
}

# Fails, printing them, when any sanitizer report was written.
check_sanitizer_reports() {
  local reports
  reports=$(find "$sanitizer_reports" -type f 2>/dev/null | sort)
  if [ -n "$reports" ]; then
    local count
    count=$(echo "$reports" | wc -l)
    echo "$count sanitizer report(s); the first ones:" >&2
    local report
    for report in $(echo "$reports" | head -n 3); do
      echo "--- $report" >&2
      cat "$report" >&2
    done
    return 1
  fi
}

clear_sanitizer_reports() {
  rm -rf "$sanitizer_reports"
  mkdir -p "$sanitizer_reports"
}
