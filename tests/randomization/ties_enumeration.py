"""Exact p-values of the engines' randomization tests on small integer data whose
arrangements tie the observed statistic, by enumerating every arrangement in integer
and rational arithmetic: q = the share of the arrangements whose statistic is as
extreme as the observed one or more (the observed arrangement among them), ties
counted. Over R randomized runs an engine's p has the expectation (1 + R q) / (1 + R).

Written as C++ constants to ties_enumeration.inc. Plain Python (no packages):
    python3 ties_enumeration.py
"""
import itertools
import os
import struct
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engines",
                                "grouptests", "tests", "reference"))
from fidelity_ties_enumeration import arrangements, largest_indicator  # noqa: E402


def line_distances(x):
    """Euclidean distances of points on a line (one column of data)."""
    return [[abs(a - b) for b in x] for a in x]


def mantel():
    """MATCORR: Z = sum over all cells of D1(i, j) D2(p(i), p(j)), every relabelling p
    of the second matrix's items; r >= 0, so as extreme means Z >= the observed Z."""
    x = [2, 3, 2, 4, 2, 4]
    y = [2, 0, 3, 4, 2, 0]
    d1, d2 = line_distances(x), line_distances(y)
    n = len(x)

    def z(p):
        return sum(d1[i][j] * d2[p[i]][p[j]] for i in range(n) for j in range(n))

    observed = z(range(n))
    zs = [z(p) for p in itertools.permutations(range(n))]
    # r >= 0: the observed Z is not below the mean Z of all relabellings.
    assert observed * len(zs) >= sum(zs)
    reached = sum(1 for v in zs if v >= observed)
    tied = sum(1 for v in zs if v == observed)
    return x, y, reached, tied, len(zs)


def indicator():
    """FIDELITY: the largest indicator value of one species, nine units in three groups
    of three, every assignment of the group labels."""
    values = [2, 4, 6, 0, 0, 5, 0, 1, 5]
    observed = largest_indicator(values, [0, 0, 0, 1, 1, 1, 2, 2, 2], 3, 3)
    found = [largest_indicator(values, labels, 3, 3) for labels in arrangements(9, 3, 3)]
    reached = sum(1 for v in found if v >= observed)
    tied = sum(1 for v in found if v == observed)
    return values, reached, tied, len(found)


