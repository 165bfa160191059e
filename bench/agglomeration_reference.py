#!/usr/bin/python3
"""Times scipy's group-average clustering beside the agglomeration benches.

Run pinned to one core, with numpy's BLAS on one thread:
    taskset -c 2 env OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \\
        /usr/bin/python3 bench/agglomeration_reference.py matrices DIR
    taskset -c 2 env OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \\
        /usr/bin/python3 bench/agglomeration_reference.py cooccurrence DIR
"matrices" reads the S_<kind>_<n>.f32 files of maps_agglomeration_bench and
times linkage(squareform(1 - S), 'average'); "cooccurrence" reads the
cooccurrence_K<K>.txt files of maps_cooccurrence_bench (keyword-by-case
occurrence lists) and times pdist(X, 'jaccard') + linkage(..., 'average')
on the boolean keyword-by-case matrix X, and the sparse way: the
occurrence product X X' (scipy.sparse), Jaccard from its counts and
linkage(..., 'average'). Every figure is the median of 3 runs.
"""
import glob
import os
import re
import sys

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.sparse import csr_matrix
from scipy.spatial.distance import pdist, squareform

from maps_reference_bench import median3


def matrices(folder):
    for path in sorted(glob.glob(os.path.join(folder, "S_*_*.f32"))):
        kind, n = re.match(r"S_(\w+?)_(\d+)\.f32", os.path.basename(path)).groups()
        d = 1.0 - np.fromfile(path, dtype="<f4").astype(np.float64)
        print("%-6s n=%s: scipy linkage(average) %s" % (kind, n, median3(lambda: linkage(d, method="average"))))


def cooccurrence(folder):
    for path in sorted(glob.glob(os.path.join(folder, "cooccurrence_K*.txt"))):
        with open(path, "rb") as f:
            k, cases = map(int, f.readline().split())
            x = np.zeros((k, cases), dtype=bool)
            for i, line in enumerate(f):
                _, _, hits = line.rstrip(b"\n").partition(b"\t")
                if hits:
                    x[i, np.array(hits.split(), dtype=np.int64)] = True
        print("K=%d cases=%d: scipy pdist(jaccard) + linkage(average) %s"
              % (k, cases, median3(lambda: linkage(pdist(x, "jaccard"), method="average"))))
        print("K=%d cases=%d: sparse occurrence product + Jaccard + linkage(average) %s"
              % (k, cases, median3(lambda: sparse_jaccard_linkage(x))))


def sparse_jaccard_linkage(x):
    """Co-occurrence counts as the product of the sparse keyword-by-case
    matrix with its transpose, Jaccard a / (a + b + c) from them, then
    linkage of the condensed 1 - Jaccard."""
    occ = csr_matrix(x, dtype=np.float64)
    a = (occ @ occ.T).toarray()
    counts = np.diag(a).copy()
    union = counts[:, None] + counts[None, :] - a
    with np.errstate(divide="ignore", invalid="ignore"):
        jaccard = np.where(union > 0, a / union, 0.0)
    np.fill_diagonal(jaccard, 1.0)
    return linkage(squareform(1.0 - jaccard, checks=False), method="average")


if __name__ == "__main__":
    {"matrices": matrices, "cooccurrence": cooccurrence}[sys.argv[1]](sys.argv[2])
