#!/usr/bin/env bash
# Every comma-delimited file the program writes goes through the one writer of such fields,
# fw::csv::Line (formats/include/fenwix/formats/csv.h), whose list of files the test
# csv_files_tests walks: a writer of its own that puts a comma between fields writes a name
# holding a comma or a quote as two fields. The program's sources (the tests aside) put no
# comma of their own into a line, as a character or a text ("+= ','", "+ \",\"", ...), but for
# what tests/csv_writers.allow lists, one line each: file|text of the line|why it writes no
# comma-separated values. An entry that no longer matches a line is reported too, so that
# the list stays the list of exceptions.
# Usage: csv_writers.sh SOURCE_DIR
set -u
root=${1:?source folder}
cd "$root" || exit 2
allow=tests/csv_writers.allow

mapfile -t sources < <(find engines gui model formats sheets tools platform \
  \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*' -not -name '*_test.cpp' \
  -not -path 'formats/src/csv.cpp' | sort)

comma="(\+=|\+|<<|push_back\(|append\(|text\() *('\\,'|\",\")|\",\" *\+"
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
grep -HnE "$comma" "${sources[@]}" > "$tmp"

status=0
while IFS= read -r hit; do
  file=${hit%%:*}
  text=${hit#*:*:}
  allowed=0
  while IFS='|' read -r afile atext _; do
    [[ -z "$afile" || "$afile" == \#* ]] && continue
    if [[ "$file" == "$afile" && "$text" == *"$atext"* ]]; then allowed=1; break; fi
  done < "$allow"
  if [ $allowed -eq 0 ]; then
    echo "a comma of its own between fields (write them through fw::csv::Line): $hit"
    status=1
  fi
done < "$tmp"

while IFS='|' read -r afile atext _; do
  [[ -z "$afile" || "$afile" == \#* ]] && continue
  if ! grep -F -- "$atext" "$tmp" | grep -qF -- "$afile:"; then
    echo "csv_writers.allow lists a line that is no longer there: $afile|$atext"
    status=1
  fi
done < "$allow"
exit $status
