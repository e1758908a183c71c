#!/usr/bin/env python3
"""An independent computation of the two-way indicator species analysis that the
DIVISIVE engine carries out (Hill 1979, in the form its header states), for the
engine's tests.

It shares no code with the engine and finds each division's first
correspondence-analysis axis another way: as the leading eigenvector of the
symmetric matrix S S' (S the standardised residuals of the group's presence table),
by Jacobi rotations, where the engine iterates reciprocal averages.

Run once offline, in this folder:
    python3 twinspan_reference.py dune.csv > twinspan_reference.inc
(dune.csv as dune_reference.R writes it: vegan's dune data with the four head lines
of the system's comma-separated format.) Pure Python 3, no packages.
"""
import math
import sys

CUTS = [0.0, 2.0, 5.0, 10.0, 20.0]
MAX_INDICATORS = 5
MAX_LEVEL = 6
MIN_GROUP = 5


def read_table(path):
    with open(path, newline="") as f:
        lines = [l.rstrip("\r\n") for l in f]
    species = lines[3].split(",")[1:]
    samples, rows = [], []
    for line in lines[4:]:
        if not line:
            continue
        fields = line.split(",")
        samples.append(fields[0])
        rows.append([float(v) for v in fields[1:]])
    return samples, species, rows


def level_of(value):
    if value <= 0:
        return 0
    return sum(1 for c in CUTS if value >= c)


def jacobi_leading(a):
    """Largest eigenvalue and its eigenvector of the symmetric matrix a."""
    n = len(a)
    a = [row[:] for row in a]
    v = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for _ in range(100):
        off = sum(a[i][j] ** 2 for i in range(n) for j in range(n) if i != j)
        if off < 1e-30:
            break
        for p in range(n):
            for q in range(p + 1, n):
                if abs(a[p][q]) < 1e-300:
                    continue
                theta = (a[q][q] - a[p][p]) / (2 * a[p][q])
                t = (1 if theta >= 0 else -1) / (abs(theta) + math.sqrt(theta * theta + 1))
                c = 1 / math.sqrt(t * t + 1)
                s = t * c
                for k in range(n):
                    akp, akq = a[k][p], a[k][q]
                    a[k][p], a[k][q] = c * akp - s * akq, s * akp + c * akq
                for k in range(n):
                    apk, aqk = a[p][k], a[q][k]
                    a[p][k], a[q][k] = c * apk - s * aqk, s * apk + c * aqk
                for k in range(n):
                    vkp, vkq = v[k][p], v[k][q]
                    v[k][p], v[k][q] = c * vkp - s * vkq, s * vkp + c * vkq
    best = max(range(n), key=lambda i: a[i][i])
    return a[best][best], [v[k][best] for k in range(n)]


def first_axis(sets, members):
    """Eigenvalue and centred scores of the members (sets: attribute sets per item)."""
    attrs = sorted(set().union(*(sets[m] for m in members)))
    col = {a: sum(1 for m in members if a in sets[m]) for a in attrs}
    row = [len(sets[m]) for m in members]
    total = float(sum(row))
    # S[i][a] = (b - r c / T) / sqrt(r c)
    s = [[((1.0 if a in sets[m] else 0.0) - row[i] * col[a] / total) / math.sqrt(row[i] * col[a])
          for a in attrs] for i, m in enumerate(members)]
    sst = [[sum(x * y for x, y in zip(s[i], s[j])) for j in range(len(members))]
           for i in range(len(members))]
    lam, u = jacobi_leading(sst)
    x = [u[i] / math.sqrt(row[i]) for i in range(len(members))]
    mean = sum(row[i] * x[i] for i in range(len(members))) / total
    return lam, [v - mean for v in x], row


def side_frequencies(sets, members, positive):
    npos = sum(positive)
    nneg = len(members) - npos
    fneg, fpos = {}, {}
    for m, p in zip(members, positive):
        target = fpos if p else fneg
        for a in sets[m]:
            target[a] = target.get(a, 0) + 1
    return ({a: k / nneg for a, k in fneg.items()}, {a: k / npos for a, k in fpos.items()})


