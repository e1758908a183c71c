#!/usr/bin/env bash
# Starts the program in a working folder of its own inside the checkout (run/), with the
# sample matrices there so that a new user has something to open.
set -euo pipefail
BUILD="${1:-build}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PROG="$ROOT/$BUILD/bin/Fenwix5"
mkdir -p "$ROOT/run"
for f in "$ROOT"/samples/*.wk1; do
  [ -e "$f" ] || continue
  [ -e "$ROOT/run/$(basename "$f")" ] || cp "$f" "$ROOT/run/"
done
if [ ! -x "$PROG" ]; then
  echo "The program $PROG is not built."
  exit 1
fi
cd "$ROOT/run"
exec "$PROG" --start-in "$ROOT/run"
