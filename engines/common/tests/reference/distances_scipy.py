#!/usr/bin/python3
# Reference distances for the distance-measure tests, computed with scipy and numpy
# from the single-precision data (run once offline:
#   /usr/bin/python3 distances_scipy.py > distances_scipy.txt).
# Each line: a label and the values of the pairs (2,1), (3,1), (3,2), (4,1), ...
import numpy as np
import scipy
from scipy.spatial.distance import pdist, squareform

rows = [
    [1.0, 0.0, 3.5, 0.3, 12.0],
    [0.0, 2.0, 4.0, 0.0, 7.25],
    [5.0, 5.0, 0.0, 1.1, 0.0],
    [0.5, 0.0, 0.0, 0.0, 9.0],
    [2.0, 3.0, 1.0, 4.0, 5.0],
    [1.0, 0.0, 3.5, 0.3, 12.0],  # the same as the first item
]
x = np.array(rows, dtype=np.float32).astype(np.float64)
n = x.shape[0]

def pairs(d):
    sq = squareform(d) if d.ndim == 1 else d
    return [sq[i, j] for i in range(n) for j in range(i)]

tot = x.sum(axis=1)
rel = x / tot[:, None]
chord = x / np.sqrt((x * x).sum(axis=1))[:, None]
colsum = x.sum(axis=0)
mins = np.array([[np.minimum(x[i], x[j]).sum() for j in range(n)] for i in range(n)])
jac = 1.0 - mins / (tot[:, None] + tot[None, :] - mins)
r = 1.0 - squareform(pdist(x, "correlation"))

table = {
    "sorensen": pdist(x, "braycurtis"),
    "relsorensen": pdist(rel, "cityblock") / 2.0,
    "jaccard": jac,
    "euclidean": pdist(x, "euclidean"),
    "releuclidean": pdist(chord, "euclidean"),
    "correlation": (1.0 - r) / 2.0,
    "correlation_similarity": r,
    "correlation_pairsform": np.sqrt(np.clip((1.0 - r) / 2.0, 0.0, None)),
    "chisquared": pdist(rel, "seuclidean", V=colsum),
    "sqeuclidean": pdist(x, "sqeuclidean"),
}
print(f"# scipy {scipy.__version__}, numpy {np.__version__}; 6 items x 5 variables")
for label, d in table.items():
    print(label, " ".join(f"{v:.17g}" for v in pairs(d)))
