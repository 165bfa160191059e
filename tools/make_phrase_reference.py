#!/usr/bin/python3
"""Reference phrase lists for the phrase finder's tests.

Writes into tests/fixtures/phrases/:
  corpus.txt       one case a line; a line break inside a case is written
                   as the two characters \\r (CR) or \\n (LF)
  exclusion.exc    the exclusion list (words, a pattern and a phrase entry)
  option_sets.csv  the option sets
  expected.csv     the expected phrase rows of each option set

The n-grams are counted by scikit-learn's CountVectorizer, one document per
segment; the rows of a case are summed for the number of cases. The
exclusion, minimum and whole-word containment rules are applied in plain
Python.

Run with Debian's python3-sklearn: /usr/bin/python3 tools/make_phrase_reference.py
"""
import fnmatch
import os
import random
import re

import numpy as np
from sklearn.feature_extraction.text import CountVectorizer

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "phrases")

EXCLUSION = ["THE", "A", "AND", "OF_THE", "WH*", "IS"]

# name, min_freq, min_words, max_words, exclusion, end_stop, numeric, braces, valid chars
OPTION_SETS = [
    ("default", 2, 2, 6, 1, 1, 0, 0, "_'-"),
    ("end_stop_off", 3, 3, 4, 1, 0, 0, 0, "_'-"),
    ("no_exclusion_numbers_braces", 2, 2, 8, 0, 1, 1, 1, "_'-"),
    ("underscore_only", 4, 2, 5, 1, 1, 1, 0, "_"),
]

PHRASES = [
    "the end of the day", "end of the", "of the", "he said", "she said", "in the morning",
    "at the end of the year", "rock-and-roll music", "don't stop", "five o'clock", "room 101 upstairs",
    "type_a blood test", "new york city", "what is the time", "a cup of tea", "end of year report",
    "the old man", "is it true", "and then some",
]
FILLER = ["apple", "river", "stone", "green", "quiet", "table", "window", "light", "paper", "garden",
          "yellow", "music", "city", "day", "year", "time", "man", "tea", "report", "blood"]
BREAKS = [", ", ". ", "\r\n", "\n", "\r", " ", " ", " ", "; ", " - "]


def make_corpus():
    rng = random.Random(20261212)
    cases = []
    for _ in range(300):
        parts = []
        for _ in range(rng.randint(2, 6)):
            if rng.random() < 0.55:
                parts.append(rng.choice(PHRASES))
            else:
                parts.append(" ".join(rng.choice(FILLER) for _ in range(rng.randint(1, 4))))
            if rng.random() < 0.08:
                parts.append("{" + rng.choice(PHRASES) + "}")
            if rng.random() < 0.06:
                parts.append(str(rng.randint(1, 30)) + " " + rng.choice(FILLER))
            parts.append(rng.choice(BREAKS))
        if rng.random() < 0.2:  # a phrase repeated within the case
            p = rng.choice(PHRASES)
            parts += [p, ". ", p]
        text = "".join(parts).strip(" ")
        if rng.random() < 0.5:
            text = text[:1].upper() + text[1:]
        cases.append(text)
    return cases


def remove_braced(text):
    out, i = [], 0
    while i < len(text):
        j = text.find("{", i)
        if j < 0:
            out.append(text[i:])
            break
        k = text.find("}", j + 1)
        if k < 0:  # an unclosed brace keeps the rest
            out.append(text[i:])
            break
        out.append(text[i:j])
        i = k + 1
    return "".join(out)


def segments_of(text, numeric, braces, valid):
    """The segments of one text by the finder's rules."""
    text = (text + " ").upper()
    if braces:
        text = remove_braced(text)
    allowed = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\r\n ") | set(valid)
    if numeric:
        allowed |= set("0123456789")
    pieces, cur = [], []
    for ch in text:
        if ch in allowed:
            cur.append(ch)
        else:
            pieces.append("".join(cur))
            cur = []
    pieces.append("".join(cur))
    core = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")
    if numeric:
        core |= set("0123456789")
    out = []

    def keep(words):
        p = " ".join(words)
        if len(p) > 2 and " " in p:
            out.append(p)

    for p in pieces:
        # The pieces of a segment are cut as words: apostrophes and hyphens
        # at their ends go; a piece without a letter (or digit) ends it.
        words = []
        for w in re.sub(r"\r\n|\r|\n", " ", p).split():
            w = w.strip("'-")
            if any(ch in core for ch in w):
                words.append(w)
            else:
                keep(words)
                words = []
        keep(words)
    return out


def excluded(word):
    for e in EXCLUSION:
        if "_" in e:
            continue  # a phrase entry never matches a single word
        if any(c in e for c in "*?"):
            if fnmatch.fnmatchcase(word, e):
                return True
        elif word == e:
            return True
    return False


def expected_rows(cases, opts):
    _, min_freq, min_words, max_words, excl, end_stop, numeric, braces, valid = opts
    docs, doc_case = [], []
    for c, text in enumerate(cases):
        for s in segments_of(text, numeric, braces, valid):
            docs.append(s)
            doc_case.append(c)
    vec = CountVectorizer(ngram_range=(min_words, max_words), tokenizer=str.split, token_pattern=None,
                          lowercase=False)
    x = vec.fit_transform(docs).tocsc()
    names = vec.get_feature_names_out()
    freq = np.asarray(x.sum(axis=0)).ravel()
    doc_case = np.asarray(doc_case)
    phrases = {}
    for j, name in enumerate(names):
        if freq[j] < min_freq:
            continue
        words = name.split(" ")
        if excl:
            if words[0] == "-" or excluded(words[0]):
                continue
            if end_stop and excluded(words[-1]):
                continue
        rows = x.indices[x.indptr[j]:x.indptr[j + 1]]
        phrases[tuple(words)] = (int(freq[j]), len(set(doc_case[rows])))
    # A phrase goes when a listed phrase holds it as a run of whole words
    # and is at least as frequent.
    removed = set()
    for outer, (f_outer, _) in phrases.items():
        n = len(outer)
        for i in range(n):
            for j in range(i + 1, n + 1):
                sub = outer[i:j]
                if sub != outer and sub in phrases and phrases[sub][0] <= f_outer:
                    removed.add(sub)
    return [(" ".join(p), f, c, len(p)) for p, (f, c) in sorted(phrases.items()) if p not in removed]


def main():
    os.makedirs(OUT, exist_ok=True)
    cases = make_corpus()
    with open(os.path.join(OUT, "corpus.txt"), "w", newline="") as f:
        for text in cases:
            f.write(text.replace("\r", "\\r").replace("\n", "\\n") + "\n")
    with open(os.path.join(OUT, "exclusion.exc"), "w", newline="") as f:
        f.write("".join(e + "\r\n" for e in EXCLUSION))
    with open(os.path.join(OUT, "option_sets.csv"), "w", newline="") as f:
        f.write("set,min_freq,min_words,max_words,exclusion,end_stop,numeric,braces,valid\n")
        for o in OPTION_SETS:
            f.write(",".join(str(v) for v in o) + "\n")
    with open(os.path.join(OUT, "expected.csv"), "w", newline="") as f:
        f.write("set,phrase,frequency,cases,length\n")
        for o in OPTION_SETS:
            for phrase, freq, ncases, length in expected_rows(cases, o):
                f.write(f"{o[0]},{phrase},{freq},{ncases},{length}\n")


if __name__ == "__main__":
    main()
