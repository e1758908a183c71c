#!/usr/bin/python3
# Reference value for the NMS kernel test "StressMatchesScipyReference":
# Kruskal's stress formula 1 (times 100) of a fixed 2-D configuration of the
# 8 x 5 matrix below, with Sorensen (Bray-Curtis) dissimilarities from scipy,
# monotone regression by pool-adjacent-violators in which tied dissimilarities
# are pooled first and share one fitted value.
# Run once offline with Debian's python3-scipy 1.10.1 / python3-numpy 1.24.2:
#   /usr/bin/python3 kruskal_reference.py   ->   100 * stress = 8.4708946192
import numpy as np
from scipy.spatial.distance import pdist, squareform

X = np.array([
    [10, 0, 5, 0, 1],
    [8, 2, 5, 0, 0],
    [0, 10, 0, 5, 1],
    [0, 8, 2, 5, 0],
    [5, 5, 5, 5, 5],
    [5, 5, 5, 5, 5],   # the same as the row above: tied dissimilarities
    [1, 0, 0, 10, 8],
    [0, 1, 0, 8, 10],
], dtype=float)
Y = np.array([
    [-1.2, 0.3], [-0.9, 0.1], [0.8, 0.9], [0.6, 0.4],
    [0.0, 0.0], [0.1, -0.1], [0.9, -0.8], [1.1, -0.6],
])

diss = squareform(pdist(X, metric="braycurtis"))
dist = squareform(pdist(Y, metric="euclidean"))
n = len(X)
pairs = [(i, j) for i in range(1, n) for j in range(i)]
d = np.array([diss[i, j] for i, j in pairs])
e = np.array([dist[i, j] for i, j in pairs])
# Round the dissimilarities to single precision so that ties are judged as the
# engine judges them (it stores them as floats).
d32 = d.astype(np.float32)
order = np.argsort(d32, kind="stable")
ds, es = d32[order], e[order]

# Blocks of equal dissimilarities first, then pool adjacent violators.
blocks = []
p = 0
while p < len(ds):
    q = p
    while q < len(ds) and ds[q] == ds[p]:
        q += 1
    blocks.append([es[p:q].sum(), q - p])
    p = q
stack = []
for b in blocks:
    stack.append(b)
    while len(stack) > 1 and stack[-2][0] / stack[-2][1] >= stack[-1][0] / stack[-1][1]:
        s, c = stack.pop()
        stack[-1][0] += s
        stack[-1][1] += c
dhat = np.concatenate([np.full(c, s / c) for s, c in stack])
stress = np.sqrt(((es - dhat) ** 2).sum() / (es ** 2).sum())
print("100 * stress = %.10f" % (100 * stress))
