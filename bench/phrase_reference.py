#!/usr/bin/python3
"""Peer of the phrase finder's bench (bench/phrase_finder_bench.cpp).

Reads DUMPDIR/segments.txt (case number TAB words), counts every n-gram of
2 to 6 words and the cases that hold it with collections.Counter, times it,
and checks that the phrases of frequency >= 2 give the same frequencies and
case counts as DUMPDIR/phrases.txt (the phrase finder's, before the
containment rule). Then times scikit-learn's CountVectorizer on the same
segments, on the whole corpus or on its first FRACTION of segments
(--vectorizer-only: that alone).

  OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 taskset -c 2 \\
      /usr/bin/python3 bench/phrase_reference.py DUMPDIR [FRACTION] [--vectorizer-only]
"""
import collections
import resource
import sys
import time


def read_segments(path):
    cases, segments = [], []
    with open(path, encoding="cp1252", newline="\n") as f:
        for line in f:
            case, _, words = line.rstrip("\n").partition("\t")
            cases.append(int(case))
            segments.append(words)
    return cases, segments


def count_ngrams(cases, segments, low=2, high=6):
    freq = collections.Counter()
    ncases = collections.Counter()
    last = {}
    for case, text in zip(cases, segments):
        words = text.split(" ")
        n = len(words)
        for c in range(low, min(n, high) + 1):
            for i in range(n - c + 1):
                g = " ".join(words[i:i + c])
                freq[g] += 1
                if last.get(g) != case:
                    last[g] = case
                    ncases[g] += 1
    return freq, ncases


def peak_mib():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    dump = args[0]
    fraction = float(args[1]) if len(args) > 1 else 0.1
    cases, segments = read_segments(dump + "/segments.txt")
    tokens = sum(s.count(" ") + 1 for s in segments)
    print(f"{len(segments)} segments, {tokens} tokens")
    if "--vectorizer-only" not in sys.argv:
        check_counts(dump, cases, segments)
    vectorize(segments, fraction)


def check_counts(dump, cases, segments):

    start = time.perf_counter()
    freq, ncases = count_ngrams(cases, segments)
    seconds = time.perf_counter() - start
    print(f"Counter, every n-gram of 2..6 words with its cases: {seconds:.2f} s, {len(freq)} n-grams, "
          f"peak {peak_mib():.0f} MiB")

    theirs = {}
    with open(dump + "/phrases.txt", encoding="cp1252", newline="\n") as f:
        for line in f:
            phrase, f_, c_ = line.rstrip("\n").split("\t")
            theirs[phrase] = (int(f_), int(c_))
    ours = {g: (f_, ncases[g]) for g, f_ in freq.items() if f_ >= 2}
    if ours == theirs:
        print(f"same {len(ours)} phrases of frequency >= 2, with the same frequencies and case counts")
    else:
        missing = [g for g in ours if g not in theirs][:5]
        extra = [g for g in theirs if g not in ours][:5]
        differ = [g for g in ours if g in theirs and ours[g] != theirs[g]][:5]
        print(f"DIFFERENT: {len(ours)} vs {len(theirs)}; missing {missing}; extra {extra}; differ "
              f"{[(g, ours[g], theirs[g]) for g in differ]}")
        sys.exit(1)


def vectorize(segments, fraction):
    from sklearn.feature_extraction.text import CountVectorizer
    n = len(segments) if fraction >= 1 else int(len(segments) * fraction)
    part = segments[:n]
    part_tokens = sum(s.count(" ") + 1 for s in part)
    start = time.perf_counter()
    vec = CountVectorizer(ngram_range=(2, 6), tokenizer=str.split, token_pattern=None, lowercase=False)
    x = vec.fit_transform(part)
    seconds = time.perf_counter() - start
    which = "the whole corpus" if n == len(segments) else f"the first {fraction:.0%} of the segments"
    print(f"CountVectorizer(ngram_range=(2, 6)) on {which} ({n} segments, {part_tokens} tokens): {seconds:.2f} s, "
          f"{x.shape[1]} n-grams, peak {peak_mib():.0f} MiB")


if __name__ == "__main__":
    main()
