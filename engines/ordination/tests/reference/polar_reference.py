#!/usr/bin/env python3
"""Reference values for the Bray-Curtis ordination tests, written from the
published method with NumPy, independently of the engine.

Run once offline:  /usr/bin/python3 polar_reference.py > polar_reference.inc
The output is committed beside this script. The dune case reads the copy of
vegan's dune data in ../../../secondstage/tests/reference/dune.csv.

Method (Bray & Curtis 1957; Beals 1984 for variance-regression endpoints):
  distances  Sorensen D = sum|x - y| / sum(x + y); Euclidean sqrt(sum (x - y)^2)
  endpoints  1 original: A = first item with the largest sum of distances,
               B = last item at the largest distance from A
             2 variance-regression: A = last item with the largest
               V = Q - S^2/m over its distances > 0.001; B = last item b != A
               with the smallest C = (Sxy - Sx Sy/n) / ((Sxx - Sx^2/n)/n), x the
               distances from A and y those from b over all n items
             3 minimum deviation: the last pair a < b (d_ab != 0) with the
               smallest sum over all items of the deviation from the line a-b:
               Euclidean sqrt|d_ai^2 - x_i^2|, x_i = (L^2 + d_ai^2 - d_bi^2)/2L;
               city-block |d_ai - x_i|, x_i = (L + d_ai - d_bi)/2
             4 subjective: the named items
  projection Euclidean x_i = (L^2 + d_Ai^2 - d_Bi^2)/2L, city-block
             (L + d_Ai - d_Bi)/2; x_A = 0, Euclidean x_B = L
  residuals  Euclidean sqrt(max(d^2 - (x_i - x_j)^2, 0)), city-block
             |d - |x_i - x_j||; values below 1e-30 are 0
  shares     SSQ0 = sum_{i<j} d^2, CUM_k = 100 (1 - SSR_k / SSQ0),
             PCT_k = CUM_k - CUM_{k-1}
Stored values (distances, positions, residuals, the statistics compared) are
rounded to single precision as a single-precision program holds them; sums are
taken in double, one term after another in item order (after the first axis the
two endpoints have equal residual distances to every item up to rounding).
Two statistics that agree within 2e-6 of the larger tie (rounding, which differs
with the data's unit, decides nothing): "largest" and "smallest" above take a tie
as the scan order says, the first item for the original method's A, the last
item or pair elsewhere.
"""
import os

import numpy as np

f32 = np.float32

TIE = 2e-6


def tie(s, best):
    return abs(float(s) - float(best)) <= TIE * max(abs(float(s)), abs(float(best)))


def at_most(s, best):
    return s <= best or tie(s, best)


def at_least(s, best):
    return s >= best or tie(s, best)

X = np.array([
    [12, 0, 3, 7, 1],
    [9, 2, 0, 5, 4],
    [0, 8, 6, 1, 3],
    [4, 5, 9, 0, 2],
    [15, 1, 2, 8, 0],
    [3, 7, 5, 2, 6],
    [6, 4, 1, 9, 5],
    [1, 9, 7, 3, 8],
], dtype=np.float64)
NAMES = ["Plot%d" % (i + 1) for i in range(X.shape[0])]
n, p = X.shape


def seq(values):
    acc = 0.0
    for v in values:
        acc += float(v)
    return acc


def distances(measure):
    d = np.zeros((n, n))
    for i in range(n):
        for j in range(n):
            if measure == 1:
                d[i, j] = np.abs(X[i] - X[j]).sum() / (X[i] + X[j]).sum()
            else:
                d[i, j] = np.sqrt(((X[i] - X[j]) ** 2).sum())
    return d.astype(f32).astype(np.float64)


def original(d):
    sums = [f32(seq(d[i])) for i in range(n)]
    a, best = None, f32(0)
    for i in range(n):
        if sums[i] > 0 and (a is None or not at_most(sums[i], best)):
            a, best = i, sums[i]
    if a is None:
        return None
    b, far = None, 0.0
    for j in range(n):
        if at_least(d[a, j], far):
            b, far = j, max(far, d[a, j])
    return a, b, {}


