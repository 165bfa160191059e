#!/usr/bin/python3
"""Builds the English lemmatization data shipped in the program's "Proof" folder.

Outputs (in --out):
  english.lem          rule file: [Exceptions], [Suffix rules A], [Suffix rules B],
                       then the names of dictionaries 1-3 (plain text, CRLF)
  english.lex          the user's own exceptions: shipped empty
  english-lemmas.wl    dictionary 1: words that are already base forms
  english-words.wl     dictionary 2: base forms a reduced word may become

Sources (Debian packages only):
  wordnet-base    index.* (base forms per part of speech), *.exc (irregular
                  forms), cntlist.rev (how often each sense was seen in a
                  tagged corpus, used to choose between readings)
  wamerican       /usr/share/dict/american-english: which inflected forms are
                  real English words
  hunspell-en-us  /usr/share/hunspell/en_US.dic: its stems widen dictionary 2

The suffix rules and the handful of hand-written entries below are ours.
Standard library only; run with /usr/bin/python3.
"""

import argparse
import os
import re
import sys

# Suffix rules A, in the order they are tried: (suffix, replacement). A rule
# fires only when the word ends with the suffix and the reduced candidate is
# in dictionary 2 (or is one with a doubled final letter dropped).
RULES_A = [
    ("men", "man"),   # women -> woman
    ("ies", "y"),     # cities -> city, studies -> study
    ("s", ""),        # cats -> cat, horses -> horse
    ("es", ""),       # boxes -> box, goes -> go
    ("ied", "y"),     # studied -> study
    ("ed", "e"),      # hoped -> hope, agreed -> agree
    ("ed", ""),       # walked -> walk, stopped -> stopp -> stop
    ("ying", "ie"),   # dying -> die
    ("ing", "e"),     # hoping -> hope
    ("ing", ""),      # walking -> walk, running -> runn -> run
    ("iest", "y"),    # happiest -> happy
    ("ier", "y"),     # happier -> happy
    ("est", "e"),     # largest -> large
    ("est", ""),      # tallest -> tall, biggest -> bigg -> big
    ("er", "e"),      # larger -> large
    ("er", ""),       # taller -> tall, bigger -> bigg -> big
]
RULES_B = []

# Closed-class words: base forms that WordNet does not list and that a
# suffix rule would otherwise cut (his -> hi, us -> u, this -> thi).
FUNCTION_WORDS = """
a about above across after afterwards against ago albeit all almost alone along already also although always
amid amidst among amongst an and another any anybody anyone anything anyway anywhere around as at because
before behind below beneath beside besides between beyond both but by despite down during each either else
elsewhere enough even ever every everybody everyone everything everywhere except few for from hence her hers
herself him himself his how however i if in inside into it its itself less lest like many me mine more
moreover most much my myself neither nevertheless no nobody none nor not nothing now nowhere of off on once
one only onto or other otherwise our ours ourselves out outside over own per perhaps rather round
several she should since so some somebody someone something sometimes somewhere such than that the their
theirs them themselves then thence there thereby therefore these they this those though through throughout
thus till to together too toward towards under underneath unless unlike until unto up upon us very via
we what whatever when whence whenever where whereas whereby wherever whether which whichever while whilst who
whoever whom whose why with within without yes yet you your yours yourself yourselves
""".split()

# Irregular forms WordNet's exception lists lack.
EXTRA_EXCEPTIONS = {
    "does": "do",
    "is": "be",
    "people": "person",
}

WORD_RE = re.compile(r"^[a-z][a-z'-]*$")
POS_FILES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}
SS_TYPE_POS = {"1": "n", "2": "v", "3": "a", "4": "r", "5": "a"}


def read_lines(path, encoding="latin-1"):
    with open(path, encoding=encoding, errors="replace") as f:
        for line in f:
            yield line.rstrip("\r\n")


