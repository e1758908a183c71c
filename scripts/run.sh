#!/usr/bin/env bash
# Starts the program in a working folder of its own inside the checkout (run/),
# with the sample matrix there so that a new user has something to open.
set -euo pipefail
BUILD="${1:-build}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PROG="$ROOT/$BUILD/bin/Fenwix5"
mkdir -p "$ROOT/run"
if [ -d "$ROOT/samples" ]; then
  for f in "$ROOT"/samples/*.wk1; do
    [ -e "$f" ] || continue
    [ -e "$ROOT/run/$(basename "$f")" ] || cp "$f" "$ROOT/run/"
  done
fi
if [ ! -x "$PROG" ]; then
  echo "Built the engines and libraries in $BUILD/bin."
  echo "The program Fenwix5 itself is not built yet (its main window is still to come)."
  ls "$ROOT/$BUILD/bin" 2>/dev/null || true
  exit 0
fi
cd "$ROOT/run"
exec "$PROG" --start-in "$ROOT/run"
