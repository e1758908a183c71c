#!/usr/bin/env bash
# The real program ended other than through its own close leaves nothing of its own in its
# working folder: told to end by SIGTERM (the session or the system), SIGHUP (its terminal
# gone) or SIGINT (Ctrl+C), it ends as that signal ends a program, and when its display goes
# it ends at once. Each case starts the program in a fresh folder with a matrix, waits for its
# lock file, ends it, and lists what the folder holds afterwards.
set -euo pipefail
set -m  # jobs of their own: a program started in the background here still takes SIGINT
PROG="$1"; SAMPLES="$2"
ROOT="$(mktemp -d)"
XPIDS=()
cleanup() {
  for p in "${XPIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$ROOT"
}
trap cleanup EXIT
failed=0

# A virtual display of its own; prints its number, keeps its pid in XPID.
start_display() {
  local fifo="$ROOT/displayfd.$1"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XPID=$!
  XPIDS+=("$XPID")
  local number
  read -r number <"$fifo"
  DISPLAY_NUMBER=$number
}

one_case() {  # NAME HOW (a signal's name, or "display")
  local name="$1" how="$2" work="$ROOT/$1"
  mkdir -p "$work"
  cp "$SAMPLES/gradients.wk1" "$work/"
  printf '[FENWIX Options]\r\nSuppressOpeningMsg=1\r\n[Main Window]\r\nFile=%s\r\n' \
    "$work/gradients.wk1" >"$work/FENWIX5.INI"
  start_display "$name"
  DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb "$PROG" --start-in "$work" >"$ROOT/$name.log" 2>&1 &
  local pid=$!
  # The lock file comes once the program has its folder, or never when the program ended first.
  until [ -e "$work/.fenwix5-program.lock" ] || ! kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  if [ ! -e "$work/.fenwix5-program.lock" ]; then
    echo "FAIL $name: the program never took its folder"; cat "$ROOT/$name.log"; failed=1
    kill -KILL "$pid" 2>/dev/null || true
    return
  fi
  sleep 1  # the matrix open, the program waiting for the user
  if [ "$how" = display ]; then kill "$XPID"; else kill -"$how" "$pid"; fi
  local status=0
  wait "$pid" || status=$?
  local left
  left="$(cd "$work" && find . -mindepth 1 -name '.fenwix5*' -printf '%P\n' | sort | tr '\n' ' ')"
  if [ -n "$left" ]; then
    echo "FAIL $name: left in the folder: $left"; failed=1
  fi
  if [ "$how" != display ]; then
    local expected=$((128 + $(kill -l "$how")))
    if [ "$status" -ne "$expected" ]; then
      echo "FAIL $name: ended with status $status, not $expected as $how ends a program"; failed=1
    fi
  elif [ "$status" -eq 0 ]; then
    echo "FAIL $name: ended with status 0 when its display went"; failed=1
  fi
  cmp -s "$SAMPLES/gradients.wk1" "$work/gradients.wk1" || { echo "FAIL $name: the matrix changed"; failed=1; }
  echo "$name: status $status, left: ${left:-nothing}"
}

one_case sigterm TERM
one_case sighup HUP
one_case sigint INT
one_case display display
exit $failed