def var_regression(d):
    a, best, chosen = None, f32(0), f32(0)
    for i in range(n):
        v = d[i][d[i] > float(f32(0.001))]
        if v.size == 0:
            continue
        spread = f32(seq(v * v) - seq(v) ** 2 / v.size)
        if at_least(spread, best):
            a, best, chosen = i, max(best, spread), spread
    if best == 0:
        return None
    x = d[a]
    varx = (seq(x * x) - seq(x) ** 2 / n) / n
    if varx == 0:
        return None
    b, small = None, None
    for c in range(n):
        if c == a:
            continue
        y = d[c]
        coef = f32((seq(x * y) - seq(x) * seq(y) / n) / varx)
        if small is None or at_most(coef, small):
            b, small, picked = c, coef if small is None else min(small, coef), coef
    return a, b, {"V": float(chosen), "C": float(picked)}


def min_deviation(d, cityblock):
    best, least = None, None
    for a in range(n - 1):
        for b in range(a + 1, n):
            L = d[a, b]
            if L == 0:
                continue
            if cityblock:
                x = (L + d[a] - d[b]) / 2
                s = f32(seq(np.abs(d[a] - x)))
            else:
                x = (L * L + d[a] ** 2 - d[b] ** 2) / (2 * L)
                s = f32(seq(np.sqrt(np.abs(d[a] ** 2 - x ** 2))))
            if best is None or at_most(s, least):
                least = s if best is None else min(least, s)
                best = (a, b, s)
    if best is None:
        return None
    return best[0], best[1], {"S": float(best[2])}


def ordinate(measure, method, minimizing_cb, proj_cb, resid_cb, axes, subjective=(), after=0):
    d = distances(measure)
    iu = np.triu_indices(n, 1)
    ssq0 = f32(seq(d[iu] ** 2))
    out = []
    cum_prev = f32(0)
    for k in range(axes):
        m = method
        if method == 4 and k >= len(subjective):
            m = after
        if m == 1:
            r = original(d)
        elif m == 2:
            r = var_regression(d)
        elif m == 3:
            r = min_deviation(d, minimizing_cb)
        else:
            a, b = (NAMES.index(s) for s in subjective[k])
            r = (a, b, {})
        if r is None or d[r[0], r[1]] <= 0:
            break
        a, b, stats = r
        L = d[a, b]
        if proj_cb:
            x = (L + d[a] - d[b]) / 2
        else:
            x = (L * L + d[a] ** 2 - d[b] ** 2) / (2 * L)
        x = x.astype(f32).astype(np.float64)
        x[a] = 0
        if not proj_cb:
            x[b] = L
        along = np.abs(x[:, None] - x[None, :])
        if resid_cb:
            res = np.abs(d - along)
        else:
            sq = d ** 2 - along ** 2
            sq[sq < 1e-30] = 0
            res = np.sqrt(sq)
        res[res < 1e-30] = 0
        np.fill_diagonal(res, 0)
        d = res.astype(f32).astype(np.float64)
        ssr = f32(seq(d[iu] ** 2))
        cum = f32(f32(100) * (f32(1) - ssr / ssq0))
        out.append({"a": a, "b": b, "stats": stats, "ssr": float(ssr), "cum": float(cum),
                    "pct": float(f32(cum - cum_prev)), "x": x})
        cum_prev = cum
    return float(ssq0), out


CASES = [
    # name, measure, method, minimizing city-block, projection city-block,
    # residuals city-block, axes, subjective pairs, method after them
    ("Original", 1, 1, False, False, False, 3, (), 0),
    ("VarRegression", 1, 2, False, False, False, 3, (), 0),
    ("MinDevEuclidean", 1, 3, False, False, False, 3, (), 0),
    ("MinDevCityBlock", 1, 3, True, True, True, 3, (), 0),
    ("OriginalCityBlockProjection", 4, 1, False, True, False, 3, (), 0),
    ("Subjective", 1, 4, False, False, False, 3, (("Plot3", "Plot5"), ("Plot2", "Plot8")), 2),
]


def dune():
    """vegan's dune data (20 plots by 30 species), from the copy the DCA tests use."""
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "..", "secondstage", "tests", "reference", "dune.csv")
    with open(path) as f:
        rows = [line.rstrip("\n").split(",") for line in f]
    return np.array([[float(v) for v in r[1:]] for r in rows[4:]], dtype=np.float64)


