#!/usr/bin/python3
"""Times scipy on the heat map's work: pdist(X, 'cosine') and
linkage(..., 'average') for the rows and for the columns of the normalised
table that bench/ui_heatmap_bench wrote (lexitune_heatmap_<groups>.bin in the
temporary folder: rows, cols as int32, then float64 cells row by row).

    OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 taskset -c 2 /usr/bin/python3 bench/maps_heatmap_reference.py [groups...]
"""
import os
import sys
import tempfile
import time

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import pdist


def load(groups):
    path = os.path.join(tempfile.gettempdir(), "lexitune_heatmap_%d.bin" % groups)
    with open(path, "rb") as f:
        rows, cols = np.fromfile(f, dtype=np.int32, count=2)
        x = np.fromfile(f, dtype=np.float64, count=int(rows) * int(cols)).reshape(rows, cols)
    return x


def main():
    groups = [int(g) for g in sys.argv[1:]] or [50, 500]
    for g in groups:
        x = load(g)
        times = []
        for _ in range(3):
            t0 = time.perf_counter()
            for m in (x, x.T):
                linkage(pdist(m, "cosine"), "average")
            times.append(time.perf_counter() - t0)
        print("%d x %d: pdist + linkage, rows and columns: %.3f s (median of 3)" % (x.shape[0], x.shape[1],
                                                                                 sorted(times)[1]))


if __name__ == "__main__":
    main()
