#!/usr/bin/env bash
# The layers in the include lines: no source under engines/ (tests included)
# includes a header of a library under gui/, and no window, command or other
# program source under gui/ (its tests aside) includes a header of an engine
# library. A header is named by its path below the library's include folder.
# Usage: layers.sh SOURCE_DIR
set -u
root=${1:?source folder}
cd "$root" || exit 2

# The header names that the libraries of one top folder offer.
offered() {
  find "$1" -path '*/include/*' -name '*.h' | sed -E 's#^.*/include/##' | sort -u
}
# The headers that the given sources include, as "file:line:name".
included() {
  grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$@" 2>/dev/null |
    sed -E 's#^([^:]+:[0-9]+):.*"([^"]+)"$#\1:\2#'
}

faults=0
check() {  # check WHAT HEADER-LIST FILES...
  local what=$1 list=$2
  shift 2
  while IFS= read -r hit; do
    name=${hit##*:}
    if grep -qxF -- "$name" "$list"; then
      echo "$hit: $what"
      faults=1
    fi
  done < <(included "$@")
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
offered gui >"$tmp/gui"
offered engines >"$tmp/engines"
# Names that a lower layer offers too are not the upper layer's own.
offered formats >"$tmp/lower"
offered platform >>"$tmp/lower"
grep -vxFf "$tmp/lower" "$tmp/gui" >"$tmp/gui.own" || true
grep -vxFf "$tmp/lower" "$tmp/engines" >"$tmp/engines.own" || true

mapfile -t engineSources < <(find engines -name '*.cpp' -o -name '*.h')
mapfile -t guiSources < <(find gui \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*')
check "an engine source includes a header of the GUI" "$tmp/gui.own" "${engineSources[@]}"
check "a GUI source includes a header of an engine" "$tmp/engines.own" "${guiSources[@]}"

if [ "$faults" -ne 0 ]; then
  echo "layers: the include lines above cross the layers (see the README's layer table)"
  exit 1
fi
echo "layers: engines include nothing of the GUI, and the GUI nothing of the engines"
