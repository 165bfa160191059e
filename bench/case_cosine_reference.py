#!/usr/bin/python3
"""The reference for the case run's pair pass: sklearn's cosine_similarity of
the same sparse tf-idf matrix that bench/maps_second_order_bench.cpp wrote.

    OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 taskset -c 2 \\
        /usr/bin/python3 bench/case_cosine_reference.py [DIR]

DIR (default: the temporary folder's second_order_bench) holds
case_tfidf.txt and case_cosine_pairs.txt. Prints the median of 3 runs of
cosine_similarity (the sparse matrix given, the dense result), the largest
difference from the bench's sampled pairs, and the median of 3 runs of the
cosines followed by linkage(squareform(1 - S), 'average').
"""
import os
import sys
import tempfile
import time

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.sparse import csr_matrix
from scipy.spatial.distance import squareform
from sklearn.metrics.pairwise import cosine_similarity


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "second_order_bench")
    with open(os.path.join(folder, "case_tfidf.txt")) as f:
        cases, keywords = map(int, f.readline().split())
        rows, cols, vals = [], [], []
        for r, line in enumerate(f):
            for pair in line.split():
                c, v = pair.split(":")
                rows.append(r)
                cols.append(int(c))
                vals.append(float(v))
    x = csr_matrix((vals, (rows, cols)), shape=(cases, keywords))
    times = []
    for _ in range(3):
        t0 = time.perf_counter()
        s = cosine_similarity(x)
        times.append(time.perf_counter() - t0)
    # The whole clustering: the cosines, then group-average linkage of
    # 1 - cosine (the files aside).
    whole, whole_cpu = [], []
    for _ in range(3):
        t0, c0 = time.perf_counter(), time.process_time()
        d = 1.0 - cosine_similarity(x)
        np.fill_diagonal(d, 0.0)
        linkage(squareform(np.clip(d, 0.0, None), checks=False), method="average")
        whole.append(time.perf_counter() - t0)
        whole_cpu.append(time.process_time() - c0)
    worst = 0.0
    with open(os.path.join(folder, "case_cosine_pairs.txt")) as f:
        for line in f:
            p, q, v = line.split()
            p, q = int(p), int(q)
            expected = 1.0 if p == q and x[p].nnz else s[p, q]
            worst = max(worst, abs(float(v) - expected))
    print(f"sklearn cosine_similarity: {cases} cases x {keywords} keywords, {x.nnz} entries: "
          f"{sorted(times)[1]:.3f} s (median of 3); largest difference from the bench's pairs {worst:.2e}")
    print(f"sklearn cosine_similarity + scipy linkage(average): {sorted(whole)[1]:.3f} s "
          f"(cpu {sorted(whole_cpu)[1]:.3f} s, median of 3)")


if __name__ == "__main__":
    main()
