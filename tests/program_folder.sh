#!/usr/bin/env bash
# Checks that a program folder holds exactly the named files (the program, the run
# tool, the gauge library and the engines) and nothing else, and that every library
# there can be unloaded: glibc keeps a library mapped for good once it registers a
# thread-exit destructor (a thread_local with one imports __cxa_thread_atexit) or
# exports a unique symbol, and its statics then carry over into the next run.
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
pinned=0
for lib in "$folder"/*.so; do
  if nm -D --undefined-only "$lib" | grep -q '__cxa_thread_atexit'; then
    echo "$(basename "$lib") registers a thread-exit destructor (a thread_local) and never unloads"
    pinned=1
  fi
  unique=$(nm -D --defined-only "$lib" | awk '$2 == "u" { print $3 }')
  if [ -n "$unique" ]; then
    echo "$(basename "$lib") exports unique symbols and never unloads:" $unique
    pinned=1
  fi
done
[ "$pinned" -eq 0 ] || exit 1
echo "$folder holds" $actual
