#!/usr/bin/python3
"""Reference measures of classification test results, computed by Debian's
python3-sklearn and written to tests/fixtures/classify/ (committed, so the
tests need no sklearn). Run from the checkout:
    /usr/bin/python3 tools/make_test_results_reference.py

results_docs.csv holds random documents (set, actual, predicted) of a few
test sets. Each set has actual classes of its own; its predictions include
empty ones, classes that never occur as actual classes, and (in every set) an
actual class that is never predicted.

results_reference.csv holds per set (set, kind, i, j, value):
  cell     i = predicted, j = actual: confusion_matrix(y_true, y_pred,
           labels=actual classes), transposed;
  precision, recall  i = class: precision_recall_fscore_support(...,
           average=None, zero_division=0);
  class_accuracy     i = class: accuracy_score(y_true == k, y_pred == k);
  macro_precision, macro_recall: the same call with average="macro";
  accuracy: accuracy_score(y_true, y_pred)."""
import csv
import os
import random

import numpy as np
from sklearn.metrics import accuracy_score, confusion_matrix, precision_recall_fscore_support

HERE = os.path.dirname(os.path.abspath(__file__))
FIX = os.path.join(HERE, '..', 'tests', 'fixtures', 'classify')

# (classes, documents, classes that never occur as actual ones)
SETS = [
    (['alpha', 'beta', 'delta', 'gamma'], 57, ['omega']),
    (['a', 'b', 'c', 'd', 'e', 'f'], 143, ['x', 'y']),
    (['k1', 'k2', 'k3'], 31, ['k9']),
]


def documents(rng, classes, count, others):
    never = classes[rng.randrange(len(classes))]
    predictable = [c for c in classes if c != never]
    docs = []
    for i in range(count):
        actual = classes[i % len(classes)] if i < len(classes) else rng.choice(classes)
        r = rng.random()
        if r < 0.45 and actual != never:
            predicted = actual
        elif r < 0.55:
            predicted = ''
        elif r < 0.65:
            predicted = rng.choice(others)
        else:
            predicted = rng.choice(predictable)
        docs.append((actual, predicted))
    return docs


def main():
    rng = random.Random(20261213)
    doc_rows, ref_rows = [], []
    for s, (classes, count, others) in enumerate(SETS):
        docs = documents(rng, classes, count, others)
        doc_rows += [(s, a, p) for a, p in docs]
        y_true = np.array([a for a, _ in docs], dtype=object)
        y_pred = np.array([p for _, p in docs], dtype=object)
        labels = sorted(set(y_true))
        cm = confusion_matrix(y_true, y_pred, labels=labels)
        for p in range(len(labels)):
            for a in range(len(labels)):
                ref_rows.append((s, 'cell', p, a, int(cm[a][p])))
        prec, rec, _, _ = precision_recall_fscore_support(y_true, y_pred, labels=labels, average=None,
                                                          zero_division=0)
        for k, label in enumerate(labels):
            ref_rows.append((s, 'precision', k, 0, repr(float(prec[k]))))
            ref_rows.append((s, 'recall', k, 0, repr(float(rec[k]))))
            ref_rows.append((s, 'class_accuracy', k, 0, repr(float(accuracy_score(y_true == label, y_pred == label)))))
        mp, mr, _, _ = precision_recall_fscore_support(y_true, y_pred, labels=labels, average='macro',
                                                       zero_division=0)
        ref_rows.append((s, 'macro_precision', 0, 0, repr(float(mp))))
        ref_rows.append((s, 'macro_recall', 0, 0, repr(float(mr))))
        ref_rows.append((s, 'accuracy', 0, 0, repr(float(accuracy_score(y_true, y_pred)))))
    with open(os.path.join(FIX, 'results_docs.csv'), 'w', newline='') as f:
        w = csv.writer(f, lineterminator='\n')
        w.writerow(['set', 'actual', 'predicted'])
        w.writerows(doc_rows)
    with open(os.path.join(FIX, 'results_reference.csv'), 'w', newline='') as f:
        w = csv.writer(f, lineterminator='\n')
        w.writerow(['set', 'kind', 'i', 'j', 'value'])
        w.writerows(ref_rows)


if __name__ == '__main__':
    main()
