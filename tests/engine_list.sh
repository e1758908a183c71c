#!/usr/bin/env bash
# The list of engines (formats/include/fenwix/formats/engines.def) names every engine
# that is built for the program, each in its family's folder: an engine's entry point
# FW_ENGINE_ENTRY(NAME, ...) stands in a source under engines/<family>/, and every
# engine of the list has one there.
# Usage: engine_list.sh SOURCE_DIR
set -u
root=${1:?source folder}
cd "$root" || exit 2

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sed -nE 's/^FW_ENGINE\(([A-Z0-9]+), *([a-z0-9]+),.*$/\1 \2/p' formats/include/fenwix/formats/engines.def |
  sort >"$tmp/list"
# Each entry point as "NAME family", the family being the folder below engines/.
grep -rEo --include='*.cpp' '^FW_ENGINE_ENTRY\([A-Z0-9]+' engines |
  grep -v '^engines/testengines/' |
  sed -E 's#^engines/([^/]+)/.*FW_ENGINE_ENTRY\(([A-Z0-9]+)$#\2 \1#' | sort >"$tmp/built"
if ! diff -u "$tmp/built" "$tmp/list"; then
  echo "engine_list: the list of engines is not the engines built (- built, + list)"
  exit 1
fi
echo "engine_list: the list of engines names the $(wc -l <"$tmp/list") engines built"
