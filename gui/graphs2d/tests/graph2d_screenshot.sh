#!/usr/bin/env bash
# The real program under a virtual display: an NMS run of the sample matrix (through the
# engine test driver, as the runner does it) leaves GRAPHROW.GPH and GRAPHCOL.GPH in a
# fresh working folder whose settings reopen the matrix and both graph files; the program
# then chooses Graph > Graph Ordination > 2D and the simple scatterplot and saves the
# graph window as an image in the build's artifacts folder.
set -euo pipefail
PROG="$1"; RUN="$2"; SAMPLES="$3"; ARTIFACTS="$4"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$ARTIFACTS"
ARTIFACTS="$(cd "$ARTIFACTS" && pwd)"  # the program works in its start-in folder
cp "$SAMPLES/gradients.wk1" "$WORK/"
"$RUN" --start-in "$WORK" --main "$WORK/gradients.wk1" --set "Description=NMS of gradients" \
  --set "NMSGraphCol=1" SCALER >/dev/null
[ -s "$WORK/GRAPHROW.GPH" ] || { echo "the NMS run wrote no GRAPHROW.GPH"; exit 1; }
[ -s "$WORK/GRAPHCOL.GPH" ] || { echo "the NMS run wrote no GRAPHCOL.GPH"; exit 1; }
printf '[FENWIX Options]\r\nSuppressOpeningMsg=1\r\n[Main Window]\r\nFile=%s\r\n[Row Window]\r\nFile=%s\r\n[Col Window]\r\nFile=%s\r\n' \
  "$WORK/gradients.wk1" "$WORK/GRAPHROW.GPH" "$WORK/GRAPHCOL.GPH" > "$WORK/FENWIX5.INI"
SHOT="$ARTIFACTS/fenwix5_graph2d_nms.png"
rm -f "$SHOT"
timeout -k 10 "$(( ${FW_TEST_LIMIT:-600} * 9 / 10 ))" xvfb-run -a -s "-screen 0 1280x800x24" "$PROG" --start-in "$WORK" --graph2d-screenshot "$SHOT"
[ -s "$SHOT" ] || { echo "no screenshot written"; exit 1; }
head -c 8 "$SHOT" | od -An -tx1 | grep -q "89 50 4e 47" || { echo "not a PNG"; exit 1; }
[ -f "$WORK/WORK.WK1" ] || { echo "the graph command did not copy the main matrix to WORK.WK1"; exit 1; }
echo "screenshot: $SHOT"
