#!/usr/bin/python3
"""Reference values of the naive Bayes and k-nearest-neighbours classifiers,
computed by Debian's python3-sklearn and python3-numpy on random continuous
data, written to tests/fixtures/classify/ (committed, so the tests need
neither). Run from the checkout:  /usr/bin/python3 tools/make_classify_reference.py

Naive Bayes: MultinomialNB(alpha=1/n_active, force_alpha=True, fit_prior=True)
on the active columns; joint log-likelihoods of every document for the full
fit, for a fit without the document's fold, and for a fit without the
document itself (a class absent from a fit: -inf).
kNN: NearestNeighbors(metric="cosine", algorithm="brute") neighbours of every
document with its group left out (distances >= 1 dropped), and, with a subset
of the features active, the similarities dot(active) / (|d| all * |q| active)."""
import os

import numpy as np
from sklearn.naive_bayes import MultinomialNB
from sklearn.neighbors import NearestNeighbors

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fixtures', 'classify')
rng = np.random.default_rng(20261212)


def sparse_matrix(rows, cols, density, scale_of_class):
    x = np.zeros((rows, cols))
    for r in range(rows):
        mask = rng.random(cols) < density
        x[r, mask] = rng.exponential(scale_of_class(r)[mask])
    return x


def write(name, header, rows):
    with open(os.path.join(OUT, name), 'w') as f:
        f.write(','.join(header) + '\n')
        for row in rows:
            f.write(','.join(v if isinstance(v, str) else repr(float(v)) if isinstance(v, float) else str(v)
                             for v in row) + '\n')


def naive_bayes():
    names = ['alpha', 'beta', 'delta', 'gamma']  # byte order = the word lists' order here
    n_docs, n_feat = 41, 12
    labels = [('alpha', 'beta', 'gamma')[i % 3] if i != 17 else 'delta' for i in range(n_docs)]  # delta: one document
    rates = {c: rng.uniform(0.3, 3.0, n_feat) for c in names}
    x = sparse_matrix(n_docs, n_feat, 0.6, lambda r: rates[labels[r]])
    folds = [1 + (i * 7) % 5 for i in range(n_docs)]
    active = np.ones(n_feat, dtype=bool)
    active[[2, 7, 9]] = False
    alpha = 1.0 / active.sum()
    xa = x[:, active]
    y = np.array(labels)

    def jll(keep, query):
        model = MultinomialNB(alpha=alpha, force_alpha=True, fit_prior=True).fit(xa[keep], y[keep])
        scores = model.predict_joint_log_proba(xa[query:query + 1])[0]
        out = {c: '-inf' for c in names}
        for c, s in zip(model.classes_, scores):
            out[c] = float(s)
        return [out[c] for c in names]

    every = np.ones(n_docs, dtype=bool)
    write('nb_data.csv', ['class', 'fold'] + ['f%d' % i for i in range(n_feat)],
          [[labels[i], folds[i]] + [float(v) for v in x[i]] for i in range(n_docs)])
    write('nb_active.csv', ['f%d' % i for i in range(n_feat)], [[int(a) for a in active]])
    write('nb_full.csv', ['doc'] + names, [[i] + jll(every, i) for i in range(n_docs)])
    write('nb_fold.csv', ['doc'] + names,
          [[i] + jll(np.array([f != folds[i] for f in folds]), i) for i in range(n_docs)])
    write('nb_loo.csv', ['doc'] + names, [[i] + jll(np.arange(n_docs) != i, i) for i in range(n_docs)])


def knn():
    names = ['east', 'north', 'west']
    n_docs, n_feat, k = 60, 15, 5
    labels = [names[i % 3] for i in range(n_docs)]
    rates = {c: rng.uniform(0.2, 2.0, n_feat) for c in names}
    x = sparse_matrix(n_docs, n_feat, 0.35, lambda r: rates[labels[r]])
    x[7] = 0.0  # a document sharing no feature with any other
    groups = [i % 11 if i % 4 == 0 else 100 + i for i in range(n_docs)]
    write('knn_data.csv', ['class', 'group'] + ['f%d' % i for i in range(n_feat)],
          [[labels[i], groups[i]] + [float(v) for v in x[i]] for i in range(n_docs)])
    # All features active: the voters with the document's group left out.
    rows = []
    for d in range(n_docs):
        size = sum(1 for g in groups if g == groups[d])
        nn = NearestNeighbors(n_neighbors=min(k + size, n_docs), metric='cosine', algorithm='brute').fit(x)
        if not x[d].any():
            rows.append([d, k, ''])
            continue
        dist, idx = nn.kneighbors(x[d:d + 1])
        voters = [(int(i), 1.0 - float(s)) for s, i in zip(dist[0], idx[0])
                  if groups[i] != groups[d] and s < 1.0 - 1e-12][:k]
        rows.append([d, k, ' '.join('%d:%r' % v for v in voters)])
    write('knn_voters.csv', ['doc', 'k', 'voters'], rows)
    # A subset of features active after the documents were added.
    active = np.ones(n_feat, dtype=bool)
    active[[0, 4, 5, 11]] = False
    # The documents' norms are taken over the active features, as the query's.
    norms = np.linalg.norm(np.where(active, x, 0.0), axis=1)
    rows = []
    for q in range(0, n_docs, 6):
        qa = np.where(active, x[q], 0.0)
        qn = np.linalg.norm(qa)
        with np.errstate(invalid='ignore', divide='ignore'):
            sims = (x @ qa) / (norms * qn) if qn > 0 else np.zeros(n_docs)
        rows.append([q] + [float(s) if np.isfinite(s) else 0.0 for s in sims])
    write('knn_active.csv', ['f%d' % i for i in range(n_feat)], [[int(a) for a in active]])
    write('knn_subset_similarity.csv', ['query'] + ['d%d' % i for i in range(n_docs)], rows)


os.makedirs(OUT, exist_ok=True)
naive_bayes()
knn()
print('written to', os.path.normpath(OUT))
