"""Exact shares of the arrangements as extreme as the observed one or more (ties
counted) for data whose arrangements tie the observed statistic exactly while many
others fall short of it by a few millionths: the Mantel test of two distance matrices,
the second with 1e6 added off its diagonal; indicator values of abundances 1e6 + k; PCA
of a covariance matrix of whole numbers; CCA of one environmental variable. Every value
is worked out in integers and fractions: an eigenvalue as a root of the characteristic
polynomial, isolated by Sturm sequences and compared exactly.

Written as C++ constants to ties_near_enumeration.inc. Plain Python (no packages):
    python3 ties_near_enumeration.py
"""
import itertools
import os
import random
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engines",
                                "grouptests", "tests", "reference"))
from fidelity_ties_enumeration import arrangements, largest_indicator  # noqa: E402


def distinct_orders(values):
    """Every distinct sequence of the values (each as likely as any other when the
    values are shuffled uniformly)."""
    return sorted(set(itertools.permutations(values)))


# ---- polynomials with fraction coefficients, highest power first --------------------

def trim(p):
    while len(p) > 1 and p[0] == 0:
        p = p[1:]
    return p


def evaluate(p, x):
    v = Fraction(0)
    for c in p:
        v = v * x + c
    return v


def derivative(p):
    n = len(p) - 1
    return trim([c * (n - i) for i, c in enumerate(p[:-1])]) if n > 0 else [Fraction(0)]


def remainder(a, b):
    a = list(a)
    while len(a) >= len(b) and any(a):
        f = a[0] / b[0]
        for i in range(len(b)):
            a[i] -= f * b[i]
        a = a[1:]
    return trim(a) if a else [Fraction(0)]


def gcd(a, b):
    while any(b):
        a, b = b, remainder(a, b)
    return [c / a[0] for c in a]


def sturm(p):
    chain = [p, derivative(p)]
    while len(chain[-1]) > 1:
        r = remainder(chain[-2], chain[-1])
        if not any(r):
            break
        chain.append([-c for c in r])
    return chain


def sign_changes(chain, x):
    signs = [s for s in (evaluate(q, x) for q in chain) if s != 0]
    return sum(1 for a, b in zip(signs, signs[1:]) if (a > 0) != (b > 0))


def roots_above(chain, x):
    """Distinct real roots above x (x not a root), by Sturm's theorem."""
    return sign_changes(chain, x) - sign_changes(chain, Fraction(10) ** 30)


def roots_between(p, lo, hi):
    """Distinct real roots of p in (lo, hi], lo not a root."""
    chain = sturm(p)
    return sign_changes(chain, lo) - sign_changes(chain, hi)


class Root:
    """The k-th largest distinct root of the square-free p (k = 1 the largest) in a
    closed interval [lo, hi] that shrinks as it is halved."""

    def __init__(self, p, k, lo, hi):
        self.p, self.chain, self.k = p, sturm(p), k
        self.lo, self.hi = Fraction(lo), Fraction(hi)

    def halve(self):
        if self.lo == self.hi:
            return
        mid = (self.lo + self.hi) / 2
        above = roots_above(self.chain, mid)  # roots in (mid, inf), also where mid is one
        if above >= self.k:
            self.lo = mid
        elif evaluate(self.p, mid) == 0 and above == self.k - 1:
            self.lo = self.hi = mid
        else:
            self.hi = mid


def compare_roots(a, b):
    """-1, 0 or 1 as root a is below, equal to or above root b."""
    if a.p == b.p and a.k == b.k:
        return 0
    for _ in range(400):
        if a.hi < b.lo:
            return -1
        if b.hi < a.lo:
            return 1
        if a.lo == a.hi == b.lo == b.hi:
            return 0
        a.halve()
        b.halve()
    # Still overlapping within 2^-400: equal when both polynomials have a root there.
    g = gcd(a.p, b.p)
    lo, hi = max(a.lo, b.lo), min(a.hi, b.hi)
    if len(g) > 1 and roots_between(g, lo - Fraction(1, 2 ** 500), hi) > 0:
        return 0
    raise AssertionError("roots not separated")


def square_free(p):
    g = gcd(p, derivative(p))
    q, a = [], list(p)
    while len(a) >= len(g):
        f = a[0] / g[0]
        q.append(f)
        for i in range(len(g)):
            a[i] -= f * g[i]
        a = a[1:]
    return q


