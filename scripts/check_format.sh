#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says, and
# fails naming those that are not: run `clang-format -i FILE` on them.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
cd "$top"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tools tests bench fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
fi

failed=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    failed+=("$file")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "clang-format: not formatted (run clang-format -i on them):" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files checked"