def permanova():
    """PERMANOVA one-way, six units on two columns in three groups of two, and its
    pairwise contrasts (each pair of groups a one-way design of its four units): the
    pseudo-F of every assignment of the labels, from the units' Euclidean distances.
    With d2 the squared distances (whole numbers), n units a group, SS_R = (sum of d2
    over the pairs within a group) / n and SS_A = SST - SS_R, so F = (SS_A / df_A) /
    (SS_R / df_R) orders inversely to the within-groups sum of d2."""
    rows = [[0, 1], [1, 0], [2, 2], [3, 1], [4, 0], [5, 2]]
    groups = [1, 2, 3, 1, 2, 3]

    def shares(units, labels, size):
        d2 = [[sum((a - b) ** 2 for a, b in zip(rows[i], rows[j])) for j in units] for i in units]
        n = len(units)

        def within(lab):
            return sum(d2[i][j] for i in range(n) for j in range(i) if lab[i] == lab[j])

        observed = within(labels)
        found = [within(lab) for lab in arrangements(n, n // size, size)]
        return (sum(1 for w in found if w <= observed), sum(1 for w in found if w == observed),
                len(found))

    main = shares(range(6), [g - 1 for g in groups], 2)
    pairs = []
    for gi, gj in itertools.combinations(sorted(set(groups)), 2):
        units = [i for i in range(6) if groups[i] in (gi, gj)]
        pairs.append(shares(units, [0 if groups[i] == gi else 1 for i in units], 2))
    return rows, groups, main, pairs


def permanova_separated():
    """PERMANOVA one-way on two groups of three nearly identical replicates far apart
    (Euclidean): SST / SSR near 2.5e5. F falls as the within-groups sum of squared
    distances grows, and only the observed partition (either way round) has its sum."""
    rows = [[1000, 0], [1000, 0], [1000, 1], [0, 1000], [0, 1000], [1, 1000]]
    groups = [1, 1, 1, 2, 2, 2]
    d2 = [[sum((a - b) ** 2 for a, b in zip(u, v)) for v in rows] for u in rows]

    def within(lab):
        return sum(d2[i][j] for i in range(6) for j in range(i) if lab[i] == lab[j])

    observed = within([g - 1 for g in groups])
    found = [within(lab) for lab in arrangements(6, 2, 3)]
    total = sum(d2[i][j] for i in range(6) for j in range(i))
    # SST / SSR = (total / 6) / (observed / 3)
    return (rows, groups, sum(1 for w in found if w <= observed), len(found),
            Fraction(total, 6) / Fraction(observed, 3))


def pca():
    """PRINAX on the correlation matrix of two columns: eigenvalues 1 + |r| and 1 - |r|.
    Shuffling both columns gives every order of the second against the first equally
    often, and |r| of an order is |n sum xy - sum x sum y| over a constant, so axis 1
    reaches the observed eigenvalue where that integer is at least the observed one and
    axis 2 where it is at most."""
    x = [4, 6, 3, 5, 3, 3]
    y = [6, 1, 3, 3, 2, 3]
    n = len(x)

    def cov(yy):
        return abs(n * sum(a * b for a, b in zip(x, yy)) - sum(x) * sum(yy))

    observed = cov(y)
    cs = [cov([y[i] for i in p]) for p in itertools.permutations(range(n))]
    return (x, y, sum(1 for c in cs if c >= observed), sum(1 for c in cs if c <= observed),
            sum(1 for c in cs if c == observed), len(cs))


def cca():
    """DIRGRAD under the hypothesis of no relationship: the rows of the one environmental
    variable z shuffled against the main matrix Y, whose species 1 and 3 mirror each other
    (rows 1 and 2, 3 and 4 exchange them), so that many orders of z tie others whose
    pairs of rows and values differ. With p_ij = y_ij / y.., the row and
    column shares r and c, z centred with the weights r and T_j = sum_i p_ij (z_i - zbar):
    the canonical eigenvalue is S / L2 with S = sum_j T_j^2 / c_j and L2 = sum_i r_i
    (z_i - zbar)^2, and the squared species-environment correlation (linear combination
    against weighted-average scores) is S^2 / (L2 G) with G = sum_i (sum_j p_ij T_j / c_j)^2
    / r_i. Every order of z is equally likely."""
    y = [[2, 1, 0], [0, 1, 2], [1, 2, 0], [0, 2, 1], [1, 1, 1], [2, 3, 2]]
    z = [3, 3, 0, 3, 4, 2]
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
    return (y, z, sum(1 for l, _ in found if l >= lam0), sum(1 for _, q in found if q >= corr0),
            sum(1 for l, _ in found if l == lam0), len(found))


def heap_index(keys):
    """Positions of the keys from the smallest up, by the engines' heapsort, whose order
    among equal keys the sorted matrix follows."""
    n = len(keys)
    idx = list(range(n))
    if n < 2:
        return idx

    def less(x, y):
        return keys[x] < keys[y]

    left, right = n // 2 + 1, n
    while True:
        if left > 1:
            left -= 1
            taken = idx[left - 1]
        else:
            taken = idx[right - 1]
            idx[right - 1] = idx[0]
            right -= 1
            if right == 1:
                idx[0] = taken
                return idx
        i, j = left, 2 * left
        while j <= right:
            if j < right and less(idx[j - 1], idx[j]):
                j += 1
            if less(taken, idx[j - 1]):
                idx[i - 1] = idx[j - 1]
                i, j = j, 2 * j
            else:
                break
        idx[i - 1] = taken


def single(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def discrepancy(m):
    """Brualdi and Sanderson's discrepancy: rows by descending number of presences,
    columns by descending number plus the mean sorted position of their presences over
    n + 1 (single precision), equal keys in the heapsort's order; the absences of each
    row among its first (row total) columns. None for a matrix with fewer than two
    occupied rows or columns (the null model draws it again)."""
    n, p = len(m), len(m[0])
    rt = [sum(row) for row in m]
    ct = [sum(m[i][j] for i in range(n)) for j in range(p)]
    if sum(1 for t in rt if t > 0) < 2 or sum(1 for t in ct if t > 0) < 2:
        return None
    rows = heap_index([float(t) for t in rt])[::-1]
    pos = [0] * n
    for q, i in enumerate(rows):
        pos[i] = q
    keys = []
    for j in range(p):
        t = ct[j]
        s = sum(float(pos[i] + 1) for i in range(n) if m[i][j])
        keys.append(single(t + single(s / t / (n + 1))) if t > 0 else 0.0)
    cols = heap_index(keys)[::-1]
    return sum(1 for i in rows for c in range(rt[i]) if not m[i][cols[c]])


def nestedness():
    """NESTEDNESS: null matrices with each cell present with probability (column total) /
    n, independently, drawn again until two rows and two columns are occupied. Every
    presence-absence matrix of the size is weighed exactly; q = P(d <= d(A))."""
    a = [[0, 1, 0], [0, 0, 0], [1, 1, 0], [0, 0, 0], [0, 1, 1]]
    n, p = len(a), len(a[0])
    prob = [Fraction(sum(a[i][j] for i in range(n)), n) for j in range(p)]
    observed = discrepancy(a)
    accepted = at_most = tied = Fraction(0)
    for bits in itertools.product([0, 1], repeat=n * p):
        m = [list(bits[i * p:(i + 1) * p]) for i in range(n)]
        w = Fraction(1)
        for i in range(n):
            for j in range(p):
                w *= prob[j] if m[i][j] else 1 - prob[j]
        d = discrepancy(m) if w else None
        if d is None:
            continue
        accepted += w
        at_most += w if d <= observed else 0
        tied += w if d == observed else 0
    return a, observed, at_most / accepted, tied / accepted


def ints(v):
    return ", ".join(str(a) for a in v)


mx, my, m_reached, m_tied, m_all = mantel()
iv, i_reached, i_tied, i_all = indicator()
px, py, p_reached1, p_reached2, p_tied, p_all = pca()
na, nd, nq, ntied = nestedness()
cy, cz, c_reached_l, c_reached_r, c_tied, c_all = cca()
vx, vg, v_main, v_pairs = permanova()
sx, sg, s_reached, s_all, s_ratio = permanova_separated()
with open("ties_enumeration.inc", "w") as out:
    out.write("// Generated by ties_enumeration.py (every arrangement); do not edit.\n")
    out.write("constexpr double kMantelX[] = {%s};\n" % ints(mx))
    out.write("constexpr double kMantelY[] = {%s};\n" % ints(my))
    out.write("constexpr int kMantelReached = %d;  // Z >= observed; %d tie it\n" % (m_reached, m_tied))
    out.write("constexpr int kMantelArrangements = %d;\n" % m_all)
    out.write("constexpr double kIndicatorValues[] = {%s};\n" % ints(iv))
    out.write("constexpr int kIndicatorReached = %d;  // IV >= observed; %d tie it\n" % (i_reached, i_tied))
    out.write("constexpr int kIndicatorArrangements = %d;\n" % i_all)
    out.write("constexpr double kPcaX[] = {%s};\n" % ints(px))
    out.write("constexpr double kPcaY[] = {%s};\n" % ints(py))
    out.write("constexpr int kPcaReached[] = {%d, %d};  // axes 1, 2; %d orders tie\n" % (p_reached1, p_reached2, p_tied))
    out.write("constexpr int kPcaArrangements = %d;\n" % p_all)
    out.write("constexpr double kCcaMain[] = {%s};  // row by row\n" % ints(sum(cy, [])))
    out.write("constexpr double kCcaZ[] = {%s};\n" % ints(cz))
    out.write("constexpr int kCcaReached[] = {%d, %d};  // eigenvalue, correlation; %d tie\n"
              % (c_reached_l, c_reached_r, c_tied))
    out.write("constexpr int kCcaArrangements = %d;\n" % c_all)
    out.write("constexpr double kPermanovaMain[] = {%s};  // row by row\n" % ints(sum(vx, [])))
    out.write("constexpr double kPermanovaGroups[] = {%s};\n" % ints(vg))
    out.write("// F >= observed, of all arrangements: the design, then the pairs 1-2, 1-3, 2-3\n")
    out.write("constexpr int kPermanovaReached[] = {%s};  // %s tie\n"
              % (ints([v_main[0]] + [p[0] for p in v_pairs]), ints([v_main[1]] + [p[1] for p in v_pairs])))
    out.write("constexpr int kPermanovaArrangements[] = {%s};\n" % ints([v_main[2]] + [p[2] for p in v_pairs]))
    out.write("// Two groups far apart (SST / SSR = %s): F >= observed, of all arrangements\n" % s_ratio)
    out.write("constexpr double kPermanovaSeparated[] = {%s};  // row by row\n" % ints(sum(sx, [])))
    out.write("constexpr double kPermanovaSeparatedGroups[] = {%s};\n" % ints(sg))
    out.write("constexpr int kPermanovaSeparatedReached = %d;\n" % s_reached)
    out.write("constexpr int kPermanovaSeparatedArrangements = %d;\n" % s_all)
    out.write("constexpr double kNestedMain[] = {%s};  // row by row\n" % ints(sum(na, [])))
    out.write("constexpr int kNestedDiscrepancy = %d;\n" % nd)
    out.write("constexpr double kNestedAtMost = %.15f;  // P(d <= d(A)) = %s; P(d = d(A)) = %.6f\n"
              % (float(nq), nq, float(ntied)))
