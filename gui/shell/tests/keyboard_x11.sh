#!/usr/bin/env bash
# Runs the keyboard-after-run tests of the shell, and its save questions answered from the
# keyboard, on a virtual X display with a window manager, as the program meets its users: the
# window manager, not the test, decides which window has the keyboard. openbox is that window
# manager (scripts/install-deps.sh installs it): without it, or when it does not start, the
# test fails, because a display without a window manager would check only Qt's own bookkeeping
# of the active window.
set -euo pipefail
TESTS="$1"
if ! command -v openbox >/dev/null; then
  echo "keyboard_x11: openbox is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
# openbox runs its --startup command once it manages the display: the tests start then, and
# not after some time that a busy machine may not have been given.
exec timeout -k 10 "$(( ${FW_TEST_LIMIT:-600} * 9 / 10 ))" xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  ready="$(mktemp -u)"
  openbox --startup "touch $ready" >/dev/null 2>&1 & wm=$!
  until [ -e "$ready" ] || ! kill -0 "$wm" 2>/dev/null; do sleep 0.1; done
  if [ ! -e "$ready" ]; then
    echo "keyboard_x11: openbox did not start on the virtual display" >&2
    exit 1
  fi
  rm -f "$ready"
  FW_TEST_KEEP_ENV=QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$0" --gtest_filter="KeyboardAfterRun.*:KeyboardAnswers.*"; rc=$?
  kill "$wm" 2>/dev/null
  exit $rc' "$TESTS"