def double_min_deviation(Y, axes):
    """Sorensen distances, minimum-deviation endpoints (Euclidean deviations),
    city-block projection and residuals, all in double precision: the same method
    with no single-precision rounding, so that residuals that are 0 come out as 0
    (or within double rounding of it, far below any real distance)."""
    m = Y.shape[0]
    d = np.array([[np.abs(Y[i] - Y[j]).sum() / (Y[i] + Y[j]).sum() for j in range(m)]
                  for i in range(m)])
    iu = np.triu_indices(m, 1)
    ssq0 = (d[iu] ** 2).sum()
    zero = 1e-12 * d.max()
    out, cum_prev = [], 0.0
    for _ in range(axes):
        best = None
        for a in range(m - 1):
            for b in range(a + 1, m):
                L = d[a, b]
                if L <= zero:
                    continue
                x = (L * L + d[a] ** 2 - d[b] ** 2) / (2 * L)
                s = np.sqrt(np.abs(d[a] ** 2 - x ** 2)).sum()
                if best is None or s <= best[2]:
                    best = (a, b, s)
        a, b, _ = best
        L = d[a, b]
        x = (L + d[a] - d[b]) / 2
        x[a] = 0.0
        d = np.abs(d - np.abs(x[:, None] - x[None, :]))
        d[d <= zero] = 0.0
        np.fill_diagonal(d, 0.0)
        cum = 100 * (1 - (d[iu] ** 2).sum() / ssq0)
        out.append((a, b, cum - cum_prev, cum))
        cum_prev = cum
    return out


def arr(name, values, kind="double"):
    body = ", ".join(repr(float(v)) if kind == "double" else str(int(v)) for v in values)
    return "inline constexpr %s %s[] = {%s};" % (kind, name, body)


print("// Generated by polar_reference.py (NumPy %s); do not edit." % np.__version__)
print("inline constexpr int kPolarRows = %d;" % n)
print("inline constexpr int kPolarCols = %d;" % p)
print(arr("kPolarData", X.ravel()))
for (name, measure, method, mcb, pcb, rcb, axes, subj, after) in CASES:
    ssq0, out = ordinate(measure, method, mcb, pcb, rcb, axes, subj, after)
    print("// %s" % name)
    print("inline constexpr double k%sSsq0 = %r;" % (name, ssq0))
    print("inline constexpr int k%sAxes = %d;" % (name, len(out)))
    print(arr("k%sEndA" % name, [o["a"] for o in out], "int"))
    print(arr("k%sEndB" % name, [o["b"] for o in out], "int"))
    print(arr("k%sPercent" % name, [o["pct"] for o in out]))
    print(arr("k%sCumulative" % name, [o["cum"] for o in out]))
    print(arr("k%sResidualSsq" % name, [o["ssr"] for o in out]))
    print(arr("k%sScores" % name, np.concatenate([o["x"] for o in out])))
    stat = {1: None, 2: ("V", "C"), 3: ("S",)}.get(method)
    if stat:
        for key in stat:
            print(arr("k%sStat%s" % (name, key), [o["stats"][key] for o in out]))
    if method == 4:
        print(arr("k%sStatV" % name, [o["stats"].get("V", 0.0) for o in out]))
        print(arr("k%sStatC" % name, [o["stats"].get("C", 0.0) for o in out]))

# Dune, Sorensen, minimum deviation, three axes, in double precision.
DUNE = dune()
print("// dune: Sorensen, minimum-deviation endpoints, city-block projection and residuals, in double")
print("inline constexpr int kDuneRows = %d;" % DUNE.shape[0])
print("inline constexpr int kDuneCols = %d;" % DUNE.shape[1])
print(arr("kDuneData", DUNE.ravel()))
axes = double_min_deviation(DUNE, 3)
print(arr("kDuneMinDevEndA", [o[0] for o in axes], "int"))
print(arr("kDuneMinDevEndB", [o[1] for o in axes], "int"))
print(arr("kDuneMinDevPercent", [o[2] for o in axes]))
