#!/usr/bin/python3
"""Reference values of the classification dialog's learning and validation,
written to tests/fixtures/classify/ (committed, so the tests need neither
numpy nor sklearn). Run from the checkout:
    /usr/bin/python3 tools/make_learning_reference.py

learn_cases.csv: 60 cases in reading order (record numbers shuffled), three
classes, 25 keywords k00..k24 with weighted frequencies split over two text
variables, the case's word total and a fold 1..10; two cases have no
keyword. learn_features.csv: per keyword its df and a feature weight (for
the chi-square weightings). learn_vectors.csv: the weighted vector of every
case (record-number order) for every value kind and weighting, with the
fast logarithm's own formula. learn_predictions.csv, with the exact
logarithm, value kind 1 and weighting 1 ("x IDF"): naive Bayes
MultinomialNB(alpha=1/n_active, force_alpha=True) fitted per fold (10
folds from the fold column, and leave-one-out), features 2, 7 and 9 off;
kNN (K = 5, every feature on) by a brute-force cosine with the vote rules
(most votes, then the larger similarity sum, then the first class name;
equal similarities in document order; no prediction without a shared
feature), its neighbours checked against NearestNeighbors(metric="cosine",
algorithm="brute"). learn_tallies.csv: Correct, Incorrect and the pair
counts of each."""
import math
import os
import struct

import numpy as np
from sklearn.naive_bayes import MultinomialNB
from sklearn.neighbors import NearestNeighbors

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fixtures', 'classify')
rng = np.random.default_rng(20261213)
N_CASES, N_FEAT, K = 60, 25, 5
CLASSES = ['A', 'B', 'C']
INACTIVE = [2, 7, 9]


def fast_ln(x):
    bits = struct.unpack('<Q', struct.pack('<d', x))[0]
    h = struct.unpack('<i', struct.pack('<I', bits >> 32))[0]
    m = h & 0xFFFFF
    a = (h - 1072693248) * 6.610366640090942e-07
    b = (m - 524288) * 4.649029450343665e-07
    return a - b * b + 0.05941066723101954


