#!/usr/bin/python3
"""Writes the reference values of the crosstab's association statistics.

Run with Debian's interpreter (python3-scipy):
    /usr/bin/python3 tools/make_crosstab_reference.py
It writes, under tests/fixtures/crosstab/:
  tables.csv     the generator parameters of each table (the C++ test makes
                 the same cases with the same generator, below)
  reference.csv  table,kind,stat,missing,value,p: every statistic of every
                 table and value kind, with its one-tailed P (upper-tail P
                 for chi-square, G2 and F)

A table is N cases, each with a value x of one cross-tabulation variable, a
keyword "kw" present or not with a frequency f, and the case's word total w.
Value kinds: 0 case occurrence (y = 1 when present), 1 keyword frequency
(y = f), 2 relative frequency (y = f / w; chi-square and G2 use f).

Every value comes from scipy, never from a copy of our formulas:
  chi-square, G2    chi2_contingency of [present; absent] x groups
                    (occurrence), chisquare / power_divergence of the
                    frequencies against n_g / N x L (frequency)
  F                 f_oneway over the groups of x (missing above 256 groups)
  ordinal types     from kendalltau: tau-b, tau-c, and S = C - D recovered
                    from tau-b; tau-a = S / n0, Somers' D = S / mean of the
                    untied-pair counts, Dxy = S / (n0 - ties on y) (checked
                    against somersd(y, x)), Dyx = S / (n0 - ties on x)
                    (somersd(x, y)), gamma = S / (n0 - n1 - n2 + n3);
                    P = half the two-sided asymptotic P of kendalltau
  Spearman, Pearson spearmanr, pearsonr; P = half the two-sided P
"""
import csv
import math
import os

import numpy as np
from scipy import stats

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "crosstab")

MASK = (1 << 64) - 1

# id, n, kx, xoffset, xstep, permille present, maxfreq, fscale, seed
TABLES = [
    (1, 40, 3, 1, 1, 500, 3, 1, 11),
    (2, 60, 5, -2, 1, 300, 5, 1, 12),
    (3, 100, 4, 0.5, 0.25, 700, 2, 1, 13),
    (4, 150, 8, -10, 3, 200, 6, 0.5, 14),
    (5, 200, 2, 1, 1, 400, 4, 1, 15),
    (6, 80, 40, 0, 1.5, 600, 8, 1, 16),
    (7, 120, 6, 900000, 50000, 100, 3, 1, 17),
    (8, 300, 10, -5, 1, 850, 10, 1, 18),
    (9, 500, 12, 0, 1, 50, 2, 1, 19),
    (10, 1000, 300, 0, 1, 400, 3, 1, 20),
    (11, 1300, 7, 1, 1, 450, 4, 1, 21),
    (12, 50000, 9, 1, 1, 300, 5, 1, 22),
    (13, 50000, 2000, 0, 0.5, 600, 12, 1, 23),
]


def generate(n, kx, xoffset, xstep, permille, maxfreq, fscale, seed):
    """The cases of a table: x, present, f, w (same sequence as the C++ test)."""
    s = seed & MASK
    x = np.empty(n)
    f = np.empty(n)
    w = np.empty(n)
    for i in range(n):
        r = []
        for _ in range(4):
            s = (s * 6364136223846793005 + 1442695040888963407) & MASK
            r.append(s >> 33)
        x[i] = xoffset + (r[0] % kx) * xstep
        present = (r[1] % 1000) < permille
        f[i] = (1 + r[2] % maxfreq) * fscale if present else 0.0
        w[i] = f[i] + 1 + r[3] % 90
    return x, f, w


