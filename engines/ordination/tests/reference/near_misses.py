"""Near misses for the randomization tests of PCA and CCA on the field's data at their
real size: arrangements of varespec (24 units by 44 species) that tie the observed
statistic exactly, and arrangements that miss it by a known amount, a few times the
rounding bound the engines compute for it, or about 1e-9 of it.

A near miss is made by two sample units that are the same but for one cell, zero in one
and a small decimal t in the other: exchanging them in the arrangement changes the
statistic by an amount that follows t. An exact tie is made by two units that are the same
outright (CCA), or the same in every column but the one shuffled (PCA): exchanging them
gives the same data in another row order.

CCA (hypothesis 1, varechem's 14 variables): unit 2 is made a copy of unit 1; units 4, 6
and 8 copies of units 3, 5 and 7 with one zero cell set to t. The arrangements exchange
the environmental rows of the pair. PCA (by covariances, and by correlations): unit 2 is
made a copy of unit 1 but in the column shuffled; units 4, 6 and 8 copies of units 3, 5
and 7 but in the column shuffled and in one zero cell, set to t; the arrangement exchanges
the shuffled column's values of the pair.

The data are taken as the engines take them, each value the shortest decimal that reads
back as its single; every statistic is computed with mpmath at 50 digits (QR of the
weighted variables, singular values of the projected contributions to chi-square;
eigenvalues of the cross-products matrix), so that each difference printed is exact to far
more digits than printed. Written as C++ constants to near_misses.inc:
    python3 near_misses.py
"""
import os
import struct

import mpmath as mp

mp.mp.dps = 50

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..", "..")


def single_decimal(v):
    """The shortest decimal that reads back as the single nearest v, as an mpf."""
    f = struct.unpack("f", struct.pack("f", v))[0]
    for digits in range(1, 10):
        text = "%.*g" % (digits, f)
        if struct.unpack("f", struct.pack("f", float(text)))[0] == f:
            return mp.mpf(text), text
    raise AssertionError(v)


def table(path):
    """The rows of numbers of a CSV file, a first line of names passed over."""
    with open(path) as f:
        rows = [line.split(",") for line in f if line.strip()]
    try:
        float(rows[0][0])
    except ValueError:
        rows = rows[1:]
    return [[float(x) for x in row] for row in rows]


SPECIES = table(os.path.join(ROOT, "engines", "secondstage", "tests", "reference", "varespec.csv"))
CHEM = table(os.path.join(ROOT, "tests", "data", "field", "varechem.csv"))


def decimals(rows):
    return [[single_decimal(v)[0] for v in row] for row in rows]


# ---- CCA ------------------------------------------------------------------------------

def cca_first(y, z):
    """lambda_1 and the species-environment correlation of axis 1 (vegan's cca)."""
    n, p, q = len(y), len(y[0]), len(z[0])
    total = mp.fsum(mp.fsum(row) for row in y)
    r = [mp.fsum(row) / total for row in y]
    c = [mp.fsum(y[i][j] for i in range(n)) / total for j in range(p)]
    F = mp.matrix(n, p)
    for i in range(n):
        for j in range(p):
            e = mp.sqrt(r[i] * c[j])
            F[i, j] = (y[i][j] / total - e * e) / e
    A = mp.matrix(n, q)
    for l in range(q):
        mean = mp.fsum(r[i] * z[i][l] for i in range(n))
        for i in range(n):
            A[i, l] = mp.sqrt(r[i]) * (z[i][l] - mean)
    Q, _ = mp.qr(A, mode="skinny")
    B = Q.T * F
    values, vectors = mp.eigsy(B * B.T)
    k = max(range(q), key=lambda a: values[a])
    x = Q * vectors[:, k]
    g = F * (F.T * x)
    return values[k], values[k] / mp.norm(g)


def cca_case():
    y = [list(row) for row in SPECIES]
    ts = {"eigenvalue": "5e-7", "correlation": "1.7e-6", "1e-9": "2e-6"}
    y[1] = list(y[0])
    cells = {}
    for (first, second), name in zip(((2, 3), (4, 5), (6, 7)), ts):
        y[second] = list(y[first])
        j = y[first].index(0.0)
        y[second][j] = float(ts[name])
        cells[name] = (second, j)
    yd, zd = decimals(y), decimals(CHEM)
    observed = cca_first(yd, zd)
    out = []
    for name, (a, b) in (("exact", (0, 1)), ("eigenvalue", (2, 3)), ("correlation", (4, 5)),
                         ("1e-9", (6, 7))):
        z = [list(row) for row in zd]
        z[a], z[b] = z[b], z[a]
        swapped = cca_first(yd, z)
        out.append((name, a, b, swapped[0] - observed[0], swapped[1] - observed[1]))
    return ts, cells, observed, out


# ---- PCA ------------------------------------------------------------------------------

