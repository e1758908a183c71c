#!/usr/bin/env bash
# The worksheets' texts reach the screen through one conversion: names, entity labels and
# types are Windows-1252 bytes (formats/include/fenwix/formats/charset.h), and a window
# shows them through gui/kit/include/fenwix/kit/worksheet_text.h (FromWorksheet,
# FromTextLine) or puts them into a message through fw::text::toUtf8. A Qt conversion of
# its own (QString::fromStdString, fromLatin1, fromUtf8, fromLocal8Bit) reads the bytes as
# another character set and shows "Esp?ces". Two rules over the program's sources under
# gui/ (the tests aside):
#  1. no such conversion on a line that names worksheet text (entity labels, row and
#     column names, types, grouping variables, point names and hints, variable lists);
#  2. no message or file-dialog title built from an entity label or a grouping name
#     without fw::text::toUtf8 on that line (the windows' hosts read messages as UTF-8);
#  3. no such conversion of a SheetText's bytes() (fenwix/formats/sheet_text.h);
#  4. no SheetText::fromBytes of a Qt string's UTF-8 (or Latin-1) bytes.
# The records' names and labels are SheetText from the worksheet to the screen (the
# dialogs' inputs and lists, the graphs' matrix facts, entity labels and grouping
# variables), which the compiler keeps from any other conversion; these rules hold for
# bytes() taken out and for the texts that are still plain strings (the names the graph
# and result files hold, which the canvas shows as data text).
# What such a line converts that is no worksheet text is listed in worksheet_text.allow,
# one line each: file|text of the line|why it is no worksheet text. An entry that no
# longer matches a line is reported too, so that the list stays the list of exceptions.
# Usage: worksheet_text.sh SOURCE_DIR
set -u
root=${1:?source folder}
cd "$root" || exit 2
allow=tests/worksheet_text.allow

conversions='QString::(fromStdString|fromLatin1|fromUtf8|fromLocal8Bit)\('
worksheet='Entity|\bentity\b|BlockLine\(|RowNames|ColNames|ColTypes|Grouping|GroupVariable|RowLabel|ColLabel|LabelCaption|PointHint|rowCaption|Columns|Variable|\.Name\b|->Name\b|\bnames?\b'
# Lines whose conversion serves widgets' object names and font families only.
plumbing='setObjectName\(|findChild|QFont[ (]'
messages='(\.Title *=|ShowError\(|Ask\(|Question\()'
labels='Entity\(\)|\.RowEntity|\.ColEntity|GroupVariableName|GroupingName'

mapfile -t sources < <(find gui \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*' \
  -not -path 'gui/kit/include/fenwix/kit/worksheet_text.h' | sort)

tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  grep -HnE "$conversions" "${sources[@]}" | grep -E "$worksheet" | grep -vE "$plumbing" |
    sed 's/$/\tconverts worksheet text of its own/'
  grep -HnE "$messages" "${sources[@]}" | grep -E "$labels" | grep -v 'toUtf8(' |
    sed 's/$/\tputs worksheet text into a message without fw::text::toUtf8/'
  # A SheetText's bytes() are worksheet bytes: never on a line that converts for the screen.
  grep -HnE "$conversions" "${sources[@]}" | grep -E '\.bytes\(\)|bytesOf\(' |
    sed 's/$/\tconverts the bytes of a SheetText of its own/'
  # Worksheet text from a string is made by SheetText::fromBytes alone (the compiler holds
  # it so): never from Qt's UTF-8 on the same line, which is no worksheet's bytes.
  grep -HnE 'fromBytes\(' "${sources[@]}" | grep -E 'toStdString\(|toUtf8\(\)|toLatin1\(|toLocal8Bit\(' |
    sed 's/$/\tmakes worksheet text of the screen'"'"'s UTF-8/'
  # A helper that returns such a conversion ("QString Q(const std::string& s) { return
  # QString::fromStdString(s); }") converts on every line that calls it: in its own file,
  # and, defined in a header, in every file that includes the header.
  perl -0777 -ne 'print "$ARGV\t$1\n" while /QString\s+(\w+)\s*\(\s*(?:const\s+)?std::string(?:_view)?\s*&?\s*\w*\s*\)\s*\{\s*return\s+QString::(?:fromStdString|fromLatin1|fromUtf8|fromLocal8Bit)\(/g' "${sources[@]}" |
    while IFS=$'\t' read -r f helper; do
      users=("$f")
      if [[ "$f" == *.h ]]; then
        mapfile -t -O 1 users < <(grep -lE "#include \"([^\"]*/)?${f##*/}\"" "${sources[@]}")
      fi
      grep -HnE "(^|[^A-Za-z0-9_:])$helper\(" "${users[@]}" | grep -vE "QString +$helper *\(" |
        grep -E "$worksheet" | grep -vE "$plumbing" |
        sed "s/\$/\tconverts worksheet text of its own (through $helper)/"
    done
} >"$tmp"

faults=0
used=()
while IFS=$'\t' read -r hit why; do
  file=${hit%%:*}
  line=${hit#*:*:}
  ok=0
  n=0
  while IFS='|' read -r afile atext reason; do
    n=$((n + 1))
    [[ -z "$afile" || "$afile" == \#* ]] && continue
    if [[ "$afile" == "$file" && "$line" == *"$atext"* ]]; then
      ok=1
      used[n]=1
    fi
  done <"$allow"
  if [ "$ok" -eq 0 ]; then
    echo "$hit: $why"
    faults=1
  fi
done <"$tmp"
n=0
while IFS='|' read -r afile atext reason; do
  n=$((n + 1))
  [[ -z "$afile" || "$afile" == \#* ]] && continue
  if [ -z "${used[n]:-}" ]; then
    echo "$allow:$n: matches no line any more: $afile|$atext"
    faults=1
  fi
  if [ -z "$reason" ]; then
    echo "$allow:$n: gives no reason"
    faults=1
  fi
done <"$allow"

if [ "$faults" -ne 0 ]; then
  echo "worksheet_text: the lines above show worksheet text without the one conversion (fenwix/kit/worksheet_text.h)"
  exit 1
fi
echo "worksheet_text: every worksheet text reaches the screen through the one conversion"
