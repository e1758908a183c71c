#!/usr/bin/python3
# Reference two-tailed Student t probabilities for the t-probability tests,
# computed with scipy (run once offline: /usr/bin/python3 tprob_scipy.py > tprob_scipy.txt).
# Each line: t, degrees of freedom, 2 * P(T > |t|), lnGamma at a few points follow.
import scipy
from scipy import stats, special

print(f"# scipy {scipy.__version__}: t df p_two_tailed")
for df in (1, 2, 3, 5, 10, 30, 100, 500):
    for t in (0.0, 0.5, 1.0, 1.96, -2.5, 4.0, 10.0):
        print(f"t {t:.17g} {df} {2.0 * stats.t.sf(abs(t), df):.17g}")
print("# lnGamma x value")
for x in (0.5, 1.0, 1.5, 2.0, 3.0, 7.25, 30.0, 171.5):
    print(f"g {x:.17g} {special.gammaln(x):.17g}")
