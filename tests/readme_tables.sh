#!/usr/bin/env bash
# The README's tables shown from the lists they come from: the layer table is
# cmake/layers.txt line for line, the index of engines the list of engines
# formats/include/fenwix/formats/engines.def.
# Usage: readme_tables.sh SOURCE_DIR
set -u
root=${1:?source folder}
cd "$root" || exit 2

# The rows of the README table under the header line $1, up to the first line that is
# not a table row.
readme_rows() {
  awk -v header="$1" '$0 == header { on = 1; getline; next } on && !/^\|/ { exit } on' README.md
}

faults=0
# compare WHAT EXPECTED-FILE HEADER
compare() {
  if ! diff -u <(readme_rows "$3") "$2" >"$tmp/diff"; then
    echo "readme_tables: the README's $1 is not the list it shows (- README, + list):"
    cat "$tmp/diff"
    faults=1
  fi
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
awk -F'|' '/^[^#]/ {
    for (i = 1; i <= 3; i++) { gsub(/^ +| +$/, "", $i) }
    n = split($1, f, ", "); folders = ""
    for (i = 1; i <= n; i++) folders = folders (i > 1 ? ", " : "") "`" f[i] "`"
    print "| " folders " | " ($2 == "" ? "" : $2 " ") "| " $3 " |"
  }' cmake/layers.txt >"$tmp/layers"
compare "layer table" "$tmp/layers" "| folder | target | what |"

sed -nE 's/^FW_ENGINE\(([A-Z]+), *([a-z]+), *[A-Za-z]+, *[A-Za-z]+, *[A-Za-z]+, *"[^"]*", *"(.*)"\) *$/| `\1` | `engines\/\2\/` | \3 |/p' \
  formats/include/fenwix/formats/engines.def >"$tmp/engines"
compare "index of engines" "$tmp/engines" "| engine | folder | analysis |"

if [ "$faults" -ne 0 ]; then
  exit 1
fi
echo "readme_tables: the README's tables show their lists"