def make_cases():
    rates = {c: rng.uniform(0.05, 0.7, N_FEAT) for c in CLASSES}
    recnos = rng.permutation(N_CASES) + 1
    cases = []
    for i in range(N_CASES):
        cls = CLASSES[i % 3] if i % 7 else CLASSES[(i // 7) % 3]
        weight = (1.0, 0.5, 1.5)[i % 3]
        rows = []
        if i not in (11, 40):  # two cases without keywords
            for f in range(N_FEAT):
                if rng.random() < rates[cls][f]:
                    count = int(rng.integers(1, 4))
                    var = 1 + int(rng.integers(0, 2))
                    if count > 1 and rng.random() < 0.3:  # split over both text variables
                        rows.append((f, 1, weight))
                        rows.append((f, 2, (count - 1) * weight))
                    else:
                        rows.append((f, var, count * weight))
        keywords = sum(r[2] for r in rows)
        words = keywords + float(rng.integers(5, 60))
        fold = 1 + int(rng.integers(0, 10))
        cases.append(dict(recno=int(recnos[i]), cls=cls, words=words, fold=fold, rows=rows))
    return cases


def raw_matrix(cases):
    x = np.zeros((len(cases), N_FEAT))
    for i, c in enumerate(cases):
        for f, _, v in c['rows']:
            x[i, f] += v
    return x


def weigh(x, words, kind, weighting, df, fw, log):
    out = np.zeros_like(x)
    n = x.shape[0]
    for i in range(n):
        keywords = x[i].sum()
        for f in range(N_FEAT):
            v = x[i, f]
            if v <= 0:
                continue
            if kind == 0:
                v = min(v, 1.0)
            elif kind == 2:
                v = v / words[i] * 10 if words[i] > 0 else 0
            elif kind == 3:
                v = v / keywords * 10 if keywords > 0 else 0
            if kind >= 1 and v > 0:
                v = log(v + 1)
            if v <= 0:
                continue
            if weighting == 1:
                v *= log(N_CASES / df[f]) if df[f] > 0 else 0
            elif weighting >= 2:
                v *= fw[f]
            out[i, f] = v
    return out


def nb_predictions(x, y, groups):
    active = [f for f in range(N_FEAT) if f not in INACTIVE]
    xa = x[:, active]
    preds = []
    for i in range(len(y)):
        keep = groups != groups[i]
        model = MultinomialNB(alpha=1.0 / len(active), force_alpha=True).fit(xa[keep], y[keep])
        preds.append(model.predict(xa[i:i + 1])[0])
    return preds


def knn_predictions(x, y):
    norms = np.sqrt((x * x).sum(axis=1))
    nn = NearestNeighbors(n_neighbors=int((norms > 0).sum()), metric='cosine', algorithm='brute').fit(x[norms > 0])
    idx_map = np.flatnonzero(norms > 0)
    preds = []
    for q in range(len(y)):
        sims = []
        for d in range(len(y)):
            if d == q or norms[d] == 0 or norms[q] == 0:
                continue
            s = float(x[q] @ x[d]) / (norms[q] * norms[d])
            if s > 0:
                sims.append((-s, d))
        sims.sort()
        voters = sims[:K]
        if norms[q] > 0:  # the same neighbours by sklearn, where no tie sits at place K
            dist, ind = nn.kneighbors(x[q:q + 1])
            theirs = [(float(dd), int(idx_map[j])) for dd, j in zip(dist[0], ind[0])
                      if idx_map[j] != q and dd < 1 - 1e-12]
            if len(theirs) > K and abs(theirs[K - 1][0] - theirs[K][0]) > 1e-9:
                assert set(d for _, d in theirs[:K]) == set(d for _, d in voters), q
        if not voters:
            preds.append('')
            continue
        votes = {c: [0, 0.0] for c in CLASSES}
        for s, d in voters:
            votes[y[d]][0] += 1
            votes[y[d]][1] += -s
        best = max(CLASSES, key=lambda c: (votes[c][0], votes[c][1], -CLASSES.index(c)))
        preds.append(best)
    return preds


def tallies(name, y, preds):
    pairs = {}
    for a, p in zip(y, preds):
        pairs[a + '>' + p] = pairs.get(a + '>' + p, 0) + 1
    correct = sum(1 for a, p in zip(y, preds) if a == p and p)
    return [name, str(correct), str(len(y) - correct), ';'.join(f'{k}:{v}' for k, v in sorted(pairs.items()))]


def main():
    cases = make_cases()
    with open(os.path.join(OUT, 'learn_cases.csv'), 'w') as f:
        f.write('recno,class,words,fold,rows\n')
        for c in cases:
            rows = ';'.join(f'{fe}:{var}:{v!r}' for fe, var, v in c['rows'])
            f.write(f"{c['recno']},{c['cls']},{c['words']!r},{c['fold']},{rows}\n")
    ordered = sorted(cases, key=lambda c: c['recno'])  # documents in record-number order
    x = raw_matrix(ordered)
    words = np.array([c['words'] for c in ordered])
    y = np.array([c['cls'] for c in ordered])
    df = (x > 0).sum(axis=0)
    fw = np.round(rng.uniform(0.05, 1.0, N_FEAT), 4)
    with open(os.path.join(OUT, 'learn_features.csv'), 'w') as f:
        f.write('feature,df,weight\n')
        for i in range(N_FEAT):
            f.write(f'k{i:02d},{int(df[i])},{fw[i]!r}\n')
    with open(os.path.join(OUT, 'learn_vectors.csv'), 'w') as f:
        f.write('kind,weighting,recno,' + ','.join(f'k{i:02d}' for i in range(N_FEAT)) + '\n')
        for kind in range(4):
            for weighting in range(4):
                w = weigh(x, words, kind, weighting, df, fw, fast_ln)
                for i, c in enumerate(ordered):
                    f.write(f"{kind},{weighting},{c['recno']}," + ','.join(repr(float(v)) for v in w[i]) + '\n')
    exact = weigh(x, words, 1, 1, df, fw, math.log)
    folds = np.array([c['fold'] for c in ordered])
    nb10 = nb_predictions(exact, y, folds)
    nbloo = nb_predictions(exact, y, np.arange(len(y)))
    knn = knn_predictions(exact, y)
    with open(os.path.join(OUT, 'learn_predictions.csv'), 'w') as f:
        f.write('recno,class,nb10,nbloo,knn5\n')
        for c, a, b, k in zip(ordered, nb10, nbloo, knn):
            f.write(f"{c['recno']},{c['cls']},{a},{b},{k}\n")
    with open(os.path.join(OUT, 'learn_tallies.csv'), 'w') as f:
        f.write('method,correct,incorrect,pairs\n')
        for row in (tallies('nb10', y, nb10), tallies('nbloo', y, nbloo), tallies('knn5', y, knn)):
            f.write(','.join(row) + '\n')


main()
