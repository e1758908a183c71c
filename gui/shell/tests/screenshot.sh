#!/usr/bin/env bash
# Starts the real program under a virtual display in a fresh working folder whose settings
# name the sample matrix as the Main window's file, saves the main window as an image in
# the build's artifacts folder, and checks that the image was written and the program
# wrote its settings on the way out.
set -euo pipefail
PROG="$1"; SAMPLES="$2"; ARTIFACTS="$3"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$ARTIFACTS"
cp "$SAMPLES/gradients.wk1" "$WORK/"
printf '[FENWIX Options]\r\nSuppressOpeningMsg=1\r\n[Main Window]\r\nFile=%s\r\n' "$WORK/gradients.wk1" > "$WORK/FENWIX5.INI"
SHOT="$ARTIFACTS/fenwix5_main_window.png"
rm -f "$SHOT"
timeout -k 10 "$(( ${FW_TEST_LIMIT:-600} * 9 / 10 ))" xvfb-run -a -s "-screen 0 1280x800x24" "$PROG" --start-in "$WORK" --screenshot "$SHOT"
[ -s "$SHOT" ] || { echo "no screenshot written"; exit 1; }
head -c 8 "$SHOT" | od -An -tx1 | grep -q "89 50 4e 47" || { echo "not a PNG"; exit 1; }
grep -q "gradients.wk1" "$WORK/FENWIX5.INI" || { echo "settings not written back"; exit 1; }
[ -f "$WORK/FENWIX5.TMP" ] || { echo "options file not written"; exit 1; }
echo "screenshot: $SHOT"
