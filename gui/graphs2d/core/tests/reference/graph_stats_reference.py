#!/usr/bin/python3
# Reference values for statistics_test.cpp, computed once offline with SciPy
# (scipy.stats.pearsonr, linregress and kendalltau with its default tau-b).
# Run: /usr/bin/python3 graph_stats_reference.py (Debian python3-scipy)  -- the output is pasted into the test.
import numpy as np
from scipy import stats

# Float32 data as the graphs hold it; the values below are exact in single precision.
axis = np.array([0.5, -1.25, 2.0, 0.75, -0.5, 1.5, 2.0, -2.0, 0.25, 1.0, 0.5, -0.75], dtype=np.float32)
column = np.array([3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8], dtype=np.float32)

r, _ = stats.pearsonr(axis.astype(np.float64), column.astype(np.float64))
lr = stats.linregress(axis.astype(np.float64), column.astype(np.float64))
tau, _ = stats.kendalltau(axis, column)
print(f"pearson r        = {r:.9f}")
print(f"slope            = {lr.slope:.9f}")
print(f"intercept        = {lr.intercept:.9f}")
print(f"kendall tau-b    = {tau:.9f}")

# Two axes of the same points (PearsonAxes).
axis2 = np.array([1.0, 0.5, -0.25, 2.5, -1.0, 0.0, 1.75, -0.5, 0.25, -2.0, 1.25, 0.75], dtype=np.float32)
r2, _ = stats.pearsonr(axis.astype(np.float64), axis2.astype(np.float64))
print(f"pearson axes r   = {r2:.9f}")
