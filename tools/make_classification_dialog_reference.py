#!/usr/bin/python3
"""Reference rows of the classification dialog's feature grid on the
learning fixture (tests/fixtures/classify/learn_cases.csv and
learn_features.csv), computed by Debian's python3-scipy and written to
tests/fixtures/classify/dialog_feature_rows.csv (committed, so the tests
need no scipy). Run from the checkout:
    /usr/bin/python3 tools/make_classification_dialog_reference.py

The classes are the cases' class values in byte order; a feature occurs in
a case when any of its rows names it. Per feature: the global chi-square
and P of the 2 x k presence table, the chi-square of its best class against
the rest with P (1 degree of freedom), the biserial coefficient and the
best classes, as the grid shows them (2, 2, 2, 2 and 4 decimals). The rows
are in the grid's order, the max chi-square descending; only the leading
rows whose max chi-squares all differ are written, so the order is fixed."""
import csv
import os

import numpy as np
from scipy.stats import chi2, chi2_contingency, norm

HERE = os.path.dirname(os.path.abspath(__file__))
FIX = os.path.join(HERE, '..', 'tests', 'fixtures', 'classify')


def main():
    with open(os.path.join(FIX, 'learn_cases.csv')) as f:
        cases = list(csv.DictReader(f))
    with open(os.path.join(FIX, 'learn_features.csv')) as f:
        features = [r['feature'] for r in csv.DictReader(f)]
    classes = sorted({c['class'] for c in cases})
    sizes = np.array([sum(1 for c in cases if c['class'] == k) for k in classes], dtype=float)
    occur = np.zeros((len(features), len(classes)))
    for c in cases:
        held = {int(r.split(':')[0]) for r in c['rows'].split(';')} if c['rows'] else set()
        for f in held:
            occur[f, classes.index(c['class'])] += 1
    n = sizes.sum()
    rows = []
    for i, name in enumerate(features):
        o = occur[i]
        df = o.sum()
        g, gp = chi2_contingency(np.vstack([o, sizes - o]), correction=False)[:2]
        shares = o / sizes
        best = [j for j in range(len(classes)) if shares[j] == shares.max()]
        a = o[best[0]]
        b = sizes[best[0]] - a
        c = df - a
        d = n - a - b - c
        m = chi2_contingency(np.array([[a, b], [c, d]]), correction=False)[0]
        p = a / n
        q = 0.49 if p == 0.5 else min(p, 1 - p)
        biserial = np.sqrt(p * (1 - p)) * np.sqrt(m / n) / norm.pdf(norm.isf(q))
        rows.append((m, [name, '%.2f' % g, '%.2f' % gp, '%.2f' % m, '%.2f' % chi2.sf(m, 1), '%.4f' % biserial,
                         ' & '.join(classes[j] for j in best)]))
    rows.sort(key=lambda r: -r[0])
    keep = []
    for k, (m, cells) in enumerate(rows):
        if any(abs(m - other[0]) < 1e-9 for other in rows[:k] + rows[k + 1:]):
            break
        keep.append(cells)
    with open(os.path.join(FIX, 'dialog_feature_rows.csv'), 'w', newline='') as f:
        w = csv.writer(f, lineterminator='\n')
        w.writerow(['name', 'global_chi2', 'global_p', 'max_chi2', 'max_p', 'biserial', 'predict'])
        w.writerows(keep)


if __name__ == '__main__':
    main()
