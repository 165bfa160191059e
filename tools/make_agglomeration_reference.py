#!/usr/bin/python3
"""Writes the reference values of the group-average clustering.

Run with Debian's interpreter (python3-numpy, python3-scipy):
    /usr/bin/python3 tools/make_agglomeration_reference.py
It writes tests/fixtures/maps/agglomeration.csv, rows kind,i,j,value for a
random 150-item similarity matrix S (single-precision values from a fixed
seed, no two alike, so no result hinges on how ties are broken):
  S       i < j (1-based), the similarity s(i, j) as the integer k of
          s = k / 2^23 (exact in single precision)
  coph    i < j, the cophenetic distance of scipy's
          linkage(squareform(1 - S), 'average') by scipy's cophenet
  leaf    i = the position (1-based), j = the item at that position: the
          leaf order of the same tree when every merged cluster lists first
          the part holding the smaller item number (computed here from
          scipy's tree, not by scipy's dendrogram, whose order differs)
"""
import csv
import os

import numpy as np
from scipy.cluster.hierarchy import cophenet, linkage
from scipy.spatial.distance import squareform

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "maps")
N = 150


def similarity(n, seed):
    rng = np.random.default_rng(seed)
    s = np.zeros((n, n), dtype=np.float32)
    iu = np.triu_indices(n, 1)
    # Distinct multiples of 2^-23, exact in single precision.
    values = (rng.choice(2**23, size=len(iu[0]), replace=False) / 2.0**23).astype(np.float32)
    s[iu] = values
    s = s + s.T
    np.fill_diagonal(s, 1.0)
    return s


def leaf_order(z, n):
    """Leaves of scipy's tree, each node's part with the smaller item first."""
    members = {i: [i + 1] for i in range(n)}
    for k, row in enumerate(z):
        left, right = members.pop(int(row[0])), members.pop(int(row[1]))
        if min(right) < min(left):
            left, right = right, left
        members[n + k] = left + right
    (order,) = members.values()
    return order


def main():
    s = similarity(N, 20261212)
    d = 1.0 - s.astype(np.float64)
    np.fill_diagonal(d, 0.0)
    z = linkage(squareform(d, checks=False), method="average")
    _, coph = cophenet(z, squareform(d, checks=False))
    coph = squareform(coph)
    rows = []
    for i in range(N):
        for j in range(i + 1, N):
            rows.append(["S", i + 1, j + 1, int(round(float(s[i, j]) * 2**23))])
    for i in range(N):
        for j in range(i + 1, N):
            rows.append(["coph", i + 1, j + 1, "%.10g" % coph[i, j]])
    for pos, item in enumerate(leaf_order(z, N)):
        rows.append(["leaf", pos + 1, item, "0"])
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "agglomeration.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["kind", "i", "j", "value"])
        w.writerows(rows)


if __name__ == "__main__":
    main()
