#!/usr/bin/env bash
# The README's tables shown from the lists they come from: the layer table is
# cmake/layers.txt line for line, the index of engines the list of engines
# formats/include/fenwix/formats/engines.def, the table of how the analyses read values
# engines/typed_values.list; and every code name in backticks is in the tree.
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

awk -F'|' '/^[^#]/ && NF == 4 { print "| `" $1 "` | " $2 " | " $4 " |" }' engines/typed_values.list \
  >"$tmp/typed"
compare "table of how the analyses read values" "$tmp/typed" "| engine | values | what it reads as typed |"

# Every code name the README writes in backticks names something in the tree: a path
# (a file or folder of the tree, whole or as its last parts), an identifier, a
# `Class::member` or a call's name (`Kit()`), a setting's name (`FW_TEST_CLOCK=...`, `-DX=`),
# a working file's name. What is not a code name is passed over: texts with blanks (shell
# commands, R calls keep their function's name), placeholders (`<NAME>.so`, `kErr<name>`)
# and file kinds (`.den`). The few code-like texts that name nothing in the tree are listed
# here, each with the reason.
allowed() {
  case "$1" in
    build | build/bin/ | build/testbin/ | build-sanitize) ;; # made by the build
    run/) ;;                                                            # made by `make run`
    opt.Key) ;;  # any option key after `opt.`
    uptime) ;;   # the shell command that measured the load
    *) return 1 ;;
  esac
}

# The name a backticked text stands for; nothing when it is not a code name.
code_name() {
  local t=$1
  case "$t" in
    *'<'*) return ;;
  esac
  t=${t#-D}
  if [[ $t =~ ^([A-Za-z_][A-Za-z0-9_]*)= ]]; then
    printf '%s\n' "${BASH_REMATCH[1]}"
  elif [[ $t =~ ^([A-Za-z_][A-Za-z0-9_:.]*)\( ]]; then
    printf '%s\n' "${BASH_REMATCH[1]}"
  elif [[ $t == *' '* || $t =~ ^\.[A-Za-z0-9]+$ ]]; then
    return
  else
    printf '%s\n' "$t"
  fi
}

if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files >"$tmp/files"
else
  find . -type f ! -path './.git/*' ! -path './build*' ! -path './run/*' | sed 's#^\./##' >"$tmp/files"
fi
# The README itself is no witness of its own names.
grep -vx README.md "$tmp/files" >"$tmp/sources"
grep -o '`[^`]*`' README.md | sed 's/^`//; s/`$//' | sort -u >"$tmp/spans"
: >"$tmp/names"
while IFS= read -r span; do
  allowed "$span" && continue
  code_name "$span" >>"$tmp/names"
done <"$tmp/spans"
sort -u -o "$tmp/names" "$tmp/names"

# A path: a tracked file or folder, whole or as the last parts of one ("*" one folder).
grep / "$tmp/names" | awk 'NR == FNR { files[++n] = $0; next }
  {
    re = $0; sub(/\/$/, "", re); gsub(/\./, "\\.", re); gsub(/\*/, "[^/]*", re)
    re = "(^|/)" re "(/|$)"
    for (i = 1; i <= n; i++) if (files[i] ~ re) next
    print
  }' "$tmp/files" - >"$tmp/missing"
# Any other name: a whole word of a tracked text file, or a tracked file's name or stem
# (a test or benchmark named after its source); a
# `Class::member` each of its parts. The words are looked for in one pass; a word that
# pass did not report (met only inside a longer name of the list) is looked for alone.
grep -v / "$tmp/names" | sed 's/::/\n/g' | grep . | sort -u >"$tmp/words"
tr '\n' '\0' <"$tmp/sources" | xargs -0 grep -ohsIwF -f "$tmp/words" -- | sort -u >"$tmp/seen"
sed 's#.*/##; p; s/\.[^.]*$//' "$tmp/files" | sort -u >>"$tmp/seen"  # names and stems
grep -vxF -f "$tmp/seen" "$tmp/words" | while IFS= read -r word; do
  tr '\n' '\0' <"$tmp/sources" | xargs -0 grep -qsIwF -e "$word" -- || printf '%s\n' "$word"
done >"$tmp/unseen"
grep -v / "$tmp/names" | awk 'NR == FNR { unseen[$0] = 1; next }
  { n = split($0, part, "::"); for (i = 1; i <= n; i++) if (part[i] in unseen) { print; next } }' \
  "$tmp/unseen" - >>"$tmp/missing"
mapfile -t missing <"$tmp/missing"
if [ "${#missing[@]}" -ne 0 ]; then
  echo "readme_tables: the README names what the tree does not hold:"
  printf '  `%s`\n' "${missing[@]}"
  faults=1
fi

if [ "$faults" -ne 0 ]; then
  exit 1
fi
echo "readme_tables: the README's tables show their lists, and its code names are in the tree"
