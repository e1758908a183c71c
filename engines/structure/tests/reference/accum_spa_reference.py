#!/usr/bin/env python3
"""The species-area curves file expected for a five-unit fixture, computed
independently of the engine from the published method.

Run once offline:  /usr/bin/python3 accum_spa_reference.py
It writes accum_five_units.spa beside this script (committed with it).

With N = 5 every size has at most 10 subsets, so all are enumerated
(itertools.combinations, lexicographic order). Per subset: its composite (each
column's sum of positive values divided by the number of rows), its species
count, and the Sorensen distance sum|a - b| / sum(a + b) between the whole data
set's composite and the subset's. Per size: the means and the sample standard
deviations (divisor count - 1) of the two.

The file keeps single-precision values printed with 8 decimals, so the numbers
are held as a single-precision program holds them: composites summed and divided
in single precision, the distance's sums taken in double one column after
another and the quotient rounded to single, the species total summed in single,
the other totals in double, each result rounded to single.
"""
import itertools
import math
import os

import numpy as np

f32 = np.float32

X = [
    [3, 0, 1, 0],
    [0, 4, 0, 2],
    [1, 1, 0, 5],
    [0, 0, 2, 3],
    [6, 0, 0, 1],
]
DESCRIPTION = "Five plots"
n, p = len(X), len(X[0])


def composite(rows):
    out, species = [], 0
    for k in range(p):
        s, present = f32(0), False
        for i in rows:
            v = f32(X[i][k])
            if v > 0:
                s = f32(s + v)
                present = True
        out.append(f32(s / f32(len(rows))))
        species += present
    return out, species


def sorensen(a, b):
    s = ta = tb = 0.0
    for k in range(p):
        s += abs(float(a[k]) - float(b[k]))
        ta += float(a[k])
        tb += float(b[k])
    return f32(s / (ta + tb))


def sd(total, squares, count):
    if count <= 1:
        return f32(0)
    var = (squares - total * total / count) / (count - 1)
    if var < 0:
        assert var > -0.000001
        var = 0.0
    return f32(math.sqrt(var))


whole, _ = composite(range(n))
lines = ["Spparea", DESCRIPTION.ljust(80), "%12d" % n]
for m in range(1, n + 1):
    species_sum, count, species_sq, dist_sum, dist_sq = f32(0), 0, 0.0, 0.0, 0.0
    for rows in itertools.combinations(range(n), m):
        comp, s = composite(rows)
        d = sorensen(whole, comp)
        species_sum = f32(species_sum + f32(s))
        count += 1
        species_sq += float(s) * s
        dist_sum += float(d)
        dist_sq += float(d) * float(d)
    avg_s = f32(species_sum / f32(count))
    avg_d = f32(dist_sum / count)
    sd_s = sd(float(species_sum), species_sq, count)
    sd_d = sd(dist_sum, dist_sq, count)
    if m < n:
        lines.append("%16.8f%16.8f%16.8f%16.8f" % (avg_s, sd_s, avg_d, sd_d))
    else:
        lines.append("%16.8f%s%16.8f" % (avg_s, " " * 16, avg_d))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "accum_five_units.spa")
with open(out, "wb") as f:
    f.write("".join(line + "\r\n" for line in lines).encode("ascii"))