def load_wordnet(folder):
    """Base forms per part of speech, sense counts, and exception lists."""
    lemmas = {}  # word -> set of pos
    for pos, name in POS_FILES.items():
        for line in read_lines(os.path.join(folder, "index." + name)):
            if not line or line.startswith(" "):
                continue
            word = line.split(" ", 1)[0]
            if WORD_RE.match(word):
                lemmas.setdefault(word, set()).add(pos)
    counts = {}  # (word, pos) -> tagged count
    for line in read_lines(os.path.join(folder, "cntlist.rev")):
        parts = line.split()
        if len(parts) != 3 or "%" not in parts[0]:
            continue
        word, key = parts[0].split("%", 1)
        pos = SS_TYPE_POS.get(key[:1])
        if pos and WORD_RE.match(word):
            counts[(word, pos)] = counts.get((word, pos), 0) + int(parts[2])
    exc = []  # (form, pos, [bases]) in file order
    for pos, name in POS_FILES.items():
        for line in read_lines(os.path.join(folder, name + ".exc")):
            parts = line.split()
            if len(parts) < 2 or not WORD_RE.match(parts[0]):
                continue
            bases = [b for b in parts[1:] if WORD_RE.match(b) and b != parts[0]]
            if bases:
                exc.append((parts[0], pos, bases))
    return lemmas, counts, exc


def load_word_list(path):
    words = set()
    for line in read_lines(path, encoding="utf-8"):
        w = line.strip()
        if w and not w.endswith("'s") and WORD_RE.match(w):
            words.add(w)
    return words


def load_hunspell_stems(path):
    stems = set()
    for i, line in enumerate(read_lines(path, encoding="utf-8")):
        if i == 0:
            continue  # the word count
        w = line.split("/", 1)[0].strip()
        if WORD_RE.match(w):  # lower-case entries only: no names
            stems.add(w)
    return stems


VOWELS = set("aeiou")


def doubled(stem):
    """stem with its final consonant doubled, when it ends consonant-vowel-consonant."""
    if len(stem) >= 3 and stem[-1] not in VOWELS | set("wxy") and stem[-2] in VOWELS and stem[-3] not in VOWELS:
        return stem + stem[-1]
    return None


def s_forms(w):
    if re.search(r"(s|x|z|ch|sh)$", w):
        return [w + "es"]
    if re.search(r"[^aeiou]y$", w):
        return [w[:-1] + "ies"]
    if w.endswith("o"):
        return [w + "s", w + "es"]
    return [w + "s"]


def suffix_forms(w, suffix, attested):
    """w + a vowel suffix (ed, ing, er, est) the usual ways; prefer a doubled
    final consonant when that spelling is attested."""
    forms = []
    if suffix == "ing":
        if w.endswith("ie"):
            return [w[:-2] + "ying"]
        if w.endswith("e") and not w.endswith(("ee", "ye", "oe")):
            if w + "ing" in attested:  # singeing, dyeing
                return [w + "ing"]
            return [w[:-1] + "ing"]
        forms = [w + "ing"]
    else:
        if w.endswith("e"):
            return [w + suffix[1:]]
        if re.search(r"[^aeiou]y$", w):
            return [w[:-1] + "i" + suffix]
        forms = [w + suffix]
    d = doubled(w)
    if d and d + suffix in attested:
        return [d + suffix]
    return forms


def inflections(w, pos, attested):
    if pos == "n":
        return s_forms(w)
    if pos == "v":
        return s_forms(w) + suffix_forms(w, "ed", attested) + suffix_forms(w, "ing", attested)
    if pos == "a":
        # Only adjectives that compare: both degrees must be words (owner,
        # the agent noun, is no comparative of own).
        er, est = suffix_forms(w, "er", attested), suffix_forms(w, "est", attested)
        if any(f in attested for f in er) and any(f in attested for f in est):
            return er + est
    return []


class Lemmatizer:
    """The engine's GetStem on lower-case words, without exceptions."""

    def __init__(self, dict1, dict2):
        self.dict1 = dict1
        self.dict2 = dict2

    def apply(self, w, rules):
        n = len(w)
        for suffix, repl in rules:
            k = len(suffix)
            if k == 0 or k >= n or not w.endswith(suffix):
                continue
            cand = w[: n - k] + repl
            if cand in self.dict2:
                return cand
            if len(cand) > 1 and cand[-1] == cand[-2]:
                shorter = w[: len(cand) - 1]
                if shorter in self.dict2:
                    return shorter
        return w

    def stem(self, w):
        if w in self.dict1:
            return w
        if RULES_A:
            w = self.apply(w, RULES_A)
        if RULES_B:
            w = self.apply(w, RULES_B)
        return w


