#!/usr/bin/env bash
# The cross part of the test suite for one Linux target, under qemu-user:
#
#   bash scripts/test_cross.sh aarch64   64-bit ARM, where plain char is unsigned
#   bash scripts/test_cross.sh s390x     IBM Z, big-endian
#
# Cross-builds Tallyvane with Debian's cross compiler, warnings as errors,
# and runs the whole suite (unit, end-to-end and screen tests) against it
# with plain ctest, which starts the target's programs under qemu, plus the
# comparison of ten runs with the build machine's program ($TALLYVANE_LINUX,
# else build/test-g++'s, built first). The aarch64 build is the
# static release build: its test also unpacks the archive and runs it; an
# arm64 Debian package is made from a second, dynamic build of the program,
# checked with lintian, and its program run on the sample log. scripts/test.sh
# runs both targets.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

target=${1:-}
case "$target" in
  aarch64) debian_architecture=arm64 ;;
  s390x) debian_architecture=s390x ;;
  *)
    echo "usage: $0 aarch64|s390x" >&2
    exit 2
    ;;
esac
triple=$target-linux-gnu
need_packages build script-tests cross "cross-$target"

started=$(date +%s)
build="$top/build/test-$target"

echo "=== $triple (qemu-$target) ==="
# The program to compare with, brought up to date unless given.
if [ -z "${TALLYVANE_LINUX:-}" ]; then
  linux_yardstick tallyvane
fi
export TALLYVANE_LINUX
options=()
if [ "$target" = aarch64 ]; then
  options=(-DCMAKE_BUILD_TYPE=Release -DTALLYVANE_STATIC=ON)
fi
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$triple.cmake" \
  -DTALLYVANE_WERROR=ON "${options[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

if [ "$target" = aarch64 ]; then
  # The Debian package wants the program linked as Debian links it, against
  # the system's shared C library.
  package_build="$top/build/test-$target-deb"
  cmake -S "$top" -B "$package_build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$triple.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTALLYVANE_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$package_build" -j "$jobs" --target tallyvane debian_files
  rm -rf "$package_build/package"
  cpack --config "$package_build/CPackConfig.cmake" -B "$package_build/package" >/dev/null
  package=$(echo "$package_build"/package/tallyvane_*.deb)
  architecture=$(dpkg-deb -f "$package" Architecture)
  if [ "$architecture" != "$debian_architecture" ]; then
    echo "$package is for $architecture, not $debian_architecture" >&2
    exit 1
  fi
  # The C library of the target's own architecture, not Debian's cross
  # package of it.
  depends=$(dpkg-deb -f "$package" Depends)
  echo "$(basename "$package"): Depends: $depends"
  if ! [[ "$depends" =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]]; then
    echo "$package depends on $depends, expected libc6 (>= 2.N) alone" >&2
    exit 1
  fi
  lintian --fail-on error,warning --pedantic --display-info "$package"
  # Unpacked, its program converts the sample as the build machine's does.
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallyvane-deb.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  dpkg -x "$package" "$scratch/root"
  for side in target build-machine; do
    mkdir "$scratch/$side"
    cp "$top/data/sample/USERLOG.BBS" "$scratch/root/usr/share/tallyvane/UL_BLANK.DBF" \
      "$scratch/$side/"
  done
  (cd "$scratch/target" &&
    "qemu-$target" -L "/usr/$triple" "$scratch/root/usr/bin/tallyvane" </dev/null >/dev/null)
  (cd "$scratch/build-machine" && "$TALLYVANE_LINUX" </dev/null >/dev/null)
  cmp "$scratch/target/USERLOG.DBF" "$scratch/build-machine/USERLOG.DBF"
fi
echo "The $target part took $(( $(date +%s) - started )) s"
