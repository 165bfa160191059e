#!/usr/bin/python3
"""scikit-learn on the texts that bench/classify_corpus_bench dumps (class
TAB text, one case a line): CountVectorizer, then a 10-fold
cross-validation of MultinomialNB, timed together (run on one core):
  OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 taskset -c 2 \\
    /usr/bin/python3 bench/classify_corpus_reference.py DUMP"""
import sys
import time

from sklearn.feature_extraction.text import CountVectorizer
from sklearn.model_selection import cross_val_score
from sklearn.naive_bayes import MultinomialNB


def main():
    labels, texts = [], []
    with open(sys.argv[1], encoding='cp1252') as f:
        for line in f:
            cls, _, text = line.rstrip('\n').partition('\t')
            labels.append(cls)
            texts.append(text)
    start = time.perf_counter()
    x = CountVectorizer().fit_transform(texts)
    counted = time.perf_counter()
    scores = cross_val_score(MultinomialNB(), x, labels, cv=10)
    end = time.perf_counter()
    print(f'sklearn CountVectorizer {counted - start:.3f} s + MultinomialNB 10-fold cross-validation '
          f'{end - counted:.3f} s = {end - start:.3f} s, '
          f'accuracy {scores.mean():.4f} ({x.shape[0]} texts, {x.shape[1]} words)')


main()
