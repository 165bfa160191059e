#!/usr/bin/python3
"""Writes the reference values of the norm comparison's cells and of the
per-ten-million values of norm files.

Run with Debian's interpreter (python3-scipy, python3-numpy):
    /usr/bin/python3 tools/make_norm_reference.py
It writes, under tests/fixtures/norms/:
  cells.csv            f,value,N,zero_small,expected,deviation,z,p,
                       expected_text,deviation_text,z_text,p_text
                       (an empty field is a blank cell)
  per_ten_million.csv  frequency,total,n

The expected share of a row is value / 10,000,000 and its expected frequency
e = share x N. Deviation is (f - e) / e x 100 (0 when zero_small is set and
|f - e| <= 0.1); Z is the continuity-corrected normal deviate
(f -/+ 0.5 - e) / sqrt(N p (1 - p)), 0 when |f - e| <= 0.5; P is
2 x scipy.stats.norm.sf(|Z|), 0 when |Z| > 100. Nothing is shown for an
expected frequency of 0 or below, and no Z or P when the variance is 0.
n is numpy.rint(frequency / total x 10,000,000) (halves to even).
"""
import csv
import math
import os

import numpy as np
from scipy import stats

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "norms")
SCALE = 10_000_000

# (f, value, N, zero_small)
CELL_CASES = [
    (30, 20000, 10000, 1),      # the worked example: e = 20, Z 2.13, P 0.033
    (30, 20000, 10000, 0),
    (50, 50000, 10000, 1),      # a count against its own norms
    (20, 198, 1000000, 1),      # e = 19.8, |f - e| <= 0.5: Z 0, not below 0
    (20, 198, 1000000, 0),
    (19, 198, 1000000, 1),      # e = 19.8, f below it
    (21, 198, 1000000, 0),
    (20, 20050, 10000, 1),      # e = 20.05: deviation shown as 0.0%
    (20, 20050, 10000, 0),
    (0, 5000, 10000, 0),        # nothing observed
    (5000, 1, 1000000, 0),      # |Z| above 100: P 0
    (90, 10000000, 100, 1),     # share 1: no variance, no Z or P
    (12, 0, 10000, 1),          # no expected frequency: blank
    (12, -9, 10000, 1),         # a value that is not a number: blank
    (7, 3, 25000000, 0),
    (12400, 1250, 98765432, 1),
]

# (frequency, total)
N_CASES = [
    (50, 10000),        # 50000
    (1, 256),           # 39062.5 -> 39062
    (3, 256),           # 117187.5 -> 117188
    (5, 256),           # 195312.5 -> 195312
    (2.5, 10000000),    # 2.5 -> 2
    (7, 3),
    (0, 1234),
    (0.1, 3),
]


def cells(f, value, n_words, zero_small):
    p = value / SCALE
    e = p * n_words
    if not e > 0:
        return None, None, None, None
    diff = f - e
    dev = 0.0 if zero_small and abs(diff) <= 0.1 else diff / e * 100.0
    if abs(diff) <= 0.5:
        z = 0.0
    else:
        var = n_words * p * (1 - p)
        if not var > 0:
            return e, dev, None, None
        z = (diff - 0.5 if diff > 0 else diff + 0.5) / math.sqrt(var)
    pv = 0.0 if abs(z) > 100 else 2 * stats.norm.sf(abs(z))
    return e, dev, z, pv


def text(x, decimals, suffix=""):
    return "" if x is None else ("%.*f" % (decimals, x)) + suffix


def num(x):
    return "" if x is None else repr(float(x))


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "cells.csv"), "w", newline="") as fh:
        w = csv.writer(fh, lineterminator="\n")
        w.writerow(["f", "value", "N", "zero_small", "expected", "deviation", "z", "p",
                    "expected_text", "deviation_text", "z_text", "p_text"])
        for f, value, n_words, zero_small in CELL_CASES:
            e, dev, z, pv = cells(f, value, n_words, zero_small)
            w.writerow([f, value, n_words, zero_small, num(e), num(dev), num(z), num(pv),
                        text(e, 1), text(dev, 1, "%"), text(z, 2), text(pv, 3)])
    with open(os.path.join(OUT, "per_ten_million.csv"), "w", newline="") as fh:
        w = csv.writer(fh, lineterminator="\n")
        w.writerow(["frequency", "total", "n"])
        for freq, total in N_CASES:
            w.writerow([repr(float(freq)), repr(float(total)), int(np.rint(freq / total * SCALE))])


if __name__ == "__main__":
    main()
