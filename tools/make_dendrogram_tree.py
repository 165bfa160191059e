#!/usr/bin/python3
"""A clustering in the line formats of the clustering work files, made with
scipy's group-average linkage of a random keyword-by-case occurrence matrix
(Jaccard): the cluster file lines ("DATA.CLU" layout: n, the names in leaf
order, one line "a b" a step), the step lines (name TAB name TAB similarity
with 3 decimals) and the cluster list (name TAB cluster number, item order,
for k clusters).

A step joins the clusters whose smallest items are a < b; the leaf order
moves the block of b right after the block of a, step by step.

    make_dendrogram_tree.py N CASES K SEED OUTDIR

writes OUTDIR/clusters.txt, steps.txt, list.txt and prints the seconds that
pdist + linkage took ("linkage_seconds ...").
"""
import os
import sys
import time

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import pdist


def make_tree(n, cases, k, seed):
    rng = np.random.default_rng(seed)
    rates = rng.uniform(0.002, 0.05, size=(n, 1))
    occurs = rng.random((n, cases)) < rates
    start = time.perf_counter()
    z = linkage(pdist(occurs, "jaccard"), "average")
    seconds = time.perf_counter() - start
    names = ["w%05d" % (i + 1) for i in range(n)]
    smallest = list(range(1, n + 1)) + [0] * (n - 1)
    steps = []
    for t, (c1, c2, dist, _) in enumerate(z):
        a, b = sorted((smallest[int(c1)], smallest[int(c2)]))
        smallest[n + t] = a
        steps.append((a, b, 1.0 - dist))
    order = list(range(1, n + 1))
    size = {i: 1 for i in order}
    for a, b, _ in steps:
        pa = order.index(a)
        pb = order.index(b, pa)
        block = order[pb:pb + size[b]]
        del order[pb:pb + size[b]]
        order[pa + size[a]:pa + size[a]] = block
        size[a] += size[b]
    # The clusters at the cut: the first n - k steps, numbered by first item.
    parent = list(range(n + 1))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for a, b, _ in steps[: max(0, n - k)]:
        parent[root(b)] = root(a)
    number = {}
    clusters = []
    for i in range(1, n + 1):
        number.setdefault(root(i), len(number) + 1)
        clusters.append(number[root(i)])
    cluster_lines = [str(n)] + [names[i - 1] for i in order] + ["%d %d" % (a, b) for a, b, _ in steps]
    step_lines = ["%s\t%s\t%.3f" % (names[a - 1], names[b - 1], v) for a, b, v in steps]
    list_lines = ["%s\t%d" % (names[i], clusters[i]) for i in range(n)]
    return cluster_lines, step_lines, list_lines, seconds


def main():
    n, cases, k, seed = (int(x) for x in sys.argv[1:5])
    out = sys.argv[5]
    os.makedirs(out, exist_ok=True)
    cluster_lines, step_lines, list_lines, seconds = make_tree(n, cases, k, seed)
    for name, lines in (("clusters.txt", cluster_lines), ("steps.txt", step_lines), ("list.txt", list_lines)):
        with open(os.path.join(out, name), "w", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
    print("linkage_seconds %.3f" % seconds)


if __name__ == "__main__":
    main()