def pca_values(x, correlation):
    n, p = len(x), len(x[0])
    cols = [[x[i][j] for i in range(n)] for j in range(p)]
    centred = []
    for col in cols:
        mean = mp.fsum(col) / n
        centred.append([v - mean for v in col])
    C = mp.matrix(p, p)
    for j in range(p):
        for k in range(j + 1):
            s = mp.fsum(a * b for a, b in zip(centred[j], centred[k]))
            if correlation:
                s /= mp.sqrt(mp.fsum(a * a for a in centred[j]) * mp.fsum(b * b for b in centred[k]))
            C[j, k] = C[k, j] = s
    values = sorted(mp.eigsy(C, eigvals_only=True), reverse=True)
    return values


def ratio(values, k):
    return values[k] / mp.fsum(values[k + 1:])


def pca_case(correlation, ts, shuffled):
    y = [list(row) for row in SPECIES]
    # Unit 2 as unit 1 but in the shuffled column; 4, 6, 8 as 3, 5, 7 but in the
    # shuffled column and one zero cell set to t.
    y[1] = [y[0][j] if j != shuffled else y[1][j] for j in range(len(y[0]))]
    assert y[1][shuffled] != y[0][shuffled]
    cells = {}
    for (first, second), name in zip(((2, 3), (4, 5), (6, 7)), ts):
        y[second] = [y[first][j] if j != shuffled else y[second][j] for j in range(len(y[0]))]
        assert y[second][shuffled] != y[first][shuffled]
        j = next(j for j in range(len(y[0])) if y[first][j] == 0.0 and j != shuffled)
        y[second][j] = float(ts[name])
        cells[name] = (second, j)
    yd = decimals(y)
    observed = pca_values(yd, correlation)
    out = []
    for name, (a, b) in (("exact", (0, 1)), ("eigenvalue", (2, 3)), ("pseudo-F", (4, 5)),
                         ("1e-9", (6, 7))):
        x = [list(row) for row in yd]
        x[a][shuffled], x[b][shuffled] = x[b][shuffled], x[a][shuffled]
        v = pca_values(x, correlation)
        out.append((name, a, b, v[0] - observed[0], ratio(v, 0) - ratio(observed, 0)))
    return cells, observed, out


def num(v, digits=12):
    return mp.nstr(v, digits, min_fixed=0, max_fixed=0)


if __name__ == "__main__":
    lines = ["// Generated by near_misses.py with mpmath %s at 50 digits; do not edit." % mp.__version__]
    ts, cells, observed, out = cca_case()
    lines.append("// CCA of varespec on varechem's 14 variables, units made twins (0-based rows);")
    lines.append("// the arrangement exchanges the variables of rows a and b.")
    lines.append("constexpr NearCell kCcaCells[] = {")
    for name in ts:
        row, j = cells[name]
        lines.append("    {\"%s\", %d, %d, %s}," % (name, row, j, ts[name]))
    lines.append("};")
    lines.append("constexpr double kCcaObserved[] = {%s, %s};" % (num(observed[0], 20), num(observed[1], 20)))
    lines.append("// what, rows a and b, the change of lambda_1 and of the correlation")
    lines.append("constexpr NearArrangement kCcaNear[] = {")
    for name, a, b, dl, dr in out:
        lines.append("    {\"%s\", %d, %d, %s, %s}," % (name, a, b, num(dl), num(dr)))
    lines.append("};")
    for correlation, tag, ts, shuffled in ((False, "Covariance", {"eigenvalue": "2.8e-7", "pseudo-F": "3.5e-5", "1e-9": "0.0028"}, 14),
                                           (True, "Correlation", {"eigenvalue": "1.8e-8", "pseudo-F": "9.7e-5", "1e-9": "1.1e-4"}, 14)):
        cells, observed, out = pca_case(correlation, ts, shuffled)
        lines.append("// PCA by %s of varespec, column %d shuffled." % (tag.lower(), shuffled))
        lines.append("constexpr std::size_t kPca%sShuffled = %d;" % (tag, shuffled))
        lines.append("constexpr NearCell kPca%sCells[] = {" % tag)
        for name in ts:
            row, j = cells[name]
            lines.append("    {\"%s\", %d, %d, %s}," % (name, row, j, ts[name]))
        lines.append("};")
        lines.append("constexpr double kPca%sObserved[] = {%s, %s};" % (tag, num(observed[0], 20), num(ratio(observed, 0), 20)))
        lines.append("// what, rows a and b, the change of lambda_1 and of its pseudo-F ratio")
        lines.append("constexpr NearArrangement kPca%sNear[] = {" % tag)
        for name, a, b, dl, df in out:
            lines.append("    {\"%s\", %d, %d, %s, %s}," % (name, a, b, num(dl), num(df)))
        lines.append("};")
    with open(os.path.join(HERE, "near_misses.inc"), "w") as f:
        f.write("\n".join(lines) + "\n")
