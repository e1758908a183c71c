#!/usr/bin/env bash
# The layers in the include lines, against the ordered list cmake/layers.txt (the links
# are checked against it when the build is configured): a source outside the tests
# includes no header of a layer below its own in that list. Two rules hold for the
# tests too: no source under engines/ includes a header of a library under gui/, and no
# window, command or other program source under gui/ (its tests aside) includes a header
# of an engine library. A header is named by its path below the library's include
# folder, and belongs to the highest layer that offers that name. Only gui/graphs2d (the
# 2-D window's sources and tests) and gui/shell include the 2-D window's header. Include
# lines are read in both forms, "name" and <name>.
# Usage: layers.sh SOURCE_DIR
set -u
root=${1:?source folder}
cd "$root" || exit 2

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The layers' folders, one a line: "rank folder" (rank 0 is the top line).
awk -F'|' '/^[^#]/ { n = split($1, f, ", "); for (i = 1; i <= n; i++) { gsub(/ /, "", f[i]); print NR0 + 0, f[i] } NR0++ }' \
  cmake/layers.txt >"$tmp/layers"
mapfile -t tops < <(awk '{ sub(/\/.*/, "", $2); print $2 }' "$tmp/layers" | sort -u)
# The headers that the layers offer, as "path", and the include lines of their sources, as
# "file:line:name".
find "${tops[@]}" -path '*/include/*' -name '*.h' 2>/dev/null >"$tmp/headers"
find "${tops[@]}" \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null |
  xargs grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("[^"]+"|<[^>]+>)' |
  sed -E 's#^([^:]+:[0-9]+):[^"<]*["<]([^">]+)[">]$#\1:\2#' >"$tmp/includes"

awk -v layers="$tmp/layers" -v headers="$tmp/headers" '
  # The layer of a path: the longest folder of the list that holds it.
  function layer(path,   i, best, len, re) {
    best = -1; len = 0
    for (i = 1; i <= nf; i++) {
      re = "^" folder[i]; gsub(/\*/, "[^/]+", re)
      if (path ~ re && length(folder[i]) > len) { best = i; len = length(folder[i]) }
    }
    return best
  }
  BEGIN {
    while ((getline line < layers) > 0) { split(line, p, " "); nf++; rank[nf] = p[1]; folder[nf] = p[2] }
    while ((getline path < headers) > 0) {
      l = layer(path); if (l < 0) continue
      name = path; sub(/^.*\/include\//, "", name)
      if (!(name in owner) || rank[l] < rank[owner[name]]) owner[name] = l
    }
    FS = ":"
  }
  {
    file = $1; name = $3
    if (!(name in owner)) next
    l = layer(file); if (l < 0) next
    h = owner[name]
    test = (file ~ /(^|\/)tests\//)
    if (folder[l] ~ /^engines\// && folder[h] ~ /^gui\//)
      { print $1 ":" $2 ":" name ": an engine source includes a header of the GUI"; bad = 1 }
    else if (!test && folder[l] ~ /^gui\// && folder[h] ~ /^engines\//)
      { print $1 ":" $2 ":" name ": a GUI source includes a header of an engine"; bad = 1 }
    else if (!test && rank[h] > rank[l])
      { print $1 ":" $2 ":" name ": a header of " folder[h] ", a layer below " folder[l]; bad = 1 }
  }
  END { exit bad }
' "$tmp/includes"
faults=$?

# The 2-D window's class is its own and the main window's business: the other windows and
# the dialogs reach the program through the hosts of fenwix/graph/graph_hosts.h.
if grep -E ':fenwix/graph/graph_main_form\.h$' "$tmp/includes" |
  grep -vE '^(gui/graphs2d/(src|tests|include)|gui/shell)/' |
  sed 's/$/: only gui\/graphs2d and gui\/shell include the 2-D window/' | grep .; then
  faults=1
fi

if [ "$faults" -ne 0 ]; then
  echo "layers: the include lines above cross the layers (cmake/layers.txt, the README's layer table)"
  exit 1
fi
echo "layers: every include line keeps to the layers of cmake/layers.txt"
