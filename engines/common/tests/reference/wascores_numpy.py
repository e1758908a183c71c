#!/usr/bin/python3
# Reference weighted-average column scores for the weighted-average tests, computed
# with numpy.average from the single-precision data and row scores (run once offline:
#   /usr/bin/python3 wascores_numpy.py > wascores_numpy.txt).
# Each line: "score" column axis value (0-based column and axis).
import numpy as np

x = np.array([
    [1.0, 0.0, 2.5, 7.0],
    [1.0, 3.0, 0.0, 0.5],
    [0.0, 0.0, 4.0, 1.25],
    [0.0, 6.0, 0.1, 3.0],
    [0.0, 1.0, 2.0, 0.0],
], dtype=np.float32).astype(np.float64)
s = np.array([
    [0.25, -1.5, 3.0],
    [1.75, 0.5, -2.0],
    [-0.8, 2.2, 0.0],
    [0.3, -0.7, 1.1],
    [2.0, 1.0, -1.0],
], dtype=np.float32).astype(np.float64)
print(f"# numpy {np.__version__}: 5 rows, 4 columns, 3 axes")
for j in range(x.shape[1]):
    for k in range(s.shape[1]):
        print(f"score {j} {k} {np.average(s[:, k], weights=x[:, j]):.17g}")