def tie_pairs(a):
    _, counts = np.unique(a, return_counts=True, axis=0)
    counts = counts.astype(np.int64)
    return int(np.sum(counts * (counts - 1) // 2))


def rows_of_table(tid, x, f, w):
    rows = []
    n = len(x)
    groups = np.unique(x)
    ng = np.array([np.sum(x == g) for g in groups], dtype=float)
    present = (f > 0).astype(float)
    for kind in (0, 1, 2):
        y = present if kind == 0 else (f if kind == 1 else f / w)
        # Chi-square and G2 from the crosstab row.
        obs = np.array([np.sum(present[x == g]) if kind == 0 else np.sum(f[x == g]) for g in groups])
        L = obs.sum()
        if kind == 0:
            tab = np.vstack([obs, ng - obs])
            c2 = stats.chi2_contingency(tab, correction=False)
            g2 = stats.chi2_contingency(tab, correction=False, lambda_="log-likelihood")
            rows.append((tid, kind, 1, 0, c2[0], c2[1]))
            rows.append((tid, kind, 2, 0, g2[0], g2[1]))
        else:
            exp = ng / n * L
            c2 = stats.chisquare(obs, f_exp=exp)
            g2 = stats.power_divergence(obs, f_exp=exp, lambda_="log-likelihood")
            rows.append((tid, kind, 1, 0, c2.statistic, c2.pvalue))
            rows.append((tid, kind, 2, 0, g2.statistic, g2.pvalue))
        # F.
        if len(groups) <= 256:
            fo = stats.f_oneway(*[y[x == g] for g in groups])
            rows.append((tid, kind, 3, 0, fo.statistic, fo.pvalue))
        else:
            rows.append((tid, kind, 3, 1, 0, 0))
        # Ordinal types.
        tb = stats.kendalltau(x, y, variant="b", method="asymptotic")
        tc = stats.kendalltau(x, y, variant="c", method="asymptotic")
        assert abs(tb.pvalue - tc.pvalue) < 1e-12
        n0 = n * (n - 1) // 2
        n1 = tie_pairs(x)
        n2 = tie_pairs(y)
        n3 = tie_pairs(np.column_stack([x, y]))
        S = round(tb.statistic * math.sqrt((n0 - n1) * (n0 - n2)))
        assert abs(S - tb.statistic * math.sqrt((n0 - n1) * (n0 - n2))) < 1e-3
        dxy = S / (n0 - n2)
        dyx = S / (n0 - n1)
        if n <= 2000:
            assert abs(stats.somersd(y, x).statistic - dxy) < 1e-12
            assert abs(stats.somersd(x, y).statistic - dyx) < 1e-12
        p = tb.pvalue / 2
        values = [S / n0, tb.statistic, tc.statistic, S / (((n0 - n1) + (n0 - n2)) / 2), dxy, dyx,
                  S / (n0 - n1 - n2 + n3)]
        for k, v in enumerate(values):
            rows.append((tid, kind, 4 + k, 0, v, p))
        sp = stats.spearmanr(x, y)
        pr = stats.pearsonr(x, y)
        rows.append((tid, kind, 11, 0, sp.correlation, sp.pvalue / 2))
        rows.append((tid, kind, 12, 0, pr[0], pr[1] / 2))
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "tables.csv"), "w", newline="") as fh:
        wr = csv.writer(fh, lineterminator="\n")
        wr.writerow(["table", "n", "kx", "xoffset", "xstep", "permille", "maxfreq", "fscale", "seed"])
        for t in TABLES:
            wr.writerow([repr(v) if isinstance(v, float) else v for v in t])
    rows = []
    for (tid, n, kx, xo, xs, pm, mf, fs, seed) in TABLES:
        x, f, w = generate(n, kx, xo, xs, pm, mf, fs, seed)
        rows.extend(rows_of_table(tid, x, f, w))
    with open(os.path.join(OUT, "reference.csv"), "w", newline="") as fh:
        wr = csv.writer(fh, lineterminator="\n")
        wr.writerow(["table", "kind", "stat", "missing", "value", "p"])
        for r in rows:
            wr.writerow([r[0], r[1], r[2], r[3], repr(float(r[4])), repr(float(r[5]))])
    print(f"{len(rows)} reference rows")


if __name__ == "__main__":
    main()
