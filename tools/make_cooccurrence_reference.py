#!/usr/bin/python3
"""Writes the reference values of the first-order co-occurrence coefficients.

Run with Debian's interpreter (python3-numpy, python3-scipy, python3-sklearn):
    /usr/bin/python3 tools/make_cooccurrence_reference.py
It writes tests/fixtures/maps/cooccurrence.csv, one row per pair of items:
  name, x, y        the two items' 0/1 vectors over the cases, as digit strings
  jaccard           1 - scipy.spatial.distance.jaccard(x, y)
  sorensen          1 - scipy.spatial.distance.dice(x, y)
  phi               (sklearn.metrics.matthews_corrcoef(x, y) + 1) / 2
  inclusion         a / min(a + b, a + c), by numpy
  pjaccard          probabilistic Jaccard, by numpy from its formula
  psorensen         probabilistic Sorensen, by numpy from its formula

and tests/fixtures/maps/cooccurrence_units.csv: the same values for the pairs
of words of small texts whose units are sentences or windows of words (see
units_main below), with the number of units.

Where the libraries have no value of their own, the row takes the value the
clustering defines and says so in its name:
  - both vectors empty (a + b + c = 0): Jaccard, Sorensen and inclusion are 0
    (scipy gives a distance of 0 or NaN there);
  - an item in every case: the adjusted phi is 0, since the product under
    its root is 0 (sklearn gives a correlation of 0 for a constant vector);
  - probabilistic values whose expected value is 1 or cannot be computed take
    the value of independence (1/3 and 0.5).
"""
import csv
import os
import warnings

import numpy as np
from scipy.spatial.distance import dice, jaccard
from sklearn.metrics import matthews_corrcoef

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "maps")


def table(x, y):
    a = float(np.sum(x & y))
    b = float(np.sum(x & ~y))
    c = float(np.sum(~x & y))
    n = float(len(x))
    return a, b, c, n - a - b - c, n


def probabilistic(s, x, y, sorensen):
    a, b, c, d, n = table(x, y)
    ea = (a + b) / n * ((a + c) / n)
    eb = (a + b) / n * ((b + d) / n)
    ec = (c + d) / n * ((a + c) / n)
    num = 2 * ea if sorensen else ea
    den = num + eb + ec
    t = 0.0
    if den != 0 and num / den != 1:
        e = num / den
        t = (s - e) / (1 - e)
    return (t + 1) / 2 if sorensen else (t + 0.5) / 3 * 2


def row(name, x, y):
    x = np.asarray(x, dtype=bool)
    y = np.asarray(y, dtype=bool)
    a, b, c, d, n = table(x, y)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        if a + b + c == 0:
            jac = sor = 0.0
        else:
            jac = 1 - jaccard(x, y)
            sor = 1 - dice(x, y)
    if (a + b) * (a + c) * (b + d) * (c + d) <= 0:
        phi = 0.0
    else:
        phi = (matthews_corrcoef(x, y) + 1) / 2
    low = min(a + b, a + c)
    inc = 0.0 if low == 0 else a / low
    bits = lambda v: "".join("1" if t else "0" for t in v)
    return [name, bits(x), bits(y), repr(jac), repr(sor), repr(phi), repr(inc),
            repr(probabilistic(jac, x, y, False)), repr(probabilistic(sor, x, y, True))]


def main():
    rng = np.random.default_rng(20261212)
    rows = [
        row("part_example", [1, 1, 1, 1, 1, 0], [1, 1, 1, 0, 0, 1]),
        row("independent", [1, 1, 0, 0], [1, 0, 1, 0]),
        row("both_empty_zero_denominator", [0, 0, 0, 0, 0], [0, 0, 0, 0, 0]),
        row("one_empty_zero_inclusion", [0, 0, 0, 0, 0], [1, 0, 1, 1, 0]),
        row("in_every_case_phi_zero", [1, 1, 1, 1, 1, 1], [1, 0, 1, 0, 0, 1]),
        row("identical", [1, 0, 1, 1, 0, 0, 1], [1, 0, 1, 1, 0, 0, 1]),
        row("disjoint", [1, 1, 0, 0, 0, 0], [0, 0, 1, 1, 0, 0]),
    ]
    for k, (n, px, py) in enumerate([(20, 0.3, 0.5), (50, 0.1, 0.2), (200, 0.5, 0.5),
                                     (1000, 0.4, 0.6), (1000, 0.05, 0.7), (77, 0.9, 0.8)]):
        x = rng.random(n) < px
        # y follows x in part, so the pairs are not independent.
        y = np.where(rng.random(n) < 0.5, x, rng.random(n) < py)
        rows.append(row("random_%d_n%d" % (k + 1, n), x, y))
    with open(os.path.join(OUT, "cooccurrence.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["name", "x", "y", "jaccard", "sorensen", "phi", "inclusion", "pjaccard", "psorensen"])
        w.writerows(rows)


# Units smaller than a case. The texts are words of capital letters, one
# blank apart; a sentence ends with ". " before a capital letter. Every word
# is a keyword. A unit is a sentence, or a window of `window` consecutive
# words of a case (a case shorter than a window is one window); the 0/1
# vectors over all units of all cases go through row() above.
UNIT_WORDS = ["ALPHA", "BETA", "GAMMA", "DELTA", "OMEGA", "SIGMA"]


def sentence_units(texts):
    units = []
    for text in texts:
        for sentence in text.split(". "):
            words = sentence.rstrip(".").split()
            if words:
                units.append(set(words))
    return units


def window_units(texts, window):
    units = []
    for text in texts:
        words = text.replace(".", " ").split()
        if not words:
            continue
        starts = max(1, len(words) - window + 1)
        units.extend(set(words[s:s + window]) for s in range(starts))
    return units


def unit_rows(name, unit, window, texts):
    units = sentence_units(texts) if unit == "sentence" else window_units(texts, window)
    words = sorted({w for u in units for w in u})
    rows = []
    for i, x in enumerate(words):
        for y in words[i + 1:]:
            r = row(name, [x in u for u in units], [y in u for u in units])
            rows.append([name, unit, window, "|".join(texts), x, y, len(units)] + r[3:])
    return rows


def random_texts(rng, cases, sentences):
    texts = []
    for _ in range(cases):
        parts = []
        for _ in range(int(rng.integers(1, sentences + 1))):
            # Skewed word choice, so that pairs are neither rare nor everywhere.
            n = int(rng.integers(1, 9))
            parts.append(" ".join(UNIT_WORDS[min(int(rng.exponential(1.6)), 5)] for _ in range(n)))
        texts.append(". ".join(parts) + ".")
    return texts


def units_main():
    rng = np.random.default_rng(20261214)
    rows = unit_rows("window_repeats", "window", 2, ["ALPHA ALPHA BETA BETA", "GAMMA"])
    rows += unit_rows("window_pair_twice", "window", 2, ["ALPHA BETA ALPHA", "GAMMA"])
    rows += unit_rows("short_case_one_window", "window", 5, ["ALPHA BETA", "GAMMA ALPHA DELTA BETA OMEGA SIGMA"])
    corpus = random_texts(rng, 14, 4)
    for window in (2, 3, 5, 9):
        rows += unit_rows("random_window%d" % window, "window", window, corpus)
    rows += unit_rows("random_sentences", "sentence", 0, random_texts(rng, 14, 5))
    with open(os.path.join(OUT, "cooccurrence_units.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["name", "unit", "window", "texts", "x", "y", "units", "jaccard", "sorensen", "phi",
                    "inclusion", "pjaccard", "psorensen"])
        w.writerows(rows)


if __name__ == "__main__":
    main()
    units_main()
