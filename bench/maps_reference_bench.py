#!/usr/bin/python3
"""Times the references of the maps bench on one core, beside maps_bench.

Run pinned to one core, with numpy's BLAS on one thread:
    taskset -c 7 env OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \\
        /usr/bin/python3 bench/maps_reference_bench.py [build/release/bench/maps_bench]
Given the path of maps_bench, it first runs that (on the same core), so one
run prints both sides. Every figure is the median of 3 runs:
  numpy.linalg.eigh of a full double-centred matrix at 2,000 and 5,000 items;
  sklearn's smacof, 100 iterations at 2,000 items from a random start;
  numpy.linalg.svd(R, full_matrices=False) of the standardised residuals R
  of a 5,000 x 500 and a 2,000 x 2,000 count table.
"""
import os
import subprocess
import sys
import time

import numpy as np
from scipy.spatial.distance import pdist, squareform
from sklearn.manifold import smacof


def median3(run):
    """The median of 3 runs: wall-clock and this process's CPU time."""
    wall, cpu = [], []
    for _ in range(3):
        t0, c0 = time.perf_counter(), time.process_time()
        run()
        wall.append(time.perf_counter() - t0)
        cpu.append(time.process_time() - c0)
    return "%.3f s (cpu %.3f s)" % (sorted(wall)[1], sorted(cpu)[1])


def text_dissimilarities(rng, n):
    """|1 - cosine| of positive profiles around 12 themes, plus a tenth of the largest."""
    centres = np.where(rng.uniform(size=(12, 60)) < 0.2, rng.uniform(size=(12, 60)) * 4, 0.0)
    x = centres[rng.integers(0, 12, size=n)] + rng.uniform(size=(n, 60)) * 1.5
    x /= np.linalg.norm(x, axis=1, keepdims=True)
    d = np.abs(1 - x @ x.T)
    np.fill_diagonal(d, 0)
    d += d.max() / 10
    np.fill_diagonal(d, 0)
    return d


def double_centred(d):
    b = -d ** 2 / 2
    return b - b.mean(axis=1, keepdims=True) - b.mean(axis=0, keepdims=True) + b.mean()


def residuals(f):
    p = f / f.sum()
    r = p.sum(axis=1)
    c = p.sum(axis=0)
    return (p - np.outer(r, c)) / np.sqrt(np.outer(r, c))


def main():
    print("cores this process may use: %s" % sorted(os.sched_getaffinity(0)))
    if len(sys.argv) > 1:
        print("--- %s" % sys.argv[1])
        sys.stdout.flush()
        subprocess.run([sys.argv[1]], check=True)
        print("--- references")
    rng = np.random.default_rng(1)
    for n in (2000, 5000):
        b = double_centred(text_dissimilarities(rng, n))
        print("numpy eigh, full %d x %d: %s" % (n, n, median3(lambda: np.linalg.eigh(b))))
    d = text_dissimilarities(rng, 2000)
    x0 = rng.uniform(size=(2000, 2)) * 10 - 5
    secs = median3(lambda: smacof(d, metric=True, n_components=2, init=x0, n_init=1, max_iter=100,
                                  eps=-1e300, normalized_stress=False))
    print("sklearn smacof, 100 iterations, n = 2000: %s" % secs)
    for rows, cols in ((5000, 500), (2000, 2000)):
        f = 1 + np.floor(rng.uniform(size=(rows, cols)) * 4 * rng.uniform(0.5, 3, size=(rows, 1)))
        r = residuals(f)
        secs = median3(lambda: np.linalg.svd(r, full_matrices=False))
        print("numpy svd of the residuals, %d x %d (thin): %s" % (rows, cols, secs))


if __name__ == "__main__":
    main()
