#!/usr/bin/python3
"""Writes the reference values of the agreement coefficients.

Run with Debian's interpreter (python3-sklearn, python3-statsmodels):
    OPENBLAS_NUM_THREADS=1 /usr/bin/python3 tools/make_agreement_reference.py
It writes, under tests/fixtures/agreement/:
  matrices.csv   id,row,values: each matrix, one case a line, the values of
                 its text variables separated by spaces (Python's shortest
                 round-trip form)
  reference.csv  id,statistic,missing,value
  window.csv     keyword,statistic,text: the agreement column that the
                 crosstab page shows for the window test's data file (its
                 cases are WINDOW below; keyword frequency per case and
                 text variable)

A matrix is cases x text variables: a keyword's value in each case and text
variable. Every pair of text variables (c < f) gives one pair per case, and
all pairs are stacked: y1 holds the first members, y2 the second. The
values are mapped to their rank among the distinct values of the matrix
(sklearn takes categories, not continuous values; the coefficients depend
only on the categories and their order).

Every value comes from the libraries, never from a copy of our formulas:
  pct          sklearn accuracy_score(y1, y2) x 100
  kappa        sklearn cohen_kappa_score(y1, y2)
  pi           cohen_kappa_score on both orders stacked (checked equal to
               statsmodels fleiss_kappa(aggregate_raters(M)[0], 'fleiss'))
  free_nominal statsmodels fleiss_kappa(..., method='randolph')
  r            cohen_kappa_score on both orders stacked, weights='quadratic'
  r_bar        cohen_kappa_score(y1, y2, weights='quadratic')
  icc, f_rows, f_cols  from statsmodels anova_lm of ols('y ~ C(case) + C(var)'):
               (MSrows - MSerr) / (MSrows + (k - 1) MSerr), the F ratio of
               the cases, the F ratio of the text variables
A result that the library cannot give (nan, infinite) is written as missing.
Free ordinal has no library function; the tests check it on a hand-computed
fixture.
"""
import csv
import math
import os
import random
import warnings

import numpy as np
import pandas as pd
import statsmodels.formula.api as smf
from sklearn.metrics import accuracy_score, cohen_kappa_score
from statsmodels.stats.anova import anova_lm
from statsmodels.stats.inter_rater import aggregate_raters, fleiss_kappa

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "agreement")


def presence(rng, n, t, p, agree):
    """0/1 values: a case's presence in the first variable, copied by the
    others with probability `agree`."""
    rows = []
    for _ in range(n):
        base = 1.0 if rng.random() < p else 0.0
        rows.append([base if rng.random() < agree else (1.0 if rng.random() < p else 0.0) for _ in range(t)])
    return rows


def weighted(rng, n, t, p, levels, step, agree):
    """Weighted frequencies: 0 or a multiple of step up to levels steps."""
    rows = []
    for _ in range(n):
        base = rng.randint(1, levels) * step if rng.random() < p else 0.0
        row = []
        for _ in range(t):
            if rng.random() < agree:
                row.append(base)
            else:
                row.append(rng.randint(1, levels) * step if rng.random() < p else 0.0)
        rows.append(row)
    return rows


def matrices():
    rng = random.Random(4711)
    out = [
        (1, presence(rng, 12, 2, 0.5, 0.7)),
        (2, presence(rng, 40, 3, 0.4, 0.6)),
        (3, presence(rng, 100, 4, 0.3, 0.8)),
        (4, weighted(rng, 200, 2, 0.6, 6, 1 / 3, 0.5)),
        (5, weighted(rng, 500, 3, 0.5, 4, 0.5, 0.6)),
        (6, presence(rng, 300, 11, 0.35, 0.75)),
        (7, weighted(rng, 2000, 2, 0.9, 600, 0.37, 0.3)),  # more than 255 distinct values
        (8, weighted(rng, 1000, 4, 0.4, 5, 1.0, 0.7)),
        (9, weighted(rng, 60, 11, 0.5, 3, 0.7, 0.5)),
        (10, presence(rng, 2000, 3, 0.05, 0.5)),
        (11, weighted(rng, 150, 3, 0.3, 2, 1.0, 0.0)),  # no agreement beyond chance
    ]
    # Edge matrices.
    # The second variable never shows 0: they agree in 5 of 8 cases.
    out.append((20, [[0, 1], [1, 1], [1, 1], [1, 1], [2, 2], [2, 2], [2, 1], [0, 1]]))
    # Always agree, with 0 and 1 both present.
    out.append((21, [[v, v] for v in (0, 1, 1, 0, 1, 0, 0, 1, 1, 1)]))
    # Present everywhere: one category.
    out.append((22, [[1, 1, 1] for _ in range(9)]))
    # No pair agrees.
    out.append((23, [[0, 1], [1, 0], [0, 1], [1, 0], [2, 0]]))
    # Three variables that always agree on a value per case.
    out.append((24, [[v, v, v] for v in (0, 2, 1, 0, 2, 2, 1)]))
    return [(i, [[float(v) for v in row] for row in m]) for i, m in out]