def build(wordnet, word_list, hunspell_dic):
    lemmas, counts, exc = load_wordnet(wordnet)
    attested = load_word_list(word_list)
    stems = load_hunspell_stems(hunspell_dic)

    def count(word, pos=None):
        if pos:
            return counts.get((word, pos), 0)
        return sum(counts.get((word, p), 0) for p in "nvar")

    # Readings of each inflected form: form -> {(base, pos): weight}. An
    # irregular form from WordNet's lists, or a regular one that the word
    # list attests. The weight is how often the base was seen in that part
    # of speech.
    readings = {}

    def add_reading(form, base, pos, weight):
        r = readings.setdefault(form, {})
        r[(base, pos)] = max(r.get((base, pos), 0), weight)

    for form, pos, bases in exc:
        for b in bases:
            add_reading(form, b, pos, count(b, pos) + 1)
    for form, base in EXTRA_EXCEPTIONS.items():
        add_reading(form, base, "v", 10**9)
    # Verbs with irregular forms (see: saw, seen) get no regular past.
    irregular_verbs = {b for form, pos, bases in exc if pos == "v" for b in bases}
    for word, poses in lemmas.items():
        for pos in poses:
            for form in inflections(word, pos, attested):
                if form == word or form not in attested:
                    continue
                if pos == "v" and word in irregular_verbs and form.endswith("d"):
                    continue
                add_reading(form, word, pos, count(word, pos) + 1)

    # A form that is itself a base form keeps that reading when it was seen
    # as such more often than its base was seen in the reading's part of
    # speech (evening, ceiling, physics stay; meetings, being, saw reduce).
    # Participles and comparatives that WordNet also lists as adjectives or
    # adverbs (closed, married, better) count as forms of their verb or
    # adjective, as a lemmatizer without parts of speech must take them.
    lemma_of = {}
    function_words = set(FUNCTION_WORDS)
    for form, r in readings.items():
        if form in function_words:
            continue
        (base, pos) = max(sorted(r), key=lambda bp: r[bp])
        own = ("n",) if pos == "n" else ("n", "v")
        seen_as_itself = sum(count(form, p) for p in own)
        if form in lemmas and form not in EXTRA_EXCEPTIONS and seen_as_itself >= r[(base, pos)]:
            continue
        lemma_of[form] = base

    dict1 = {w for w in lemmas if w not in lemma_of} | set(FUNCTION_WORDS)
    dict1 -= set(lemma_of)
    dict2 = set(lemmas) | {s for s in stems if s not in lemma_of}

    # Exceptions: every irregular form, and every regular one the rules would
    # get wrong.
    engine = Lemmatizer(dict1, dict2)
    irregular = {form for form, _, _ in exc} | set(EXTRA_EXCEPTIONS)
    exceptions = {}
    for form, base in lemma_of.items():
        if form in irregular or engine.stem(form) != base:
            exceptions[form] = base
    return exceptions, dict1, dict2


def to_cp1252(text):
    return text.encode("cp1252", errors="strict")


def write_lines(path, lines):
    data = b"".join(to_cp1252(l) + b"\r\n" for l in lines)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--wordnet", default="/usr/share/wordnet")
    ap.add_argument("--words", default="/usr/share/dict/american-english")
    ap.add_argument("--hunspell", default="/usr/share/hunspell/en_US.dic")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    for p in (args.wordnet, args.words, args.hunspell):
        if not os.path.exists(p):
            sys.exit("make_english_lemma_data: missing " + p + " (install wordnet-base, wamerican, hunspell-en-us)")
    exceptions, dict1, dict2 = build(args.wordnet, args.words, args.hunspell)

    os.makedirs(args.out, exist_ok=True)
    lem = ["[Exceptions]"]
    lem += [f"{w.upper()}={exceptions[w].upper()}" for w in sorted(exceptions)]
    lem.append("[Suffix rules A]")
    lem += [f"{s}={r}" for s, r in RULES_A]
    lem.append("[Suffix rules B]")
    lem += [f"{s}={r}" for s, r in RULES_B]
    lem += ["[Dictionary 1: lemmas]", "english-lemmas.wl",
            "[Dictionary 2: words]", "english-words.wl",
            "[Dictionary 3: reducible words]"]
    write_lines(os.path.join(args.out, "english.lem"), lem)
    write_lines(os.path.join(args.out, "english.lex"), [])
    write_lines(os.path.join(args.out, "english-lemmas.wl"), sorted(dict1))
    write_lines(os.path.join(args.out, "english-words.wl"), sorted(dict2))
    print(f"english.lem: {len(exceptions)} exceptions, {len(RULES_A)} + {len(RULES_B)} rules; "
          f"{len(dict1)} lemmas, {len(dict2)} words")


if __name__ == "__main__":
    main()
