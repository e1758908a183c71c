#!/usr/bin/python3
# Exact p-values of the randomization tests on data small enough to take every
# order of the rows, for the tests that check that the engines draw every order
# equally often. Plain Python, double precision; run once offline:
#   /usr/bin/python3 randomization_enumeration.py > randomization_enumeration.txt
#
# PCA of a correlation matrix, vegan's varechem rows 1-3 (sites 18, 15, 24), N and
# P: the test shuffles each column on its own, so the 3! x 3! arrangements are
# equally likely; with two variables the eigenvalues are 1 + |r| and 1 - |r|.
#
# CCA, vegan's dune rows 1-6 (its species with a presence there) against dune.env's
# A1 and Moisture (as numbers 1, 2, 4, 5) of the same rows: the test puts the rows
# of the second matrix in a random order, so the 6! = 720 orders are equally
# likely. The canonical eigenvalues are those of (Zw'Zw)^-1 Zw'Q Q'Zw, where Q is
# the matrix of contributions to chi-square, (p_ij - r_i c_j) / sqrt(r_i c_j), and
# Zw the second matrix centred with the row weights r_i and multiplied by sqrt(r_i)
# (Legendre & Legendre 2012, Numerical Ecology, section 11.2).
#
# A p-value (1 + c) / (1 + R) over R random orders has the expectation
# (1 + R q) / (1 + R), q the share of all orders whose statistic is at least the
# observed one (the observed order among them).
import itertools
import math

N = [19.8, 13.4, 20.2]
P = [42.1, 39.1, 67.7]


def corr(x, y):
    mx, my = sum(x) / len(x), sum(y) / len(y)
    sxy = sum((a - mx) * (b - my) for a, b in zip(x, y))
    sxx = sum((a - mx) ** 2 for a in x)
    syy = sum((b - my) ** 2 for b in y)
    return sxy / math.sqrt(sxx * syy)


obs = abs(corr(N, P))
lam1 = lam2 = total = 0
for pn in itertools.permutations(range(3)):
    for pp in itertools.permutations(range(3)):
        r = abs(corr([N[i] for i in pn], [P[i] for i in pp]))
        total += 1
        lam1 += 1 + r >= 1 + obs - 1e-12
        lam2 += 1 - r >= 1 - obs - 1e-12
print("PCA varechem rows 1-3, N and P, correlations: lambda = %.9f %.9f" % (1 + obs, 1 - obs))
print("  axis 1: %d of %d arrangements at or above the observed eigenvalue" % (lam1, total))
print("  axis 2: %d of %d arrangements at or above the observed eigenvalue" % (lam2, total))

# dune rows 1-6 (species with a presence there), and dune.env's A1 and Moisture.
DUNE = """Achimill,Agrostol,Airaprae,Alopgeni,Anthodor,Bellpere,Bromhord,Chenalbu,Cirsarve,Comapalu,Eleopalu,Elymrepe,Empenigr,Hyporadi,Juncarti,Juncbufo,Lolipere,Planlanc,Poaprat,Poatriv,Ranuflam,Rumeacet,Sagiproc,Salirepe,Scorautu,Trifprat,Trifrepe,Vicilath,Bracruta,Callcusp
1,0,0,0,0,0,0,0,0,0,0,4,0,0,0,0,7,0,4,2,0,0,0,0,0,0,0,0,0,0
3,0,0,2,0,3,4,0,0,0,0,4,0,0,0,0,5,0,4,7,0,0,0,0,5,0,5,0,0,0
0,4,0,7,0,2,0,0,0,0,0,4,0,0,0,0,6,0,5,6,0,0,0,0,2,0,2,0,2,0
0,8,0,2,0,2,3,0,2,0,0,4,0,0,0,0,5,0,4,5,0,0,5,0,2,0,1,0,2,0
2,0,0,0,4,2,2,0,0,0,0,4,0,0,0,0,2,5,2,6,0,5,0,0,3,2,2,0,2,0
2,0,0,0,3,0,0,0,0,0,0,0,0,0,0,0,6,5,3,4,0,6,0,0,3,5,5,0,6,0"""
lines = DUNE.split("\n")
names = lines[0].split(",")
full = [[float(v) for v in l.split(",")] for l in lines[1:]]
keep = [j for j in range(len(names)) if sum(row[j] for row in full) > 0]
names = [names[j] for j in keep]
X = [[row[j] for j in keep] for row in full]
A1 = [2.8, 3.5, 4.3, 4.2, 6.3, 4.3]
MOIST = [1, 1, 2, 2, 1, 1]
n, p = len(X), len(names)
tot = sum(map(sum, X))
rw = [sum(X[i]) / tot for i in range(n)]
cw = [sum(X[i][j] for i in range(n)) / tot for j in range(p)]
Q = [[(X[i][j] / tot - rw[i] * cw[j]) / math.sqrt(rw[i] * cw[j]) for j in range(p)]
     for i in range(n)]


def canonical(Z):
    q = len(Z[0])
    m = [sum(rw[i] * Z[i][k] for i in range(n)) for k in range(q)]
    Zw = [[math.sqrt(rw[i]) * (Z[i][k] - m[k]) for k in range(q)] for i in range(n)]
    S = [[sum(Zw[i][a] * Zw[i][b] for i in range(n)) for b in range(q)] for a in range(q)]
    B = [[sum(Zw[i][a] * Q[i][j] for i in range(n)) for j in range(p)] for a in range(q)]
    M = [[sum(B[a][j] * B[b][j] for j in range(p)) for b in range(q)] for a in range(q)]
    det = S[0][0] * S[1][1] - S[0][1] * S[1][0]
    Si = [[S[1][1] / det, -S[0][1] / det], [-S[1][0] / det, S[0][0] / det]]
    T = [[sum(Si[a][k] * M[k][b] for k in range(2)) for b in range(2)] for a in range(2)]
    tr, dt = T[0][0] + T[1][1], T[0][0] * T[1][1] - T[0][1] * T[1][0]
    d = math.sqrt(max(tr * tr / 4 - dt, 0.0))
    return tr / 2 + d, tr / 2 - d


Z = [[A1[i], MOIST[i]] for i in range(n)]
l1, l2 = canonical(Z)
values = [canonical([Z[k] for k in order])[0] for order in itertools.permutations(range(n))]
at_least = sum(v >= l1 * (1 - 1e-12) for v in values)
closest = min((abs(v - l1) for v in values if abs(v - l1) > 1e-12 * l1))
print("CCA dune rows 1-6 (%d species: %s), A1 and Moisture" % (p, " ".join(names)))
print("  canonical eigenvalues %.9f %.9f" % (l1, l2))
print("  axis 1: %d of %d orders at or above the observed eigenvalue (%.6f)"
      % (at_least, len(values), at_least / len(values)))
print("  closest other eigenvalue differs by %.3e (relative %.3e)" % (closest, closest / l1))