def divide(sets, members, place):
    lam, x, row = first_axis(sets, members)
    if lam < 1e-9:
        return None
    along = sum(row[i] * x[i] * place[m] for i, m in enumerate(members))
    big = max(abs(v) for v in x)
    sign = -1.0 if along < 0 else 1.0
    x = [sign * v / big for v in x]
    crude = [v >= 0 for v in x]
    fneg, fpos = side_frequencies(sets, members, crude)
    refined_score = []
    for i, m in enumerate(members):
        p = sum(1 for a in sets[m] if fpos.get(a, 0) > 2 * fneg.get(a, 0))
        n = sum(1 for a in sets[m] if fneg.get(a, 0) > 2 * fpos.get(a, 0))
        refined_score.append(x[i] + ((p - n) / (p + n) if p + n else 0.0))
    refined = [v >= 0 for v in refined_score]
    if all(refined) or not any(refined):
        refined = crude
        if all(refined) or not any(refined):
            return None
    fneg, fpos = side_frequencies(sets, members, refined)
    attrs = sorted(set().union(*(sets[m] for m in members)))
    values = {a: fpos.get(a, 0.0) - fneg.get(a, 0.0) for a in attrs}
    ranked = sorted(attrs, key=lambda a: (-abs(values[a]), a))
    indicators = [(a, 1 if values[a] > 0 else -1) for a in ranked[:MAX_INDICATORS] if values[a] != 0]
    scores = [sum(sgn for a, sgn in indicators if a in sets[m]) for m in members]
    best, threshold = None, None
    for t in range(min(scores), max(scores) + 2):
        wrong = sum(1 for sc, r in zip(scores, refined) if (sc >= t) != r)
        if best is None or wrong < best:
            best, threshold = wrong, t
    return {
        "eigenvalue": lam,
        "negative": [m for m, r in zip(members, refined) if not r],
        "positive": [m for m, r in zip(members, refined) if r],
        "refined": dict(zip(members, refined_score)),
        "indicators": indicators,
        "threshold": threshold,
    }


def classify(sets, place, by_place):
    groups = {1: list(range(len(sets)))}
    key = {i: place[i] for i in range(len(sets))}
    divisions = {}
    g = 1
    while g <= max(groups):
        if g in groups:
            members = groups[g]
            level = g.bit_length() - 1
            if level < MAX_LEVEL and len(members) >= max(MIN_GROUP, 2):
                d = divide(sets, members, place)
                if d:
                    divisions[g] = d
                    if not by_place:
                        key.update(d["refined"])
                    groups[2 * g] = d["negative"]
                    groups[2 * g + 1] = d["positive"]
        g += 1
    order, code = [], {}

    def walk(g):
        if g in divisions:
            walk(2 * g)
            walk(2 * g + 1)
            return
        for m in sorted(groups[g], key=lambda i: (key[i], i)):
            order.append(m)
            code[m] = bin(g)[3:]

    walk(1)
    return divisions, order, code


def main():
    samples, species, rows = read_table(sys.argv[1])
    n, m, levels = len(samples), len(species), len(CUTS)
    lv = [[level_of(rows[i][j]) for j in range(m)] for i in range(n)]
    sample_sets = [{j * levels + l for j in range(m) for l in range(lv[i][j])} for i in range(n)]
    divisions, order, code = classify(sample_sets, list(range(n)), False)
    rank = {s: k for k, s in enumerate(order)}
    species_sets = [{i * levels + l for i in range(n) for l in range(lv[i][j])} for j in range(m)]
    place = []
    for j in range(m):
        w = sum(lv[i][j] for i in range(n))
        place.append(sum(lv[i][j] * rank[i] for i in range(n)) / w if w else 0.0)
    _, sp_order, sp_code = classify(species_sets, place, True)

    def pseudo(a):
        return species[a // levels] + str(a % levels + 1)

    print("// Generated by twinspan_reference.py from dune.csv (cut levels 0 2 5 10 20,")
    print("// 5 indicators, 6 levels, groups of at least 5 divided).")
    print("struct RefDivision {")
    print("  int group;")
    print("  double eigenvalue;")
    print("  const char* indicators;  // name + level and sign, blank-separated")
    print("  int threshold;")
    print("  const char* negative;  // sample names, blank-separated")
    print("  const char* positive;")
    print("};")
    print("const RefDivision kRefDivisions[] = {")
    for g in sorted(divisions):
        d = divisions[g]
        ind = " ".join(pseudo(a) + ("(+)" if s > 0 else "(-)") for a, s in d["indicators"])
        print('    {%d, %.10f, "%s", %d, "%s", "%s"},' % (
            g, d["eigenvalue"], ind, d["threshold"],
            " ".join(samples[i] for i in d["negative"]),
            " ".join(samples[i] for i in d["positive"])))
    print("};")
    print('const char* const kRefSampleOrder = "%s";' % " ".join(samples[i] for i in order))
    print('const char* const kRefSampleCodes = "%s";' % " ".join(code[i] for i in order))
    print('const char* const kRefSpeciesOrder = "%s";' % " ".join(species[j] for j in sp_order))
    print('const char* const kRefSpeciesCodes = "%s";' % " ".join(sp_code[j] for j in sp_order))


if __name__ == "__main__":
    main()
