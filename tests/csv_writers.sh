#!/usr/bin/env bash
# Every comma-delimited file the program writes goes through the one writer of such fields,
# fw::csv::Out taking lines of fw::csv::Line (formats/include/fenwix/formats/csv.h), whose list
# of files the test csv_files_tests walks: a writer of its own that puts a comma between fields
# writes a name holding a comma or a quote as two fields. The program's sources (the tests
# aside) put no comma of their own into a line, as a character or a text ("+= ','", "+ \",\"",
# a constant holding one, std::string(1, ',')) or in a format ("%s,%s", "{},{}", "(A,',',A)"),
# but for what tests/csv_writers.allow lists, one line each: file|text of the line|why it
# writes no comma-separated values. An entry that no longer matches a line is reported too, so
# that the list stays the list of exceptions.
# Usage: csv_writers.sh SOURCE_DIR
set -u
root=${1:?source folder}
cd "$root" || exit 2
# shellcheck source=allow_list.sh
source tests/allow_list.sh
allow=tests/csv_writers.allow

mapfile -t sources < <(find engines gui model formats sheets tools platform \
  \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*' -not -name '*_test.cpp' \
  -not -path 'formats/src/csv.cpp' | sort)

comma="(\+=|\+|<<|push_back\(|append\(|text\() *('\\,'|\",\")|\",\" *\+"
# A format that puts a comma between two of its fields: printf's or std::format's
# ("%s,%d", "{},{}"), or a Fortran edit list's quoted comma ("(A,',',A)").
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  grep -HnE "$comma" "${sources[@]}"
  # A comma of its own anywhere else, as a character or a text of one comma: held in a named
  # constant, std::string(1, ','), a delimiter chosen by a condition; or a format's. Comments
  # and the contents of other texts aside; a comma compared with (==, !=, case) or looked for
  # (find) is read, not written.
  awk -v q="'" '
    BEGIN {
      spec = "(%[-+ #0-9.]*[diouxXeEfFgGsc]|[{][0-9]*(:[^{}]*)?[}])"
      format = spec " *, *" spec "|[(,]" q "," q "[,)]"
      char = q "," q
    }
    {
      line = $0
      sub(/\/\/.*/, "", line)
      gsub(q "\"" q, "Q", line)
      gsub(/","/, "@COMMA@", line)
      hit = 0
      rest = line
      while (match(rest, /"([^"\\]|\\.)*"/)) {
        if (substr(rest, RSTART, RLENGTH) ~ format) hit = 1
        rest = substr(rest, RSTART + RLENGTH)
      }
      gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
      gsub("(==|!=|case|find[(]) *(" char "|@COMMA@)", "", line)
      if (hit || index(line, char) || index(line, "@COMMA@")) print FILENAME ":" FNR ":" $0
    }' "${sources[@]}"
} | sort -u > "$tmp"

status=0
check_allowed "$tmp" "$allow" "a comma of its own between fields (write them through fw::csv::Line)" || status=1
exit $status
