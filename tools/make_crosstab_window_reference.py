#!/usr/bin/python3
"""Writes the reference statistics of the crosstab window test's data file.

Run with Debian's interpreter (python3-scipy):
    /usr/bin/python3 tools/make_crosstab_window_reference.py
It writes tests/fixtures/crosstab/window_reference.csv:
    keyword,stat,value,p
for the keywords of the ten cases below (every word is a keyword), by the
cross-tabulation variable AGE, tabulating keyword frequencies:
  chi2   chisquare of the keyword's frequencies per AGE group against
         n_g / N x L; p is its upper-tail P
  tau-b  kendalltau (asymptotic) of AGE and the relative frequency f / w
         over every case (0 where the keyword is absent); p is two-sided
  r      pearsonr of the same; p is two-sided
The test builds the same data file (CASES in tests/mainwin/ui/
crosstab_page_test.cpp).
"""
import csv
import os

import numpy as np
from scipy import stats

CASES = [
    (20, "cat dog"),
    (30, "cat cat bird"),
    (40, "dog"),
    (50, "cat bird bird"),
    (60, "dog dog fish"),
    (70, "bird"),
    (20, "cat fish"),
    (40, "bird dog dog"),
    (60, "cat"),
    (70, "bird bird fish"),
]

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "crosstab",
                   "window_reference.csv")


def main():
    words = [t.upper().split() for _, t in CASES]
    ages = np.array([a for a, _ in CASES], dtype=float)
    keywords = sorted({w for ws in words for w in ws})
    groups = sorted(set(ages))
    n_g = np.array([np.sum(ages == g) for g in groups], dtype=float)
    n = len(CASES)
    rows = []
    for k in keywords:
        f = np.array([ws.count(k) for ws in words], dtype=float)
        w = np.array([len(ws) for ws in words], dtype=float)
        observed = np.array([f[ages == g].sum() for g in groups])
        total = f.sum()
        expected = n_g / n * total
        chi = stats.chisquare(observed, expected)
        rows.append((k, "chi2", chi.statistic, chi.pvalue))
        y = f / w
        tau = stats.kendalltau(ages, y, variant="b", method="asymptotic")
        rows.append((k, "tau-b", tau.statistic, tau.pvalue))
        r = stats.pearsonr(ages, y)
        rows.append((k, "r", r.statistic, r.pvalue))
    with open(OUT, "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(["keyword", "stat", "value", "p"])
        for k, s, v, p in rows:
            writer.writerow([k, s, repr(float(v)), repr(float(p))])


if __name__ == "__main__":
    main()
