#!/usr/bin/python3
"""Writes the expected word-grid rows of the vocabulary finder's scan for the
fixture texts (tests/fixtures/vocabulary/texts.txt, one case per line, with
\\r \\n \\t \\xhh escapes, cp1252), asking Debian's python3-hunspell with the
fixture's own dictionary (Proof/Vocab.aff and .dic).

Output: tests/fixtures/vocabulary/expected_rows.csv (cp1252), columns
irregular, minfreq, row, word, freq, for "Include irregular capitalization"
off and on and for several minimum frequencies.
"""
import csv
import os
import re
import sys

import hunspell

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "vocabulary")


def unescape(line):
    return re.sub(r"\\(r|n|t|x[0-9a-fA-F]{2})",
                  lambda m: {"r": "\r", "n": "\n", "t": "\t"}.get(m.group(1)) or chr(int(m.group(1)[1:], 16)), line)


def remove_braced(text):
    out, i = [], 0
    while True:
        j = text.find("{", i)
        if j < 0:
            break
        k = text.find("}", j + 1)
        if k < 0:
            break
        out.append(text[i:j])
        i = k + 1
    out.append(text[i:])
    return "".join(out)


def scan(texts, speller, irregular, minfreq):
    cache = {}

    def known(w):
        if w not in cache:
            cache[w] = speller.spell(w)
        return cache[w]

    unknown, capitals, first = {}, {}, {}
    for raw in texts:
        text = remove_braced(raw + " ")
        for m in re.finditer(r"[^\W\d_]{2,}", text):
            w, pos = m.group(0), m.start()
            if known(w):
                continue
            if irregular and w != w.lower():
                rest_lower = w[1:] == w[1:].lower()
                before = text[:pos].rstrip(" \t\r\n")
                initial = rest_lower and (before == "" or before[-1] in ".!?")
                if not initial:
                    key = w.lower()
                    capitals[key] = capitals.get(key, 0) + 1
                    first.setdefault(key, w)
            unknown[w] = unknown.get(w, 0) + 1
    order = lambda item: (-item[1], item[0].encode("cp1252"))
    merged, spelling = {}, {}
    for w, n in sorted(unknown.items(), key=order):
        k = w.lower()
        spelling.setdefault(k, w)
        merged[k] = merged.get(k, 0) + n
    rows, listed = [], set()
    for w, n in sorted(((spelling[k], n) for k, n in merged.items()), key=order):
        lw = w.lower()
        if known(w) or known(lw) or known(lw + "'t") or w == "ve" or n < minfreq:
            continue
        rows.append((w, n))
        listed.add(lw)
    if irregular:
        for k in sorted(capitals, key=lambda k: k.encode("cp1252")):
            w = first[k]
            if k in listed or known(w) or capitals[k] < minfreq:
                continue
            rows.append((w, capitals[k]))
        rows.sort(key=lambda r: -r[1])  # stable: equal frequencies keep their order
    return rows


def main():
    proof = os.path.join(HERE, "Proof")
    speller = hunspell.HunSpell(os.path.join(proof, "Vocab.dic"), os.path.join(proof, "Vocab.aff"))
    with open(os.path.join(HERE, "texts.txt"), encoding="ascii") as f:
        texts = [unescape(line.rstrip("\n")) for line in f if line.strip()]
    out = os.path.join(HERE, "expected_rows.csv")
    with open(out, "w", newline="", encoding="cp1252") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["irregular", "minfreq", "row", "word", "freq"])
        for irregular in (0, 1):
            for minfreq in (1, 2, 3, 5):
                for i, (word, n) in enumerate(scan(texts, speller, irregular, minfreq)):
                    w.writerow([irregular, minfreq, i, word, n])
    print("wrote", out, file=sys.stderr)


if __name__ == "__main__":
    main()
