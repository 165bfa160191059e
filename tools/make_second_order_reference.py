#!/usr/bin/python3
"""Writes the reference values of the second-order similarity, the case
cosines and the frequency cosine of keywords.

Run with Debian's interpreter (python3-numpy, python3-scipy, python3-sklearn):
    /usr/bin/python3 tools/make_second_order_reference.py
It writes, in tests/fixtures/maps/:
  second_order_cases.csv   record, keyword: the keywords of each case (binary)
  second_order.csv         i, j (keywords, 1-based in byte order), then
                           jaccard2: the cosine, over k outside {i, j}, of the
                             first-order Jaccard rows (1 - scipy's jaccard);
                           phi2: the same over 2x - 1 of the adjusted phi
                             (x + 1) / 2, x = numpy's corrcoef, i.e. over phi
  case_frequencies.csv     record, text variable, keyword, frequency: the
                           keyword records of the case fixture (one case has
                           no keywords)
  case_cosine.csv          record p, record q, sklearn's cosine_similarity of
                           X * ln(N / df), X the cases' summed frequencies
  frequency_cosine.csv     keyword i, keyword j, sklearn's cosine_similarity of
                           the keywords' frequencies over the cases, and the
                           number of cases holding both
A norm of 0 gives 0, as the clustering defines it.
"""
import csv
import os

import numpy as np
from scipy.spatial.distance import jaccard
from sklearn.metrics.pairwise import cosine_similarity

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "maps")


def profile_cosine(m, i, j):
    mask = np.ones(m.shape[0], dtype=bool)
    mask[[i, j]] = False
    x, y = m[i, mask], m[j, mask]
    xx, yy = float(x @ x), float(y @ y)
    if xx == 0 or yy == 0:
        return 0.0
    return float(x @ y) / np.sqrt(xx * yy)


def second_order():
    rng = np.random.default_rng(20261213)
    words = ["ALPHA", "BETA", "DELTA", "EPSILON", "ETA", "GAMMA", "IOTA", "KAPPA", "LAMBDA", "MU", "ZETA"]
    n_cases = 30
    x = rng.random((n_cases, len(words))) < 0.35
    x[:, words.index("ZETA")] = False
    # LONE: one case of its own, so its Jaccard row is all 0.
    lone = np.zeros((n_cases + 1, 1), dtype=bool)
    lone[n_cases, 0] = True
    x = np.vstack([x, np.zeros((1, len(words)), dtype=bool)])
    x = np.hstack([x, lone])
    words = words + ["LONE"]
    # Every keyword in some case and not in every case.
    for k in range(len(words) - 1):
        if not x[:n_cases, k].any():
            x[k, k] = True
        if x[:, k].all():
            x[0, k] = False
    order = sorted(range(len(words)), key=lambda k: words[k])
    words = [words[k] for k in order]
    x = x[:, order]
    n = len(words)
    jac = np.zeros((n, n))
    phi = np.zeros((n, n))
    corr = np.corrcoef(x.T.astype(float))
    for i in range(n):
        for j in range(n):
            if i != j:
                jac[i, j] = 1 - jaccard(x[:, i], x[:, j])
                phi[i, j] = corr[i, j]
    with open(os.path.join(OUT, "second_order_cases.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["record", "keyword"])
        for c in range(x.shape[0]):
            for k in range(n):
                if x[c, k]:
                    w.writerow([c + 1, words[k]])
    with open(os.path.join(OUT, "second_order.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["i", "j", "jaccard2", "phi2"])
        for i in range(n):
            for j in range(n):
                if i != j:
                    w.writerow([i + 1, j + 1, repr(profile_cosine(jac, i, j)), repr(profile_cosine(phi, i, j))])


def case_fixture():
    rng = np.random.default_rng(33)
    words = ["APPLE", "BREAD", "CHEESE", "DATE", "EGG", "FIG", "GRAPE", "HONEY", "EVERY"]
    records = [3, 5, 8, 9, 12, 13, 17, 20, 21, 25, 26, 30]
    empty = 20  # a case without keyword records
    rows = []
    for r in records:
        if r == empty:
            continue
        for tv in (1, 2):
            for k, word in enumerate(words[:-1]):
                if rng.random() < 0.3:
                    rows.append((r, tv, word, float(rng.choice([0.1, 1 / 3, 1.0, 2.0, 2.5]))))
        rows.append((r, 1, "EVERY", 1.0))
    # Cases 25 and 26 hold the same keywords in the same proportions.
    rows = [row for row in rows if row[0] not in (25, 26)]
    for r, scale in ((25, 1.0), (26, 3.0)):
        rows += [(r, 1, "APPLE", 0.5 * scale), (r, 2, "FIG", 1.0 * scale), (r, 1, "EVERY", 1.0 * scale)]
    used = sorted({row[2] for row in rows})
    index = {w: i for i, w in enumerate(used)}
    x = np.zeros((len(records), len(used)))
    for r, tv, word, freq in rows:
        x[records.index(r), index[word]] += freq
    n_cases = len(records)
    df = (x > 0).sum(axis=0)
    weights = np.log(n_cases / df)
    cos = cosine_similarity(x * weights)
    with open(os.path.join(OUT, "case_frequencies.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["record", "textvar", "keyword", "frequency"])
        # The records as a count of cases in another order would store them.
        for row in sorted(rows, key=lambda row: (-row[0] % 7, row[0], row[1], row[2])):
            w.writerow([row[0], row[1], row[2], repr(row[3])])
        w.writerow([empty, 0, "", 0])
    with open(os.path.join(OUT, "case_cosine.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["p", "q", "cosine"])
        for p in range(n_cases):
            for q in range(n_cases):
                w.writerow([records[p], records[q], repr(float(cos[p, q]))])
    kcos = cosine_similarity(x.T)
    both = (x > 0).T.astype(int) @ (x > 0).astype(int)
    with open(os.path.join(OUT, "frequency_cosine.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["i", "j", "cosine", "count"])
        for i in range(len(used)):
            for j in range(len(used)):
                w.writerow([used[i], used[j], repr(float(kcos[i, j])), int(both[i, j])])


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    second_order()
    case_fixture()
