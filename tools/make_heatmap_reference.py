#!/usr/bin/python3
"""Writes the reference values of the heat map's similarities and clusterings.

Run with Debian's interpreter (python3-numpy, python3-scipy, python3-sklearn):
    /usr/bin/python3 tools/make_heatmap_reference.py
It writes tests/fixtures/maps/heatmap.csv, rows name,row,col,value (1-based):
  counts   a 30 x 9 keyword-by-group table of counts from a fixed seed
  totals   1 x 9, each group's total (its words: above the column's sum)
  rowcos   sklearn's cosine_similarity of the normalised table's rows
  colcos   the same for its columns
  rowcoph  the cophenetic distance of every pair of rows of scipy's
           linkage(X, 'average', metric='cosine') by scipy's cophenet
  colcoph  the same for the columns
The normalised table X divides every column by its group's total. The seed
is one where no two distances are equal, so the trees do not depend on how
ties are broken.
"""
import csv
import os

import numpy as np
from scipy.cluster.hierarchy import cophenet, linkage
from scipy.spatial.distance import pdist, squareform
from sklearn.metrics.pairwise import cosine_similarity

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "maps")
ROWS, COLS = 30, 9


def table(seed):
    rng = np.random.default_rng(seed)
    counts = rng.poisson(rng.uniform(0.5, 8.0, size=(ROWS, 1)) * rng.uniform(0.3, 2.0, size=(1, COLS)))
    counts[:, 0] += 1  # no row of zeros
    totals = counts.sum(axis=0) + rng.integers(5, 60, size=COLS)
    return counts.astype(float), totals.astype(float)


def distinct(x):
    for d in (pdist(x, "cosine"), pdist(x.T, "cosine")):
        if len(np.unique(np.round(d, 9))) != len(d):
            return False
    return True


def main():
    seed = 1
    while True:
        counts, totals = table(seed)
        x = counts / totals
        if distinct(x):
            break
        seed += 1
    rows = []

    def put(name, m):
        m = np.atleast_2d(m)
        for i in range(m.shape[0]):
            for j in range(m.shape[1]):
                rows.append([name, i + 1, j + 1, repr(float(m[i, j]))])

    put("counts", counts)
    put("totals", totals.reshape(1, -1))
    put("rowcos", cosine_similarity(x))
    put("colcos", cosine_similarity(x.T))
    put("rowcoph", squareform(cophenet(linkage(x, "average", metric="cosine"))))
    put("colcoph", squareform(cophenet(linkage(x.T, "average", metric="cosine"))))
    with open(os.path.join(OUT, "heatmap.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["name", "row", "col", "value"])
        w.writerows(rows)


if __name__ == "__main__":
    main()
