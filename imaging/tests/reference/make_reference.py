#!/usr/bin/python3
"""Reference GIF files and decodings for the imaging tests, made with giflib and Pillow.

Run from anywhere with Debian's libgif-dev and python3-pil installed (scripts/install-deps.sh):
    /usr/bin/python3 imaging/tests/reference/make_reference.py

1. Compiles giflib_tool.c and has it write giflib_sequential.gif and giflib_interlaced.gif
   (the second interlaced) with giflib_written.txt, the frames they hold.
2. Decodes ours_animation.gif (the animation the tests write with our GIF writer; the test
   AnimationReference.MatchesTheCommittedFile rewrites it when FW_IMAGING_REGENERATE=1)
   with giflib into ours_animation.giflib.txt and with Pillow into ours_animation.pillow.txt.

Listings: "loop N" (-1 without a NETSCAPE block), per frame "frame LEFT TOP WIDTH HEIGHT
DELAY_MS DISPOSAL TRANSPARENT_INDEX INTERLACED" and its rows of palette indices. Pillow
composes a frame over the previous one, so where a frame has its transparent index the
Pillow listing holds what lies under it; the tests compare those pixels with giflib only.
"""
import os
import subprocess
import sys
import tempfile

import PIL
from PIL import GifImagePlugin, Image

HERE = os.path.dirname(os.path.abspath(__file__))


def giflib_tool(tmp):
    exe = os.path.join(tmp, "giflib_tool")
    subprocess.run(["cc", "-O1", "-o", exe, os.path.join(HERE, "giflib_tool.c"), "-lgif"], check=True)
    return exe


def pillow_listing(path):
    GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY
    im = Image.open(path)
    lines = ["loop %d" % im.info.get("loop", -1)]
    for n in range(im.n_frames):
        im.seek(n)
        # Pillow applies a later frame's transparency while composing it and keeps the
        # index only in the frame's own state, read before the frame is loaded.
        transparency = im.info.get("transparency", getattr(im, "_frame_transparency", None))
        im.load()
        if im.mode != "P":
            sys.exit("Pillow gave mode %s for frame %d: frames must share the global palette" % (im.mode, n))
        x0, y0, x1, y1 = im.dispose_extent
        lines.append("frame %d %d %d %d %d %d %d %d" % (
            x0, y0, x1 - x0, y1 - y0, im.info.get("duration", 0), im.disposal_method,
            transparency if transparency is not None else -1, 1 if im.info.get("interlace") else 0))
        px = im.load()
        for y in range(y0, y1):
            lines.append(" ".join(str(px[x, y]) for x in range(x0, x1)))
    return "\n".join(lines) + "\n"


def main():
    with tempfile.TemporaryDirectory() as tmp:
        exe = giflib_tool(tmp)
        subprocess.run([exe, "write", HERE], check=True)
        for name in ("giflib_sequential.gif", "giflib_interlaced.gif"):
            os.chmod(os.path.join(HERE, name), 0o644)
        ours = os.path.join(HERE, "ours_animation.gif")
        if os.path.exists(ours):
            decoded = subprocess.run([exe, "decode", ours], check=True, capture_output=True, text=True).stdout
            with open(os.path.join(HERE, "ours_animation.giflib.txt"), "w") as f:
                f.write("# giflib %s\n" % subprocess.run(
                    ["dpkg-query", "-W", "-f=${Version}", "libgif7"], capture_output=True, text=True).stdout)
                f.write(decoded)
            with open(os.path.join(HERE, "ours_animation.pillow.txt"), "w") as f:
                f.write("# Pillow %s\n" % PIL.__version__)
                f.write(pillow_listing(ours))
        else:
            print("ours_animation.gif is missing: run the imaging tests with FW_IMAGING_REGENERATE=1 first")


if __name__ == "__main__":
    main()
