#!/usr/bin/python3
"""Reference lines of the definitions window, read from WordNet's own files.

    /usr/bin/python3 tools/make_definitions_reference.py [WORDNET_DIR]

Writes tests/fixtures/definitions/definition_lines.tsv: for each query, the
lines the window shows for it (the matched member upper-cased, the part of
speech text, " - " and the gloss), in result-list order, one
"query TAB line" per line. The lookups are
the independent reading of make_thesaurus_reference.py (no morphology: the
queries are base forms whose lookups the morphology does not widen).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_thesaurus_reference as ref  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "fixtures", "definitions", "definition_lines.tsv")
POS_TEXTS = [" (noun) ", " (verb) ", " (adjective) ", " (adverb) "]
QUERIES = ["word", "hap", "hapless", "car", "auto"]


def main():
    if len(sys.argv) > 1:
        ref.WORDNET = sys.argv[1]
    synsets = [ref.read_synsets(p) for p in ref.POS_FILES]
    keys, _ = ref.read_keys()
    rows = []
    for q in QUERIES:
        for section, _, matched, gloss in ref.lookup(q, keys, synsets):
            rows.append([q, matched.upper() + POS_TEXTS[section] + " - " + gloss])
    with open(OUT, "w", newline="", encoding="latin-1") as f:
        for q, line in rows:
            assert "\t" not in line and "\n" not in line
            f.write(q + "\t" + line + "\n")
    print(f"{OUT}: {len(rows)} lines")


if __name__ == "__main__":
    main()
