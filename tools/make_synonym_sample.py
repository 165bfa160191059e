#!/usr/bin/python3
"""Writes tests/fixtures/speller/wn_over_sample.csv: for a sample of common
words, the one-word members of their synsets as Debian's WordNet browser
lists them (`wn WORD -over`, package wordnet), lower case, without the word
itself. Run at authoring time; the tests compare the synonym reader's
answers for the generated ENGLISH.THS with this table.

Usage: make_synonym_sample.py DUMP OUT.csv   (DUMP: the generator's dump;
only words the generator kept as headwords are written)
"""
import re
import subprocess
import sys

SAMPLE = ["car", "big", "happy", "house", "quick", "small", "begin", "answer", "child", "city",
          "road", "fast", "help", "idea", "job", "cold", "teacher", "money", "story", "buy",
          "angry", "doctor", "garden", "smart", "sad", "weak", "strong", "river", "shout", "throw"]
WORD = re.compile(r"[a-z'-]{1,21}")


def members(word):
    out = subprocess.run(["wn", word, "-over"], capture_output=True, text=True).stdout
    found = set()
    for line in out.splitlines():
        m = re.match(r"\s*\d+\.\s+(?:\(\d+\)\s+)?(.*?)\s+--\s", line)
        if not m:
            continue
        for w in m.group(1).split(", "):
            w = re.sub(r"\(.*\)$", "", w.strip()).lower()
            if WORD.fullmatch(w):
                found.add(w)
    found.discard(word)
    return sorted(found)


def main():
    kept = set()
    with open(sys.argv[1]) as f:
        for line in f:
            head, syns = line.rstrip("\n").split("\t")
            if syns:
                kept.add(head.lower())
    with open(sys.argv[2], "w") as f:
        f.write("word,synonyms\n")
        for w in SAMPLE:
            syns = members(w)
            if w in kept and 0 < len(syns) < 90:
                f.write("%s,%s\n" % (w, " ".join(syns)))


if __name__ == "__main__":
    main()
