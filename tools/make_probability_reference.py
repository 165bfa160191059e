#!/usr/bin/python3
"""Writes the reference values of the probability functions.

Run with Debian's interpreter (python3-scipy):
    /usr/bin/python3 tools/make_probability_reference.py
It writes, under tests/fixtures/probability/:
  reference.csv         function,a,b,c,expected  (one row per call)
  rank_concordance.csv  pair counts of a rank statistic and its one-tailed P

Every expected value comes from scipy, never from a copy of our formulas.
"""
import csv
import math
import os

import numpy as np
from scipy import special, stats

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "probability")


def rows_reference():
    rows = []
    for x in [0.5, 1, 1.5, 2, 3.7, 10, 100, 1000, 50000, 500000]:
        rows.append(("gammaln", x, 0, 0, special.gammaln(x)))
    for a, b, x in [(0.5, 0.5, 0.3), (2, 3, 0.4), (10, 0.5, 0.9), (0.5, 10, 0.01),
                    (500, 20, 0.95), (50000, 0.5, 0.99999), (3000, 4000, 0.43)]:
        rows.append(("betai", a, b, x, special.betainc(a, b, x)))
    for df in [1, 2, 5, 30, 1000, 20000, 100000, 1000000]:
        for t in [0.1, 1, 2, 5, 10]:
            rows.append(("t", t, df, 0, stats.t.sf(t, df)))
    # One-tailed P of a correlation: the exact null distribution of r is a
    # beta distribution on [-1, 1] (as in scipy.stats.pearsonr).
    for n in [5, 30, 1000, 50000]:
        for r in [0.05, 0.3, 0.7, -0.2]:
            ab = n / 2 - 1
            rows.append(("corr", n, r, 0, stats.beta(ab, ab, loc=-1, scale=2).sf(abs(r))))
    for df1 in [1, 3, 10, 200]:
        for df2 in [5, 50, 1000, 100000]:
            for F in [0.5, 1, 2.5, 8]:
                rows.append(("f", F, df1, df2, stats.f.sf(F, df1, df2)))
    for df in [1, 2, 3, 5, 30, 1000, 2000, 5000, 20000, 100000, 1000000]:
        for q in [1e-12, 0.001, 0.3, 0.5, 0.9, 0.99, 1 - 1e-9]:
            c = float(stats.chi2.isf(q, df))
            rows.append(("chi2", df, c, 0, stats.chi2.sf(c, df)))
    for z in [0, 0.3, 1, 1.96, 2.5, 3, 5, 8, -2]:
        rows.append(("normal", z, 0, 0, stats.norm.sf(abs(z))))
    return rows


def pair_counts(x, y):
    """Concordant, discordant and tied pairs of two integer series."""
    xs, xi = np.unique(x, return_inverse=True)
    ys, yi = np.unique(y, return_inverse=True)
    t = np.zeros((len(xs), len(ys)), dtype=np.int64)
    np.add.at(t, (xi, yi), 1)
    c = d = 0
    for i in range(t.shape[0]):
        below = t[i + 1:, :]
        for j in range(t.shape[1]):
            c += int(t[i, j]) * int(below[:, j + 1:].sum())
            d += int(t[i, j]) * int(below[:, :j].sum())
    rx, ry = t.sum(axis=1), t.sum(axis=0)
    tied_x = int((rx * (rx - 1) // 2).sum())
    tied_y = int((ry * (ry - 1) // 2).sum())
    # Sum over the cases of f(f - 1), f = later cases tied with it: per tie
    # group of size k that is k(k - 1)(k - 2) / 3.
    sum_x = int((rx * (rx - 1) * (rx - 2)).sum()) // 3
    sum_y = int((ry * (ry - 1) * (ry - 2)).sum()) // 3
    return c, d, tied_x, tied_y, sum_x, sum_y


def rows_rank_concordance():
    rng = np.random.default_rng(20240611)
    rows = []
    for n, kx, ky, strength in [(10, 3, 4, 1), (50, 4, 5, 1), (500, 5, 6, 0), (1291, 6, 7, 1),
                                (1292, 6, 7, 1), (2000, 5, 9, 1), (10000, 4, 6, 0), (50000, 6, 8, 0),
                                (50000, 3, 3, 0), (3000, 4, 1, 2)]:
        x = rng.integers(0, kx, n)
        noise = rng.integers(0, ky * 6, n)
        # strength 0: independent apart from chance; 1: a weak trend;
        # 2: a faint monotone trend (P near 0.001).
        if strength == 2:
            y = (x + rng.integers(0, 60, n)) // 8
        elif strength == 1:
            y = (x + noise) // 6 % ky
        else:
            y = noise % ky
        c, d, tx, ty, sx, sy = pair_counts(x, y)
        res = stats.kendalltau(x, y, variant="b", method="asymptotic")
        h = n * (n - 1) // 2
        tau_b = (c - d) / math.sqrt((h - tx) * (h - ty))
        assert abs(tau_b - res.statistic) < 1e-12, (n, tau_b, res.statistic)
        rows.append((n, c, d, tx, ty, sx, sy, res.pvalue / 2))
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "reference.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["function", "a", "b", "c", "expected"])
        for name, a, b, c, e in rows_reference():
            w.writerow([name, repr(float(a)), repr(float(b)), repr(float(c)), repr(float(e))])
    with open(os.path.join(OUT, "rank_concordance.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["n", "concordant", "discordant", "tied_x", "tied_y", "tie_sum_x", "tie_sum_y", "p"])
        for row in rows_rank_concordance():
            w.writerow([str(v) for v in row[:-1]] + [repr(float(row[-1]))])


if __name__ == "__main__":
    main()
