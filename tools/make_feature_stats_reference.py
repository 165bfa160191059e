#!/usr/bin/python3
"""Reference values of the feature statistics of the classification dialog,
computed by Debian's python3-scipy on the 2 x k presence tables of random
feature-by-class counts, written to tests/fixtures/classify/feature_stats.csv
(committed, so the tests need no scipy). Run from the checkout:
    /usr/bin/python3 tools/make_feature_stats_reference.py

Per feature: the class sizes n_j and the cases O_j of each class holding it
(';'-joined), df = sum of O_j, N = sum of n_j; the global chi-square and P of
chi2_contingency([O, n - O], correction=False); the best classes (highest
O_j / n_j, every class at that share); the chi-square of the best class
against the rest (chi2_contingency of [[A, B], [C, D]] without correction)
and chi2.sf(x, 1); the biserial sqrt(p(1 - p)) * phi / norm.pdf(norm.isf(q)),
q = min(p, 1 - p) (0.49 when p is 0.5). A feature held by no case or by
every case has the values 0, 1, 0, 1, 0."""
import os

import numpy as np
from scipy.stats import chi2, chi2_contingency, norm

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fixtures', 'classify',
                   'feature_stats.csv')
rng = np.random.default_rng(20261212)


def row(sizes, observed):
    sizes = np.asarray(sizes, dtype=float)
    observed = np.asarray(observed, dtype=float)
    n, df = sizes.sum(), observed.sum()
    shares = observed / sizes
    best = [j for j in range(len(sizes)) if shares[j] == shares.max()]
    if df == 0 or df == n:
        stats = (0.0, 1.0, 0.0, 1.0, 0.0)
    else:
        g = chi2_contingency(np.vstack([observed, sizes - observed]), correction=False)
        a = observed[best[0]]
        b = sizes[best[0]] - a
        c = df - a
        d = n - a - b - c
        m = chi2_contingency(np.array([[a, b], [c, d]]), correction=False)[0]
        phi = np.sqrt(m / n)
        p = a / n
        q = 0.49 if p == 0.5 else min(p, 1 - p)
        biserial = np.sqrt(p * (1 - p)) * phi / norm.pdf(norm.isf(q))
        stats = (g[0], g[1], m, chi2.sf(m, 1), biserial)
    return [';'.join(str(int(x)) for x in sizes), ';'.join(str(int(x)) for x in observed),
            ';'.join(str(j) for j in best)] + [repr(float(x)) for x in stats]


def main():
    rows = []
    # Three classes: random features, ties, and df = 0 and df = N.
    sizes3 = [50, 80, 70]
    for _ in range(40):
        rate = rng.uniform(0.02, 0.9, 3)
        rows.append(row(sizes3, [rng.binomial(s, r) for s, r in zip(sizes3, rate)]))
    rows += [row(sizes3, [0, 0, 0]), row(sizes3, sizes3), row(sizes3, [10, 16, 3]), row(sizes3, [5, 16, 14]),
             row(sizes3, [1, 0, 0])]
    # Two classes, one with p exactly 0.5 in the best class's table.
    rows += [row([100, 100], [100, 30]), row([100, 100], [40, 40]), row([100, 100], [7, 93])]
    # Five classes of unequal size, a few larger tables.
    sizes5 = [400, 1200, 35, 900, 2465]
    for _ in range(20):
        rate = rng.uniform(0.001, 0.6, 5)
        rows.append(row(sizes5, [rng.binomial(s, r) for s, r in zip(sizes5, rate)]))
    with open(OUT, 'w') as f:
        f.write('sizes,observed,best,global_chi2,global_p,max_chi2,max_p,biserial\n')
        for r in rows:
            f.write(','.join(r) + '\n')


main()