def eigen_roots(m):
    """The three eigenvalues (largest first, repeated as often as they occur) of a
    symmetric 3 by 3 matrix of whole numbers, each as a Root of the square-free part of
    the characteristic polynomial."""
    (a, b, c), (_, d, e), (_, _, f) = m
    tr = a + d + f
    c2 = a * d + a * f + d * f - b * b - c * c - e * e
    det = a * (d * f - e * e) - b * (b * f - c * e) + c * (b * e - c * d)
    p = [Fraction(1), Fraction(-tr), Fraction(c2), Fraction(-det)]
    s = square_free(p)
    bound = abs(a) + abs(b) + abs(c) + abs(d) + abs(e) + abs(f) + 1  # beyond every root
    twice = gcd(p, derivative(p))  # the roots of multiplicity 2 or more
    thrice = gcd(twice, derivative(twice)) if len(twice) > 1 else [Fraction(1)]
    roots = []
    for k in range(1, len(s)):
        r = Root(s, k, -bound, bound)
        while r.lo != r.hi and (r.hi - r.lo > Fraction(1, 2 ** 40)
                                or roots_between(s, r.lo, r.hi) != 1):
            r.halve()

        def holds(g):
            if len(g) == 1:
                return False
            if r.lo == r.hi:
                return evaluate(g, r.lo) == 0
            return roots_between(g, r.lo, r.hi) > 0

        roots.extend([r] * (1 + holds(twice) + holds(thrice)))
    assert len(roots) == 3
    return roots


# ---- the tests ------------------------------------------------------------------------

def pca_covariance():
    """PRINAX on covariances, each column shuffled: against column 1 as read, every
    distinct sequence of columns 2 and 3 is as likely as any other. n C (C the centred
    cross products) is a matrix of whole numbers whose eigenvalues are n times PCA's."""
    rows = [[1, 0, 0], [1, 2, 1], [1, 2, 2], [3, 2, 0], [3, 2, 0], [3, 3, 3]]
    n = len(rows)
    first = [r[0] for r in rows]

    def matrix(cols):
        s = [sum(c) for c in cols]
        return [[n * sum(x * y for x, y in zip(cols[j], cols[k])) - s[j] * s[k] for k in range(3)]
                for j in range(3)]

    observed = eigen_roots(matrix([first, [r[1] for r in rows], [r[2] for r in rows]]))
    reached, tied, near, total = [0, 0, 0], [0, 0, 0], 0, 0
    cache = {}
    for second in distinct_orders([r[1] for r in rows]):
        for third in distinct_orders([r[2] for r in rows]):
            m = matrix([first, list(second), list(third)])
            key = tuple(map(tuple, m))
            if key not in cache:
                roots = eigen_roots(m)
                cache[key] = [compare_roots(roots[k], observed[k]) for k in range(3)]
                # Below the observed largest eigenvalue by less than 1e-5 of it.
                r0 = roots[0]
                while r0.hi - r0.lo > Fraction(1, 10 ** 12):
                    r0.halve()
                o0 = observed[0]
                while o0.hi - o0.lo > Fraction(1, 10 ** 12):
                    o0.halve()
                cache[key].append(cache[key][0] < 0 and (o0.lo - r0.hi) < o0.lo / 100000)
            c = cache[key]
            total += 1
            for k in range(3):
                reached[k] += c[k] >= 0
                tied[k] += c[k] == 0
            near += c[3]
    return rows, reached, tied, near, total


def cca_shares(y, z):
    """DIRGRAD under the hypothesis of no relationship, one environmental variable z:
    the canonical eigenvalue S / L2 and the squared species-environment correlation
    S^2 / (L2 G) of every order of z (see ties_enumeration.py)."""
    n, p = len(y), len(y[0])
    total = sum(map(sum, y))
    pij = [[Fraction(v, total) for v in row] for row in y]
    r = [sum(row) for row in pij]
    c = [sum(pij[i][j] for i in range(n)) for j in range(p)]

    def stats(zz):
        zbar = sum(r[i] * zz[i] for i in range(n))
        l2 = sum(r[i] * (zz[i] - zbar) ** 2 for i in range(n))
        t = [sum(pij[i][j] * (zz[i] - zbar) for i in range(n)) for j in range(p)]
        s = sum(t[j] ** 2 / c[j] for j in range(p))
        g = sum(sum(pij[i][j] * t[j] / c[j] for j in range(p)) ** 2 / r[i] for i in range(n))
        return s / l2, s * s / (l2 * g)

    lam0, corr0 = stats(z)
    found = [stats([z[i] for i in order]) for order in itertools.permutations(range(n))]
    near = sum(1 for lam, _ in found if lam < lam0 and lam0 - lam < lam0 / 100000)
    return (sum(1 for lam, _ in found if lam >= lam0), sum(1 for _, q in found if q >= corr0),
            sum(1 for lam, _ in found if lam == lam0), near, len(found))


def cca():
    y = [[0, 4, 3], [1, 4, 1], [4, 3, 1], [4, 2, 1], [1, 1, 3], [1, 1, 2]]
    z = [0, 0, 1, 0, 3, 0]
    return (y, z) + cca_shares(y, z)


