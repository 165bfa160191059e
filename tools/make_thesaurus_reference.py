#!/usr/bin/python3
"""Reference lookups of the thesaurus database, read from WordNet's own files.

    /usr/bin/python3 tools/make_thesaurus_reference.py [WORDNET_DIR]

Writes tests/thesaurus/data/thesaurus_lookups.csv: for about 300 words, the
line the definitions window shows for each synset found (part of speech,
matched member, gloss), in result-list order, without morphology. It reads
index.* and data.* directly (standard library only) and shares no code with
the database generator or reader, so the C++ lookups on the generated
database are checked against an independent reading of the source.

Rules carried here, as the lookup defines them:
- a possessive "'s" or "`s" is cut from a word longer than 2 characters;
- the key keeps the digits and letters of the word, upper-cased (every
  character code above 90 loses 32);
- a key's synsets are those of every lemma with that key, in the order
  noun, verb, adjective, adverb and each index file's sense order, without
  duplicates;
- a synset's matched member is its first member whose key is the key; its
  gloss is the text after "| ", or the members joined by ", " when empty;
- the database's text packing stores "`" as "'";
- the result list places each synset by the insertion rule of AddSynset.
"""

import csv
import os
import random
import sys

from make_thesaurus_models import normalize_key as key_of, read_data_lines

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORDNET = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/wordnet"
OUT = os.path.join(ROOT, "tests", "thesaurus", "data", "thesaurus_lookups.csv")
POS_FILES = ["noun", "verb", "adj", "adv"]


def read_synsets(pos):
    synsets = {}
    for offset, words, _, gloss in read_data_lines(pos, WORDNET):
        members = [w.replace("_", " ").replace("`", "'") for w in words]
        gloss = gloss.rstrip(" \n\r").replace("`", "'")
        synsets[offset] = (members, gloss or ", ".join(members))
    return synsets


def read_keys():
    keys = {}
    lemmas = []
    for section, pos in enumerate(POS_FILES):
        with open(os.path.join(WORDNET, "index." + pos), encoding="latin-1") as f:
            for line in f:
                if line.startswith(" "):
                    continue
                t = line.split()
                n = int(t[2])
                lemmas.append(t[0].replace("_", " "))
                offsets = keys.setdefault(key_of(t[0]), [])
                for off in t[len(t) - n:]:
                    if (section, int(off)) not in offsets:
                        offsets.append((section, int(off)))
    return keys, lemmas


def add_synset(results, s):
    """The result list's insertion rule; s = (section, offset, word, gloss)."""
    if not results:
        results.append(s)
        return
    a, placed = -1, False
    for i in range(len(results) - 1, -1, -1):
        item = results[i]
        if item[:2] == s[:2]:
            return
        if placed or item[0] > s[0]:
            continue
        if item[0] == s[0] and item[2] != s[2]:
            if a == -1:
                a = i
            continue
        a, placed = i, True
    if s[0] < results[0][0]:
        results.insert(0, s)
    elif a == -1:
        results.append(s)
    else:
        results.insert(a + 1, s)


def lookup(word, keys, synsets):
    if len(word) > 2 and word[-2] in "'`" and word[-1] in "sS":
        word = word[:-2]
    key = key_of(word)
    results = []
    for section, off in keys.get(key, []):
        members, gloss = synsets[section][off]
        matched = next((m for m in members if key_of(m) == key), "")
        add_synset(results, (section, off, matched, gloss))
    return results


def main():
    synsets = [read_synsets(p) for p in POS_FILES]
    keys, lemmas = read_keys()
    longest = max(lemmas, key=lambda l: (len(key_of(l)), l))
    most = max(keys, key=lambda k: (len(keys[k]), k))
    words = ["Dog's", "dog`s", "'s", "dogs", "dog", "Dog", "DOG", "xyzzyq", "", longest, most.lower(),
             "New York", "new-york", "take a breath", "co-op", "coop", "well-being", "Hmong",
             "break", "cut", "run", "don't", "a", "I", "U.S.", "20", "1st", "jack-o'-lantern"]
    rng = random.Random(67)
    words += rng.sample(sorted(set(lemmas)), 272)
    words = list(dict.fromkeys(words))
    rows = []
    for w in words:
        assert "," not in w and '"' not in w
        found = lookup(w, keys, synsets)
        if not found:
            rows.append([w, "-", "", ""])
        for section, _, matched, gloss in found:
            rows.append([w, section, matched, gloss])
    with open(OUT, "w", newline="", encoding="latin-1") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["query", "part_of_speech", "word", "gloss"])
        out.writerows(rows)
    print(f"{OUT}: {len(words)} words, {len(rows)} lines")


if __name__ == "__main__":
    main()
