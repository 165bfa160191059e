#!/usr/bin/python3
"""Writes the reference values of the scaling maps and the correspondence analysis.

Run with Debian's interpreter (python3-numpy, python3-scipy, python3-sklearn):
    /usr/bin/python3 tools/make_maps_reference.py
It writes, under tests/fixtures/maps/, CSV files of rows name,row,col,value
(1-based row and column of a matrix; a single value has row 1 and col 1):
  smacof.csv        dissimilarities D, starts X0 (2-D) and Y0 (3-D), the
                    configurations after k iterations of sklearn's smacof
                    (X2, X10, X50, Y10) and their stress-1 (stressX2, ...)
  classical.csv     dissimilarities D of points in 6-D, the 2 and 3 leading
                    eigenvectors of the double-centred -D²/2 from numpy's eigh,
                    each divided by its component of largest magnitude
  correlation.csv   D, configurations X (2-D) and Y (3-D), numpy.corrcoef of
                    dissimilarity and distance with n // 2 zero pairs appended
  ca_table1..5.csv  counts F, eigenvalues eig, standard coordinates of rows
                    (rowstd) and columns (colstd), from numpy's SVD of the
                    standardised residuals
  ca_report.csv     the counts of a 3 x 4 table, and ca_report.txt the whole
                    report expected for it (labels below), written from this
                    script's own decomposition with the report's formats
  ca_window_report.txt  the report of the correspondence-analysis window's
                    test data file: keywords ALPHA, BETA, GAMMA by the AGE
                    groups 20, 30, 40, 50 with the counts CA_WINDOW_COUNTS
                    (the window test writes one case per group, each word
                    repeated its count of times)

Every value comes from numpy, scipy or sklearn, never from our code.
"""
import csv
import os

import numpy as np
from scipy.spatial.distance import pdist, squareform
from sklearn.manifold import smacof

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "maps")

REPORT_KEYWORDS = ["alpha", "beta", "gamma"]
REPORT_GROUPS = ["North", "South", "East", "West"]


def write(name, items):
    """items: list of (name, matrix or scalar)."""
    with open(os.path.join(OUT, name), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["name", "row", "col", "value"])
        for key, value in items:
            m = np.atleast_2d(np.asarray(value, dtype=float))
            for i in range(m.shape[0]):
                for j in range(m.shape[1]):
                    w.writerow([key, i + 1, j + 1, repr(float(m[i, j]))])


def stress1(d, x):
    """sqrt(sum over i > j of (D - D^)^2 / sum of D^2), D the distances of x."""
    dist = pdist(x)
    target = squareform(d, checks=False)
    den = (dist ** 2).sum()
    return 0.0 if den == 0 else np.sqrt(((dist - target) ** 2).sum() / den)


def noisy_dissimilarities(rng, n, dims):
    pts = rng.normal(size=(n, dims))
    d = squareform(pdist(pts))
    noise = rng.uniform(0, 0.3, size=(n, n))
    d = d + (noise + noise.T) / 2
    np.fill_diagonal(d, 0)
    return d


def run_smacof(d, x0, k):
    x, _ = smacof(d, metric=True, n_components=x0.shape[1], init=x0, n_init=1, max_iter=k,
                  eps=-1e300, normalized_stress=False)
    return x


def make_smacof(rng):
    n = 14
    d = noisy_dissimilarities(rng, n, 4)
    x0 = rng.uniform(size=(n, 2)) * 10 - 5
    y0 = rng.uniform(size=(n, 3)) * 10 - 5
    items = [("D", d), ("X0", x0), ("Y0", y0)]
    for k in (2, 10, 50):
        x = run_smacof(d, x0, k)
        items += [("X%d" % k, x), ("stressX%d" % k, stress1(d, x))]
    y = run_smacof(d, y0, 10)
    items += [("Y10", y), ("stressY10", stress1(d, y))]
    write("smacof.csv", items)


def leading(b, p):
    values, vectors = np.linalg.eigh(b)
    out = vectors[:, ::-1][:, :p].copy()
    for k in range(p):
        out[:, k] /= out[np.argmax(np.abs(out[:, k])), k]
    return values[::-1][:p], out


