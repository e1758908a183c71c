#!/usr/bin/env bash
# Checks that a program folder holds exactly the named files (the program, the run
# tool, the gauge library and the engines) and nothing else.
# usage: program_folder.sh FOLDER FILE...
set -euo pipefail
folder="$1"
shift
expected=$(printf '%s\n' "$@" | sort -u)
actual=$(ls -A "$folder" | sort)
extra=$(comm -13 <(echo "$expected") <(echo "$actual"))
missing=$(comm -23 <(echo "$expected") <(echo "$actual"))
[ -z "$extra" ] || echo "not part of the program, in $folder:" $extra
[ -z "$missing" ] || echo "missing from $folder:" $missing
[ -z "$extra" ] && [ -z "$missing" ] || exit 1
echo "$folder holds" $actual
