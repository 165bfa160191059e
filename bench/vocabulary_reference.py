#!/usr/bin/python3
"""The vocabulary finder's scan in Python, for the bench's peer figure: the
case texts dumped by `vocabulary_bench DIR --dump FILE` (cp1252, cases
separated by a byte 1), words by `re`, counts by `collections.Counter`, and
python3-hunspell asked once per distinct word, with the rules of
tools/make_vocabulary_reference.py ("Min frequency:" 2, irregular capitals on).

  OPENBLAS_NUM_THREADS=1 taskset -c 2 /usr/bin/python3 bench/vocabulary_reference.py FILE DIC AFF
"""
import collections
import re
import sys
import time

import hunspell

WORD = re.compile(r"[^\W\d_]{2,}")
BRACED = re.compile(r"\{[^}]*\}")


def main():
    dump, dic, aff = sys.argv[1:4]
    speller = hunspell.HunSpell(dic, aff)
    start = time.perf_counter()
    with open(dump, encoding="cp1252") as f:
        cases = f.read().split("\x01")
    answers = {}

    def known(w):
        a = answers.get(w)
        if a is None:
            a = answers[w] = speller.spell(w)
        return a

    unknown = collections.Counter()
    capitals = collections.Counter()
    first = {}
    for raw in cases:
        text = raw + " "
        # Closed braced spans go; an unclosed brace keeps the rest.
        text = BRACED.sub("", text)
        for m in WORD.finditer(text):
            w = m.group(0)
            if known(w):
                continue
            unknown[w] += 1
            if w != w.lower():
                rest_lower = w[1:] == w[1:].lower()
                before = text[:m.start()].rstrip(" \t\r\n")
                if not (rest_lower and (before == "" or before[-1] in ".!?")):
                    k = w.lower()
                    capitals[k] += 1
                    first.setdefault(k, w)
    order = lambda item: (-item[1], item[0].encode("cp1252"))
    merged, spelling = collections.Counter(), {}
    for w, n in sorted(unknown.items(), key=order):
        spelling.setdefault(w.lower(), w)
        merged[w.lower()] += n
    rows, listed = [], set()
    for w, n in sorted(((spelling[k], n) for k, n in merged.items()), key=order):
        lw = w.lower()
        if known(w) or known(lw) or known(lw + "'t") or w == "ve" or n < 2:
            continue
        rows.append((w, n))
        listed.add(lw)
    for k in sorted(capitals, key=lambda k: k.encode("cp1252")):
        if k not in listed and not known(first[k]) and capitals[k] >= 2:
            rows.append((first[k], capitals[k]))
    rows.sort(key=lambda r: -r[1])
    seconds = time.perf_counter() - start
    print("python scan: %.2f s, %d rows, %d speller answers" % (seconds, len(rows), len(answers)))


if __name__ == "__main__":
    main()
