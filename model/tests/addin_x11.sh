#!/usr/bin/env bash
# Runs the add-in window test of the model on a virtual X display: the add-in program runs
# in the system's terminal window there and xdotool types the answer it asks for.
# scripts/install-deps.sh installs xterm, xdotool and the virtual display; without them the
# test fails, since nothing else shows that a module can talk to the user.
set -euo pipefail
TESTS="$1"
for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "addin_x11: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
if ! command -v xterm >/dev/null && ! command -v x-terminal-emulator >/dev/null; then
  echo "addin_x11: no terminal program (scripts/install-deps.sh installs xterm)" >&2
  exit 1
fi
unset TERMINAL
export FW_ADDIN_X11=1
exec timeout -k 10 "$(( ${FW_TEST_LIMIT:-600} * 9 / 10 ))" xvfb-run -a -s "-screen 0 1024x768x24" "$TESTS" --gtest_filter='AddInWindow.*'
