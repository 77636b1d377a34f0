#!/usr/bin/env bash
# The browser part of the test suite: builds tallyvane.html with Debian's
# emscripten, warnings as errors, and drives it in Debian's chromium,
# headless, through puppeteer-core from npm (into tests/web/node_modules,
# which git ignores; no browser is downloaded). Compares its runs with the
# Linux build's (build/test-g++, brought up to date first). The screenshots and
# the saved downloads stay in build/test-web/output/ for a person to look at,
# and the page as tested in build/test-web/package/.
# scripts/test.sh runs it after the Linux builds.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

need_packages build web
# Some nodejs packages (NodeSource's) bring their own npm and conflict with
# Debian's.
command -v npm >/dev/null || need_packages npm

started=$(date +%s)
build="$top/build/test-web"
linux="$top/build/test-g++"

echo "=== wasm32-emscripten (Chromium) ==="
linux_yardstick tallyvane make_sample_log
emcmake cmake -S "$top" -B "$build/page" -DCMAKE_BUILD_TYPE=Release -DTALLYVANE_WERROR=ON >/dev/null
cmake --build "$build/page" -j "$jobs"
page="$build/page/tallyvane.html"
echo "tallyvane.html: $(stat -c %s "$page") bytes, $(gzip -9c "$page" | wc -c) gzipped"

# The locked versions, without touching the lock file.
(cd "$top/tests/web" && npm ci --no-audit --no-fund --loglevel=error)

rm -rf "$build/output"
cd "$top/tests/web"
TALLYVANE_PAGE="$page" TALLYVANE="$linux/tallyvane" \
  TALLYVANE_MAKE_SAMPLE_LOG="$linux/make_sample_log" TALLYVANE_SOURCE_DIR="$top" \
  TALLYVANE_WEB_OUTPUT="$build/output" \
  node --test page_test.mjs
# The page as tested, for a release beside the ZIP and the .deb.
mkdir -p "$build/package"
cp "$page" "$build/package/tallyvane.html"
echo "browser stage: $(( $(date +%s) - started )) s; screenshots in $build/output," \
  "the page in $build/package/tallyvane.html"