def mantel():
    """MATCORR of two 6 by 6 distance matrices of whole numbers 1 to 9 (drawn once with
    a fixed seed), given as distances; the second also with 1e6 added off its diagonal,
    which adds the same 1e6 sum D1 to Z under every relabelling. Z >= the observed Z
    where r is not negative, Z <= it where r is."""
    rng = random.Random(111)  # a draw whose relabellings tie often: 28 of 720
    n = 6

    def draw():
        d = [[0] * n for _ in range(n)]
        for i in range(n):
            for j in range(i):
                d[i][j] = d[j][i] = rng.randint(1, 9)
        return d

    d1, d2 = draw(), draw()

    def z(perm, offset):
        return sum(d1[i][j] * (d2[perm[i]][perm[j]] + (offset if i != j else 0))
                   for i in range(n) for j in range(n))

    cells = n * (n - 1)
    s1 = sum(map(sum, d1))
    s2 = sum(map(sum, d2))
    cov = cells * z(range(n), 0) - s1 * s2
    shares = []
    for offset in (0, 10 ** 6):
        observed = z(range(n), offset)
        zs = [z(p, offset) for p in itertools.permutations(range(n))]
        reached = sum(1 for v in zs if (v >= observed if cov >= 0 else v <= observed))
        tied = sum(1 for v in zs if v == observed)
        near = sum(1 for v in zs if v != observed and abs(v - observed) < observed / 100000)
        shares.append((reached, tied, near, len(zs)))
    return d1, d2, cov >= 0, shares


def indicator():
    """FIDELITY: abundances 1e6 + k in three groups of three, every assignment of the
    labels."""
    values = [10 ** 6 + k for k in [2, 4, 6, 0, 0, 5, 0, 1, 5]]
    observed = largest_indicator(values, [0, 0, 0, 1, 1, 1, 2, 2, 2], 3, 3)
    found = [largest_indicator(values, labels, 3, 3) for labels in arrangements(9, 3, 3)]
    near = sum(1 for v in found if v < observed and observed - v < observed / 100000)
    return (values, sum(1 for v in found if v >= observed), sum(1 for v in found if v == observed),
            near, len(found))


def ints(v):
    return ", ".join(str(a) for a in v)


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    prows, preached, ptied, pnear, pall = pca_covariance()
    cy, cz, cl, cr, ctied, cnear, call = cca()
    d1, d2, positive, mshares = mantel()
    iv, ireached, itied, inear, iall = indicator()
    with open("ties_near_enumeration.inc", "w") as out:
        out.write("// Generated by ties_near_enumeration.py (every arrangement); do not edit.\n")
        out.write("constexpr double kCovarianceMain[] = {%s};  // row by row, 6 by 3\n"
                  % ints(sum(prows, [])))
        out.write("constexpr int kCovarianceReached[] = {%s};  // axes 1-3; %s tie; %d of axis 1 "
                  "fall short by less than 1e-5\n" % (ints(preached), ints(ptied), pnear))
        out.write("constexpr int kCovarianceArrangements = %d;\n" % pall)
        out.write("constexpr double kCcaNearMain[] = {%s};  // row by row, 6 by 3\n"
                  % ints(sum(cy, [])))
        out.write("constexpr double kCcaNearZ[] = {%s};\n" % ints(cz))
        out.write("constexpr int kCcaNearReached[] = {%d, %d};  // eigenvalue, correlation; %d tie; "
                  "%d fall short by less than 1e-5\n" % (cl, cr, ctied, cnear))
        out.write("constexpr int kCcaNearArrangements = %d;\n" % call)
        out.write("constexpr double kMantelFirst[] = {%s};  // 6 by 6\n" % ints(sum(d1, [])))
        out.write("constexpr double kMantelSecond[] = {%s};  // 6 by 6\n" % ints(sum(d2, [])))
        out.write("constexpr bool kMantelPositive = %s;  // r >= 0: Z >= observed counts\n"
                  % ("true" if positive else "false"))
        for name, (reached, tied, near, total) in zip(("Given", "Offset"), mshares):
            out.write("constexpr int kMantel%sReached = %d;  // %d tie; %d differ by less than "
                      "1e-5\n" % (name, reached, tied, near))
        out.write("constexpr int kMantelRelabellings = %d;\n" % mshares[0][3])
        out.write("constexpr double kIndicatorNear[] = {%s};\n" % ints(iv))
        out.write("constexpr int kIndicatorNearReached = %d;  // %d tie; %d fall short by less "
                  "than 1e-5\n" % (ireached, itied, inear))
        out.write("constexpr int kIndicatorNearArrangements = %d;\n" % iall)
