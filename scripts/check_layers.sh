#!/usr/bin/env bash
# Checks that every include between the layers of src/ runs downward:
# main -> conversion -> status -> textui -> platform. A file may include its
# own layer and any layer below it, never one above; unit tests alike.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
cd "$top/src"

layers=(conversion status textui platform)
rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

bad=0
for layer in "${layers[@]}"; do
  own=$(rank "$layer")
  while IFS= read -r line; do
    file=${line%%:*}
    included=$(sed -n 's/.*#include "\([a-z_]*\)\/.*/\1/p' <<<"$line")
    [ -n "$included" ] || continue
    theirs=$(rank "$included")
    if [ "$theirs" -ge 0 ] && [ "$theirs" -lt "$own" ]; then
      echo "src/$file includes $included/, a layer above $layer/" >&2
      bad=1
    fi
  done < <(grep -rH '^#include "' "$layer")
done
[ "$bad" -eq 0 ] && echo "layers: every include runs downward"
exit "$bad"
