#!/usr/bin/env python3
"""Writes the sample matrices of Fenwix5: a community of 12 species on 30 plots laid
out along two gradients, and the matching environmental matrix.

Plots lie on a 6 x 5 grid of moisture (0..1) and elevation (0..1). Each species has a
Gaussian response to both gradients: abundance = h * exp(-((m - om)^2 + (e - oe)^2) / (2 t^2)),
with optimum (om, oe), tolerance t and height h. Abundances are rounded to one decimal;
values below 0.5 count as absent (0). No randomness: running the script again gives the
same bytes.

Usage: python3 make_samples.py [FOLDER]   (default: the folder of this script)
"""
import math
import os
import struct
import sys

FORMAT_BYTE = 0x71  # the cell format byte our writers use
WK1_VERSION = 0x0406


def bof():
    return struct.pack("<HHH", 0, 2, WK1_VERSION)


def eof():
    return struct.pack("<HH", 1, 0)


def integer(col, row, value):
    return struct.pack("<HHBHHh", 13, 7, FORMAT_BYTE, col, row, value)


def number(col, row, value):
    return struct.pack("<HHBHHd", 14, 13, FORMAT_BYTE, col, row, value)


def label(col, row, text):
    body = struct.pack("<BHH", FORMAT_BYTE, col, row) + b"'" + text.encode("ascii") + b"\0"
    return struct.pack("<HH", 15, len(body)) + body


def worksheet(row_label, col_label, types, names, units, values):
    """A matrix worksheet: counts and labels, types, names, then one row per unit."""
    out = [bof(), integer(0, 0, len(units)), label(1, 0, row_label),
           integer(0, 1, len(names)), label(1, 1, col_label)]
    out += [label(c + 1, 2, t) for c, t in enumerate(types)]
    out += [label(c + 1, 3, n) for c, n in enumerate(names)]
    for r, (unit, row) in enumerate(zip(units, values)):
        out.append(label(0, r + 4, unit))
        for c, v in enumerate(row):
            if float(v).is_integer() and abs(v) < 32768:
                out.append(integer(c + 1, r + 4, int(v)))
            else:
                out.append(number(c + 1, r + 4, v))
    out.append(eof())
    return b"".join(out)


# Species: name, moisture optimum, elevation optimum, tolerance, height.
SPECIES = [
    ("Carexaqu", 0.95, 0.10, 0.25, 40), ("Typhalat", 1.00, 0.00, 0.20, 60),
    ("Juncueff", 0.80, 0.30, 0.30, 25), ("Salixbeb", 0.70, 0.60, 0.25, 30),
    ("Poapratn", 0.50, 0.40, 0.35, 35), ("Festrubr", 0.40, 0.70, 0.30, 28),
    ("Achilmil", 0.30, 0.50, 0.40, 15), ("Artemfri", 0.10, 0.30, 0.25, 22),
    ("Boutegra", 0.05, 0.10, 0.30, 45), ("Pinuspon", 0.30, 0.95, 0.25, 50),
    ("Vacciniu", 0.60, 1.00, 0.25, 20), ("Dryasoct", 0.20, 1.05, 0.20, 18),
]
MOISTURE = [i / 5 for i in range(6)]
ELEVATION = [j / 4 for j in range(5)]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    units, community, environment = [], [], []
    for j, e in enumerate(ELEVATION):
        for i, m in enumerate(MOISTURE):
            units.append("P%d-%d" % (j + 1, i + 1))
            row = []
            for _, om, oe, t, h in SPECIES:
                a = h * math.exp(-((m - om) ** 2 + (e - oe) ** 2) / (2 * t * t))
                a = round(a, 1)
                row.append(a if a >= 0.5 else 0)
            community.append(row)
            environment.append([round(m * 100), round(300 + e * 1200)])
    names = [s[0] for s in SPECIES]
    with open(os.path.join(folder, "gradients.wk1"), "wb") as f:
        f.write(worksheet("Plots", "Species", ["Q"] * len(names), names, units, community))
    with open(os.path.join(folder, "gradients_env.wk1"), "wb") as f:
        f.write(worksheet("Plots", "Variables", ["Q", "Q"], ["Moisture", "Elev"], units, environment))


if __name__ == "__main__":
    main()
