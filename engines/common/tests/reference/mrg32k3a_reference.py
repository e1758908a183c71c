#!/usr/bin/python3
# Reference values for the random-number tests, from the published definition of
# MRG32k3a (P. L'Ecuyer, "Good parameters and implementations for combined multiple
# recursive random number generators", Operations Research 47 (1999) 159-164), in
# Python's exact integers. Run once offline:
#   /usr/bin/python3 mrg32k3a_reference.py > mrg32k3a_reference.txt
# It prints
#   - the first deviates from the published starting state (all six values 12345),
#     as the double z / (m1 + 1) and as floor(z 2^24 / (m1 + 1)), the 24-bit value
#     a float deviate holds;
#   - the first deviates for the seeds -1 and -5678: the six starting values are the
#     seed's SplitMix64 sequence (G. Steele, D. Lea, C. Flood, "Fast splittable
#     pseudorandom number generators", OOPSLA 2014), the seed taken as a 64-bit
#     two's-complement counter, x1 modulo m1 first, then x2 modulo m2;
#   - the deviates after 10^9 and 3,888,000 further draws, by stepping the
#     recurrences' matrices (computed here by repeated squaring, in exact integers);
#   - the prime factors of m^3 - 1 for both moduli (trial division and Pollard's rho,
#     each factor proved prime by a deterministic Miller-Rabin test): the order of
#     each recurrence's matrix is m^3 - 1 exactly when it divides none of
#     (m^3 - 1) / q for these primes q.
import math
import random

m1, m2 = 4294967087, 4294944443
A1 = [[0, 1, 0], [0, 0, 1], [m1 - 810728, 1403580, 0]]
A2 = [[0, 1, 0], [0, 0, 1], [m2 - 1370589, 0, 527612]]


def step(s1, s2):
    p1 = (1403580 * s1[1] - 810728 * s1[0]) % m1
    p2 = (527612 * s2[2] - 1370589 * s2[0]) % m2
    s1 = [s1[1], s1[2], p1]
    s2 = [s2[1], s2[2], p2]
    z = (p1 - p2) % m1
    return s1, s2, (z if z > 0 else m1)


def matmul(a, b, m):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) % m for j in range(3)] for i in range(3)]


def matpow(a, e, m):
    r = [[int(i == j) for j in range(3)] for i in range(3)]
    while e:
        if e & 1:
            r = matmul(r, a, m)
        a = matmul(a, a, m)
        e >>= 1
    return r


def apply(a, v, m):
    return [sum(a[i][k] * v[k] for k in range(3)) % m for i in range(3)]


def is_prime(n):
    if n < 2:
        return False
    for p in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41):
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    # These bases decide every n below 3.3e24 (Sorenson and Webster 2015).
    for a in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41):
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def rho(n):
    if n % 2 == 0:
        return 2
    rng = random.Random(n)
    while True:
        c = rng.randrange(1, n)
        x = y = rng.randrange(2, n)
        d = 1
        while d == 1:
            x = (x * x + c) % n
            y = (y * y + c) % n
            y = (y * y + c) % n
            d = math.gcd(abs(x - y), n)
        if d != n:
            return d


def factor(n, out):
    if n == 1:
        return
    if is_prime(n):
        out.add(n)
        return
    for p in range(2, 10000):
        if n % p == 0:
            out.add(p)
            while n % p == 0:
                n //= p
            factor(n, out)
            return
    d = rho(n)
    factor(d, out)
    factor(n // d, out)


s1, s2 = [12345] * 3, [12345] * 3
print("# first deviates from the state 12345 x 6: z, z/(m1+1), floor(z 2^24/(m1+1))")
for _ in range(5):
    s1, s2, z = step(s1, s2)
    print(z, repr(z / (m1 + 1)), (z << 24) // (m1 + 1))

def splitmix(x):
    x = (x + 0x9E3779B97F4A7C15) % 2**64
    z = x
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) % 2**64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) % 2**64
    return x, z ^ (z >> 31)


for seed in (-1, -5678):
    x = seed % 2**64
    vals = []
    for _ in range(6):
        x, z = splitmix(x)
        vals.append(z)
    t1 = [v % m1 for v in vals[:3]]
    t2 = [v % m2 for v in vals[3:]]
    out = []
    for _ in range(5):
        t1, t2, z = step(t1, t2)
        out.append((z << 24) // (m1 + 1))
    print("# seed %d: the first five deviates as floor(z 2^24/(m1+1))" % seed)
    print(" ".join(str(v) for v in out))

for skip in (10**9, 3888000):
    t1 = apply(matpow(A1, skip, m1), [12345] * 3, m1)
    t2 = apply(matpow(A2, skip, m2), [12345] * 3, m2)
    t1, t2, z = step(t1, t2)
    print("# deviate number %d (1-based) from the state 12345 x 6: z, floor(z 2^24/(m1+1))" % (skip + 1))
    print(z, (z << 24) // (m1 + 1))

for name, m in (("m1", m1), ("m2", m2)):
    f = set()
    factor(m**3 - 1, f)
    print("# prime factors of %s^3 - 1" % name)
    print(" ".join(str(q) for q in sorted(f)))
