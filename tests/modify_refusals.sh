#!/usr/bin/env bash
# MODIFY's refusals of what it is given (values, names, settings) come from one check, which
# the program makes before its questions (formats/include/fenwix/formats/modify_checks.h); its
# list kModifyValueRefusals holds every code that check gives, and the walk of that list
# (RunGuard.EveryRefusalOfModifyFromWhatItIsGivenComesBeforeAnyQuestion) runs each. Checked
# against the sources:
#  1. every code the check's sources give (errc::k<Name> there, kErr<Name> in the
#     transformations' check) is in the list, and every code of the list is given there;
#  2. MODIFY's own sources raise no code by name but the failures below, which no check
#     before the run can know (files, memory, the options file), or which are left to the
#     run for the reason given: file:code|why, one a line. A code is found however it is spelt:
#     by name (kErr<Name>, errc::k<Name>, however qualified) anywhere in the sources, and, as the
#     compiler sees it, every constant code the functions of MODIFY's files give the frame's
#     fail or failure (a number, a constant of their own: tests/raised_codes.py, with the
#     include folders of BUILD_DIR's compile commands).
# Usage: modify_refusals.sh SOURCE_DIR BUILD_DIR
set -u
root=${1:?source folder}
build=${2:?build folder}
cd "$root" || exit 2
header=formats/include/fenwix/formats/modify_checks.h
checks=(formats/src/modify_checks.cpp formats/src/transform_checks.cpp)
engine=(engines/datamod/src/modify_main.cpp engines/datamod/src/modify_ops.cpp
  engines/datamod/src/modify_sample.cpp engines/datamod/src/modify_kernels.cpp)
raised_by_the_run='
modify_main.cpp:OptionRange|a ModifyOption the options file holds out of range
modify_main.cpp:ChoicesOpen|the list file cannot be opened
modify_main.cpp:Close|a matrix file cannot be closed
modify_main.cpp:UnknownOption|a TransOption MODIFY does not know: the program sends none
modify_sample.cpp:GroupNotFound|the strata variable: the shared grouping check of every engine with groups, offered from the second matrix'"'"'s own names
modify_sample.cpp:Memory|no memory for a matrix
modify_sample.cpp:Close|a matrix file cannot be closed
modify_sample.cpp:OpenInput|the matrix to append cannot be opened
'
bad=0
# The list, by name.
mapfile -t listed < <(sed -n '/kModifyValueRefusals\[\] = {/,/^};/p' "$header" |
  grep -o 'errc::k[A-Za-z]*' | sed 's/errc::k//' | sort -u)
if [ "${#listed[@]}" -eq 0 ]; then
  echo "$header: no kModifyValueRefusals list found"
  exit 1
fi
# The codes the check's sources give, by name.
mapfile -t given < <(sed 's://.*$::' "${checks[@]}" | grep -oE 'errc::k[A-Za-z]+|\bkErr[A-Za-z]+' |
  sed -E 's/^(errc::k|kErr)//' | sort -u)
for code in "${given[@]}"; do
  printf '%s\n' "${listed[@]}" | grep -qx "$code" ||
    { echo "the check gives $code, which kModifyValueRefusals ($header) lacks"; bad=1; }
done
for code in "${listed[@]}"; do
  printf '%s\n' "${given[@]}" | grep -qx "$code" ||
    { echo "kModifyValueRefusals lists $code, which the check never gives"; bad=1; }
done
# The codes MODIFY raises by name itself.
for file in "${engine[@]}"; do
  base=${file##*/}
  while IFS= read -r code; do
    grep -q "^$base:$code|" <<<"$raised_by_the_run" ||
      { echo "$file raises kErr$code itself: give it from the check ($header) or list it here with why"; bad=1; }
  done < <(sed 's://.*$::' "$file" | grep -oE '\bkErr[A-Za-z]+|\berrc::k[A-Za-z]+' |
    sed -E 's/^(kErr|errc::k)//' | sort -u)
done
# The codes MODIFY's functions give the frame by a constant, as the compiler sees them: each by
# its name in the list of errors.
declare -A named
while IFS=, read -r number name; do
  named[$number]=$name
done < <(sed -nE 's/^FW_ERROR\( *(-?[0-9]+), *([A-Za-z]+),.*$/\1,\2/p' formats/include/fenwix/formats/errors.def)
compiled=$(python3 tests/raised_codes.py "$build" fw_modify "${engine[@]}") || {
  echo "the codes MODIFY raises could not be asked of the compiler"; exit 1; }
[ -n "$compiled" ] || { echo "the compiler found no code MODIFY raises, not even its run's failures"; bad=1; }
while IFS=$'\t' read -r file number; do
  [ "$number" = 0 ] && continue  # an error file without lines
  base=${file##*/}
  name=${named[$number]:-}
  if [ -z "$name" ]; then
    echo "$file raises $number, a code the list of errors (errors.def) does not have"; bad=1
  elif ! grep -q "^$base:$name|" <<<"$raised_by_the_run"; then
    echo "$file raises $number ($name) itself: give it from the check ($header) or list it here with why"; bad=1
  fi
done <<<"$compiled"
# Each entry of the list above still matches a code the file raises.
while IFS='|' read -r entry _; do
  [ -z "$entry" ] && continue
  file=engines/datamod/src/${entry%%:*}
  code=${entry#*:}
  sed 's://.*$::' "$file" | grep -qE "\bkErr$code\b" ||
    { echo "$entry is listed as raised by the run, which it no longer is"; bad=1; }
done <<<"$raised_by_the_run"
exit $bad