def finite(x):
    return x is not None and math.isfinite(x)


def stacked_pairs(m):
    y1, y2 = [], []
    t = m.shape[1]
    for c in range(t):
        for f in range(c + 1, t):
            y1.append(m[:, c])
            y2.append(m[:, f])
    return np.concatenate(y1), np.concatenate(y2)


def reference(m):
    values = np.unique(m)
    codes = np.searchsorted(values, m)
    y1, y2 = stacked_pairs(codes)
    both1, both2 = np.concatenate([y1, y2]), np.concatenate([y2, y1])
    res = {}
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        res["pct"] = accuracy_score(y1, y2) * 100
        res["kappa"] = cohen_kappa_score(y1, y2)
        res["pi"] = cohen_kappa_score(both1, both2)
        table = aggregate_raters(codes)[0]
        fleiss = fleiss_kappa(table, method="fleiss")
        if finite(res["pi"]) or finite(fleiss):
            assert abs(res["pi"] - fleiss) < 1e-12, (res["pi"], fleiss)
        res["free_nominal"] = fleiss_kappa(table, method="randolph") if table.shape[1] > 1 else float("nan")
        res["r"] = cohen_kappa_score(both1, both2, weights="quadratic")
        res["r_bar"] = cohen_kappa_score(y1, y2, weights="quadratic")
        n, k = m.shape
        frame = pd.DataFrame({
            "y": m.reshape(-1),
            "case": np.repeat(np.arange(n), k),
            "var": np.tile(np.arange(k), n),
        })
        try:
            anova = anova_lm(smf.ols("y ~ C(case) + C(var)", data=frame).fit())
            ms_rows = anova.loc["C(case)", "mean_sq"]
            ms_err = anova.loc["Residual", "mean_sq"]
            # A residual within rounding of the fit is none.
            total = anova["sum_sq"].sum()
            if anova.loc["Residual", "sum_sq"] <= 1e-20 * total:
                ms_err = 0.0
            den = ms_rows + (k - 1) * ms_err
            res["icc"] = (ms_rows - ms_err) / den if den != 0 else float("nan")
            res["f_rows"] = ms_rows / ms_err if ms_err != 0 else float("nan")
            res["f_cols"] = anova.loc["C(var)", "mean_sq"] / ms_err if ms_err != 0 else float("nan")
        except Exception:
            res["icc"] = res["f_rows"] = res["f_cols"] = float("nan")
        if np.all(m == m.flat[0]):
            res["icc"] = res["f_rows"] = res["f_cols"] = float("nan")
    return res


# The window test's cases: the texts of its two text variables. "note" is in
# every text once, so its coefficients other than "% Agree" are missing.
WINDOW = [
    ("note cat dog", "note cat"), ("note cat cat", "note cat dog"), ("note dog bird", "note dog bird"),
    ("note bird", "note bird"), ("note cat bird", "note bird"), ("note dog", "note dog cat"),
    ("note fish", "note fish"), ("note cat dog", "note dog"), ("note bird bird", "note bird"),
    ("note dog", "note fish"),
]


def write_window(path):
    with open(path, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["keyword", "statistic", "text"])
        for word in ("bird", "cat", "dog", "fish", "note"):
            m = np.array([[t.split().count(word) for t in case] for case in WINDOW], dtype=float)
            res = reference(m)
            for name in ("pct", "kappa"):
                v = res[name]
                if not finite(v):
                    text = ""
                elif name == "pct":
                    text = "%8.1f%%" % v
                else:
                    text = "%9.3f" % v
                w.writerow([word.upper(), name, text])


def main():
    os.makedirs(OUT, exist_ok=True)
    write_window(os.path.join(OUT, "window.csv"))
    with open(os.path.join(OUT, "matrices.csv"), "w", newline="") as fm, \
            open(os.path.join(OUT, "reference.csv"), "w", newline="") as fr:
        wm = csv.writer(fm, lineterminator="\n")
        wr = csv.writer(fr, lineterminator="\n")
        wm.writerow(["id", "row", "values"])
        wr.writerow(["id", "statistic", "missing", "value"])
        for ident, rows in matrices():
            for r, row in enumerate(rows):
                wm.writerow([ident, r, " ".join(repr(v) for v in row)])
            res = reference(np.array(rows, dtype=float))
            for name in ("pct", "kappa", "pi", "free_nominal", "r", "r_bar", "icc", "f_rows", "f_cols"):
                v = res[name]
                ok = finite(v)
                wr.writerow([ident, name, 0 if ok else 1, repr(float(v)) if ok else ""])


if __name__ == "__main__":
    main()