def make_classical(rng):
    n = 40
    pts = rng.normal(size=(n, 6)) * np.array([10, 6, 3, 1, 0.5, 0.2])
    d = squareform(pdist(pts))
    b = -d ** 2 / 2
    b = b - b.mean(axis=1, keepdims=True) - b.mean(axis=0, keepdims=True) + b.mean()
    v2, e2 = leading(b, 2)
    v3, e3 = leading(b, 3)
    write("classical.csv", [("D", d), ("values", v3), ("vec2", e2), ("vec3", e3)])


def make_correlation(rng):
    n = 13
    d = noisy_dissimilarities(rng, n, 3)
    x = rng.uniform(size=(n, 2)) * 10 - 5
    y = rng.uniform(size=(n, 3)) * 10 - 5
    iu = np.triu_indices(n, 1)
    zeros = np.zeros(n // 2)

    def corr(c):
        return np.corrcoef(np.concatenate([d[iu], zeros]), np.concatenate([pdist(c), zeros]))[0, 1]

    write("correlation.csv", [("D", d), ("X", x), ("Y", y), ("r2", corr(x)), ("r3", corr(y))])


def correspondence(f):
    """Eigenvalues, total inertia and standard coordinates of rows and columns."""
    p = f / f.sum()
    r = p.sum(axis=1)
    c = p.sum(axis=0)
    s = (p - np.outer(r, c)) / np.sqrt(np.outer(r, c))
    u, sv, vt = np.linalg.svd(s, full_matrices=False)
    axes = max(0, min(f.shape[0] - 1, f.shape[1] - 1, 3))
    rowstd = u[:, :axes] / np.sqrt(r)[:, None]
    colstd = vt.T[:, :axes] / np.sqrt(c)[:, None]
    return sv[:axes] ** 2, (sv ** 2).sum(), rowstd, colstd


def make_ca_tables(rng):
    for k, (n, m) in enumerate([(6, 4), (8, 5), (5, 9), (12, 3), (7, 7)], start=1):
        f = rng.poisson(6, size=(n, m)).astype(float) + 1
        eig, _, rowstd, colstd = correspondence(f)
        write("ca_table%d.csv" % k, [("F", f), ("eig", eig), ("rowstd", rowstd), ("colstd", colstd)])


CA_WINDOW_COUNTS = [[12, 3, 7, 1], [2, 15, 4, 6], [5, 5, 11, 9]]
CA_WINDOW_KEYWORDS = ["ALPHA", "BETA", "GAMMA"]
CA_WINDOW_GROUPS = ["20", "30", "40", "50"]


def report_lines(f, keywords=REPORT_KEYWORDS, groups=REPORT_GROUPS):
    eig, total, rowstd, colstd = correspondence(f)
    # Each axis points so that the group of largest |coordinate| (the first
    # of equals) is positive; the keywords follow.
    for k in range(len(eig)):
        if colstd[np.argmax(np.abs(colstd[:, k])), k] < 0:
            colstd[:, k] *= -1
            rowstd[:, k] *= -1
    lines = ["", "EIGENVALUES", "", "   Eigenvalues     Percentages    Cumul. Percent",
             "   -----------     -----------    --------------"]
    cum = 0.0
    for v in eig:
        cum += v
        lines.append("%12.3f %15.3f %16.3f" % (v, v / total * 100, cum / total * 100))
    for heading, labels, coords in (("VARIABLES COORDINATES", groups, colstd),
                                    ("WORDS/CATEGORIES COORDINATES", keywords, rowstd)):
        lines += ["", heading, "", "          Item.        Axes 1  Axes 2  Axes 3",
                  "   ------------------  ------  ------  ------"]
        for label, row in zip(labels, coords):
            lines.append("   " + label.ljust(18) + "".join(" %7.3f" % v for v in row))
    return lines


def make_ca_report():
    f = np.array([[12, 3, 7, 1], [2, 15, 4, 6], [5, 5, 11, 9]], dtype=float)
    write("ca_report.csv", [("F", f)])
    with open(os.path.join(OUT, "ca_report.txt"), "w", newline="") as out:
        out.write("\n".join(report_lines(f)) + "\n")


def make_ca_window_report():
    f = np.array(CA_WINDOW_COUNTS, dtype=float)
    with open(os.path.join(OUT, "ca_window_report.txt"), "w", newline="") as out:
        out.write("\n".join(report_lines(f, CA_WINDOW_KEYWORDS, CA_WINDOW_GROUPS)) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261212)
    make_smacof(rng)
    make_classical(rng)
    make_correlation(rng)
    make_ca_tables(rng)
    make_ca_report()
    make_ca_window_report()


if __name__ == "__main__":
    main()
