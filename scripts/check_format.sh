#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says, and
# fails naming those that are not: run `clang-format -i FILE` on them.
#
# Files listed in scripts/format_pending.txt (one path a line) are named but
# not held against the check: the ones that wait for a tree-wide clang-format
# pass while other branches still change them. Delete the list once that
# pass has landed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tools tests bench -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
fi

pending=()
if [ -f scripts/format_pending.txt ]; then
  mapfile -t pending < <(grep -v '^[[:space:]]*\(#\|$\)' scripts/format_pending.txt)
fi

is_pending() {
  local entry
  for entry in "${pending[@]}"; do
    [ "$entry" = "$1" ] && return 0
  done
  return 1
}

failed=()
waiting=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    if is_pending "$file"; then
      waiting+=("$file")
    else
      failed+=("$file")
    fi
  fi
done

if [ ${#waiting[@]} -gt 0 ]; then
  echo "clang-format: waiting for the tree-wide pass: ${waiting[*]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "clang-format: not formatted (run clang-format -i on them):" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files checked"
