#!/usr/bin/env bash
# Runs the keyboard-after-run tests of the shell on a virtual X display with a window
# manager, as the program meets its users: the window manager, not the test, decides which
# window has the keyboard. Without openbox the display has no window manager, which still
# shows Qt's own bookkeeping of the active window.
set -euo pipefail
TESTS="$1"
exec timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  wm=""
  if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 1; fi
  QT_QPA_PLATFORM=xcb "$0" --gtest_filter="KeyboardAfterRun.*"; rc=$?
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  exit $rc' "$TESTS"
