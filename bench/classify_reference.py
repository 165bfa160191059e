#!/usr/bin/python3
"""scikit-learn on the matrix that bench/classify_bench writes, for the
comparison of the classifiers' speed (run both on one core):
  OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 taskset -c 2 \\
    /usr/bin/python3 bench/classify_reference.py nb MATRIX
  ... classify_reference.py knn MATRIX K
  ... classify_reference.py batch MATRIX
nb: MultinomialNB(alpha=1/features, force_alpha=True) fitted and scored per
fold (10 folds), then the same through cross_val_score on the same folds. knn: NearestNeighbors(metric="cosine", algorithm="brute")
kneighbors of every document (K + 1 neighbours, the document itself
dropped), then the majority vote. batch: for each count of the batch
experiments' default list, SelectKBest(chi2, k) and cross_val_predict of
MultinomialNB() with cv=10, all timed together."""
import sys
import time

import numpy as np
from scipy.sparse import csr_matrix
from sklearn.naive_bayes import MultinomialNB
from sklearn.neighbors import NearestNeighbors


def load(path):
    with open(path, 'rb') as f:
        docs, features, classes, nnz = np.fromfile(f, np.int64, 4)
        labels = np.fromfile(f, np.int32, docs)
        folds = np.fromfile(f, np.int32, docs)
        starts = np.fromfile(f, np.int64, docs + 1)
        columns = np.fromfile(f, np.int32, nnz)
        values = np.fromfile(f, np.float64, nnz)
    return csr_matrix((values, columns, starts), shape=(docs, features)), labels, folds


def naive_bayes(x, y, folds):
    start = time.perf_counter()
    right = 0
    for f in range(1, 11):
        test = folds == f
        model = MultinomialNB(alpha=1.0 / x.shape[1], force_alpha=True).fit(x[~test], y[~test])
        right += int((model.predict(x[test]) == y[test]).sum())
    print('sklearn MultinomialNB, 10 folds: %.3f s, accuracy %.4f' % (time.perf_counter() - start, right / len(y)))
    from sklearn.model_selection import PredefinedSplit, cross_val_score
    start = time.perf_counter()
    scores = cross_val_score(MultinomialNB(alpha=1.0 / x.shape[1], force_alpha=True), x, y, cv=PredefinedSplit(folds))
    print('sklearn MultinomialNB, cross_val_score on the same 10 folds: %.3f s, accuracy %.4f'
          % (time.perf_counter() - start, scores.mean()))


def knn(x, y, k):
    start = time.perf_counter()
    nn = NearestNeighbors(n_neighbors=k + 1, metric='cosine', algorithm='brute').fit(x)
    _, idx = nn.kneighbors(x)
    seconds = time.perf_counter() - start
    right = 0
    for d in range(len(y)):
        neighbours = [i for i in idx[d] if i != d][:k]
        right += int(np.bincount(y[neighbours]).argmax() == y[d])
    print('sklearn NearestNeighbors cosine brute, K = %d: %.3f s (vote not timed), accuracy %.4f'
          % (k, seconds, right / len(y)))


def batch(x, y):
    from sklearn.feature_selection import SelectKBest, chi2
    from sklearn.model_selection import cross_val_predict
    counts = [20, 60, 100, 200, 400, 600, 800, 1000, 1500, 2000, 2500]
    start = time.perf_counter()
    accuracy = []
    for k in counts:
        xk = SelectKBest(chi2, k=min(k, x.shape[1])).fit_transform(x, y)
        predicted = cross_val_predict(MultinomialNB(), xk, y, cv=10)
        accuracy.append((predicted == y).mean())
    seconds = time.perf_counter() - start
    print('sklearn SelectKBest(chi2) + cross_val_predict(MultinomialNB, cv=10), 11 counts: %.3f s; accuracy by count: %s'
          % (seconds, ' '.join('%.4f' % a for a in accuracy)))


x, y, folds = load(sys.argv[2])
if sys.argv[1] == 'nb':
    naive_bayes(x, y, folds)
elif sys.argv[1] == 'batch':
    batch(x, y)
else:
    knn(x, y, int(sys.argv[3]))
