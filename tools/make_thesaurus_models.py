#!/usr/bin/python3
"""Derive the static coding models and the fragment tables of the thesaurus
database from Debian's wordnet-base, and write them as a C++ include file.

    /usr/bin/python3 tools/make_thesaurus_models.py [WORDNET_DIR]

Writes thesaurus/ThesaurusModels.inc (compiled by the reader and by the
database generator; the file is frozen once committed, because changing it
changes the database format) and tests/thesaurus/data/arith_codes.csv: codes
made by this script's own copy of the arithmetic coder, which the C++ tests
compare bit for bit.

Standard library only. The output is deterministic.
"""

import collections
import csv
import os
import random
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORDNET = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/wordnet"
POS_FILES = ["noun", "verb", "adj", "adv"]

# WordNet 3.0 pointer symbols onto the database's 12 pointer types.
POINTER_TYPES = {
    "!": 0,                                   # antonym
    "@": 1, "@i": 1,                          # hypernym
    "~": 2, "~i": 2,                          # hyponym
    "#m": 3, "#s": 3, "#p": 3,                # holonyms
    "%m": 4, "%s": 4, "%p": 4,                # meronyms
    "&": 5,                                   # similar to
    "^": 6,                                   # also see
    "+": 7,                                   # derivationally related
    "\\": 8,                                  # pertainym / derived from adjective
    "*": 9, ">": 9,                           # entailment, cause
    "=": 10, "$": 10, "<": 10,                # attribute, verb group, participle
    ";c": 11, ";r": 11, ";u": 11, "-c": 11, "-r": 11, "-u": 11,  # domains
}
HEADER_END = 12

# Fragment code ranges in packing order: (first code, last code, longest fragment).
FRAGMENT_TABLES = [
    (123, 167, 12),
    (1, 31, 3),
    (60, 64, 3),
    (66, 90, 4),
    (91, 96, 3),
    (35, 38, 2),
    (168, 255, 2),
]

TOTAL = 65535


# ---------------------------------------------------------------- coder
class Encoder:
    """The database's arithmetic coder, written from its description."""

    def __init__(self):
        self.low, self.high, self.pending = 0, 0xFFFFFFFF, 0
        self.bits = []

    def _emit(self, bit):
        self.bits.append(bit)
        self.bits.extend([1 - bit] * self.pending)
        self.pending = 0

    def encode(self, model, symbols):
        for ctx, s in zip(symbols, symbols[1:]):
            q = model[ctx] if len(model) > 1 else model[0]
            t, r = q[0], self.high - self.low
            self.high = (self.low + r * q[s] // t - 1) & 0xFFFFFFFF
            self.low = (self.low + r * q[s + 1] // t) & 0xFFFFFFFF
            while True:
                if self.high < 0x80000000:
                    self._emit(0)
                elif self.low >= 0x80000000:
                    self._emit(1)
                elif self.low >= 0x40000000 and self.high < 0xC0000000:
                    self.pending += 1
                    self.low -= 0x40000000
                    self.high -= 0x40000000
                else:
                    break
                self.high = (2 * self.high + 1) & 0xFFFFFFFF
                self.low = (2 * self.low) & 0xFFFFFFFF

    def flush(self):
        self.pending += 1
        self._emit(1 if self.low >= 0x40000000 else 0)
        length = len(self.bits) // 8 + 1
        out = bytearray(length)
        for i, b in enumerate(self.bits):
            if b:
                out[i // 8] |= 0x80 >> (i % 8)
        return bytes(out)


def encode_word(model, key):
    e = Encoder()
    e.encode(model, [0] + [ord(c) - 47 for c in key] + [0])
    return e.flush()


def encode_counts(model, counts):
    e = Encoder()
    e.encode(model, [32] + list(counts) + [0])
    return e.flush()


def encode_header(type_model, pair_model, types, pairs):
    e = Encoder()
    e.encode(type_model, [HEADER_END] + list(types) + [HEADER_END])
    if types:
        e.encode(pair_model, [0] + list(pairs))
    return e.flush()


# ---------------------------------------------------------------- WordNet
def normalize_key(word):
    out = []
    for ch in word:
        c = ord(ch)
        if c > 90:
            c -= 32
        if 48 <= c <= 57 or 65 <= c <= 90:
            out.append(chr(c))
    return "".join(out)


def read_data_lines(pos, wordnet=None):
    """The synsets of data.<pos>: (offset, members without the adjective
    markers, pointers as (symbol, source-target hex), raw gloss)."""
    with open(os.path.join(wordnet or WORDNET, "data." + pos), encoding="latin-1") as f:
        for line in f:
            if line.startswith("  "):
                continue
            head, _, gloss = line.partition("| ")
            fields = head.split()
            n_words = int(fields[3], 16)
            words = [re.sub(r"\((a|p|ip)\)$", "", fields[4 + 2 * i]) for i in range(n_words)]
            i = 4 + 2 * n_words
            pointers = [(fields[i + 1 + 4 * k], fields[i + 4 + 4 * k]) for k in range(int(fields[i]))]
            yield int(fields[0]), words, pointers, gloss


def read_synsets():
    synsets = []
    for pos in POS_FILES:
        for _, words, pointers, gloss in read_data_lines(pos):
            types, pairs = [], []
            for sym, st in pointers:
                types.append(POINTER_TYPES[sym])
                pairs += [int(st[:2], 16), int(st[2:], 16)]
            text = " ".join(w.replace("_", ";") for w in words) + " ;" + gloss.rstrip() + " "
            synsets.append((types, pairs, text))
    return synsets


def read_index_counts():
    offsets = collections.defaultdict(set)
    for pos in POS_FILES:
        with open(os.path.join(WORDNET, "index." + pos), encoding="latin-1") as f:
            for line in f:
                if line.startswith("  "):
                    continue
                fields = line.split()
                n_syn, n_ptr = int(fields[2]), int(fields[3])
                for off in fields[6 + n_ptr:6 + n_ptr + n_syn]:
                    offsets[normalize_key(fields[0])].add((pos, off))
    return {k: min(127, len(v)) for k, v in offsets.items() if k}


# ---------------------------------------------------------------- models
def scale_row(counts):
    """Cumulative row q[0..n]: q[0] = TOTAL, decreasing, q[n] = 0, every width >= 1."""
    s = sum(counts)
    widths = [max(1, c * TOTAL // s) for c in counts]
    while sum(widths) > TOTAL:
        widths[widths.index(max(widths))] -= 1
    widths[widths.index(max(widths))] += TOTAL - sum(widths)
    row = [0] * (len(counts) + 1)
    for i in range(len(counts) - 1, -1, -1):
        row[i] = row[i + 1] + widths[i]
    return row


def context_model(sequences, n, flatten=1.0):
    """One row per context; counts with +1 smoothing, raised to the power
    `flatten` (< 1 evens the row out)."""
    counts = [[1] * n for _ in range(n)]
    for seq in sequences:
        for a, b in zip(seq, seq[1:]):
            counts[a][b] += 1
    return [scale_row([round(c ** flatten * 1000) for c in r]) for r in counts]


def derive_word_model(keys):
    """The word model, flattened until every key codes to at least 2 bytes:
    the index reader advances by a code's length - 2."""
    seqs = [[0] + [ord(c) - 47 for c in k] + [0] for k in keys]
    flatten = 1.0
    while True:
        model = context_model(seqs, 44, flatten)
        short = [k for k in keys if len(encode_word(model, k)) < 2]
        if not short:
            return model
        print(f"word model: flattening {flatten:.2f} leaves {len(short)} one-byte keys, e.g. {short[:3]}")
        flatten -= 0.05


# ---------------------------------------------------------------- fragments
ESCAPE_BASE = 0x10000   # an escape pair "/" + byte, atomic in packing
CODE_BASE = 0x20000     # a fragment code already placed
OPAQUE = re.compile("[\U00010000-\U0002ffff]+")


def escape(text):
    out = []
    for ch in text:
        c = ord(ch)
        if ch == "_":
            out.append(" ")
        elif ch == "`":
            out.append("'")
        elif 32 <= c <= 34 or 39 <= c <= 46 or 48 <= c <= 59 or c == 65 or 97 <= c <= 122:
            out.append(ch)
        else:
            out.append(chr(ESCAPE_BASE + c))
    return "".join(out)


def words_of(text):
    return re.findall(r"[^ ]* |[^ ]+$", text)


def pack_word(word, table):
    """Greedy longest match of one table's fragments, left to right."""
    lengths = sorted({len(f) for f in table}, reverse=True)
    out, i = [], 0
    while i < len(word):
        for n in lengths:
            code = table.get(word[i:i + n])
            if code is not None:
                out.append(chr(CODE_BASE + code))
                i += n
                break
        else:
            out.append(word[i])
            i += 1
    return "".join(out)


def derive_fragments(texts):
    tokens = collections.Counter()
    for t in texts:
        tokens.update(words_of(escape(t)))
    fragments = {}
    for first, last, longest in FRAGMENT_TABLES:
        savings = collections.Counter()
        for tok, f in tokens.items():
            for run in OPAQUE.split(tok):
                for n in range(2, min(longest, len(run)) + 1):
                    for i in range(len(run) - n + 1):
                        savings[run[i:i + n]] += f * (n - 1)
        used = set(fragments.values())
        chosen = [s for s, _ in sorted(savings.items(), key=lambda x: (-x[1], x[0])) if s not in used]
        chosen = chosen[:last - first + 1]
        table = {s: first + i for i, s in enumerate(chosen)}
        for s, code in table.items():
            fragments[code] = s
        packed = collections.Counter()
        for tok, f in tokens.items():
            packed[pack_word(tok, table)] += f
        tokens = packed
    return fragments


# ---------------------------------------------------------------- output
def c_rows(rows):
    return ",\n".join("    {" + ", ".join(str(v) for v in r) + "}" for r in rows)


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_include(path, type_model, pair_model, count_model, word_model, fragments):
    with open(path, "w") as f:
        f.write("// Generated by tools/make_thesaurus_models.py from wordnet-base. Frozen:\n"
                "// these values are part of the thesaurus database format; changing them\n"
                "// means rebuilding the database.\n\n")
        f.write("// WordNet 3.0 pointer symbols and the pointer type each is stored as.\n")
        f.write("inline constexpr PointerTypeMapping kPointerTypeMap[] = {\n")
        for sym, t in POINTER_TYPES.items():
            f.write(f"    {{{c_string(sym)}, {t}}},\n")
        f.write("};\n\n")
        f.write(f"inline constexpr uint16_t kHeaderTypeRows[13][14] = {{\n{c_rows(type_model)}}};\n\n")
        f.write(f"inline constexpr uint16_t kPairRows[1][29] = {{\n{c_rows(pair_model)}}};\n\n")
        f.write(f"inline constexpr uint16_t kCountRows[1][129] = {{\n{c_rows(count_model)}}};\n\n")
        f.write(f"inline constexpr uint16_t kWordRows[44][45] = {{\n{c_rows(word_model)}}};\n\n")
        f.write("// Fragment of each packed synset text code (empty: the code is not a fragment).\n")
        f.write("inline constexpr const char* kFragments[256] = {\n")
        for code in range(256):
            frag = fragments.get(code)
            f.write(f"    {c_string(frag) if frag else 'nullptr'},  // {code}\n")
        f.write("};\n")


def main():
    synsets = read_synsets()
    counts = read_index_counts()
    keys = sorted(counts)

    type_model = context_model([[HEADER_END] + t + [HEADER_END] for t, _, _ in synsets], 13)
    pair_counts = [1] * 28
    for _, pairs, _ in synsets:
        for p in pairs:
            pair_counts[p] += 1
    pair_model = [scale_row(pair_counts)]

    word_model = derive_word_model(keys)
    blocks = {encode_word(word_model, k)[:2] for k in keys}
    count_counts = [1] * 128
    count_counts[0] += len(blocks)       # one end symbol per index block
    for c in counts.values():
        count_counts[c] += 1
    count_model = [scale_row(count_counts)]

    fragments = derive_fragments([t for _, _, t in synsets])
    write_include(os.path.join(ROOT, "thesaurus", "ThesaurusModels.inc"),
                  type_model, pair_model, count_model, word_model, fragments)

    rng = random.Random(66)
    rows = []
    for k in sorted(rng.sample(keys, 500)):
        rows.append(("word", k, encode_word(word_model, k).hex()))
    values = list(counts.values())
    for _ in range(200):
        lst = [rng.choice(values) for _ in range(rng.randint(0, 24))]
        rows.append(("counts", " ".join(map(str, lst)), encode_counts(count_model, lst).hex()))
    for types, pairs, _ in rng.sample(synsets, 200):
        types, pairs = types[:40], pairs[:80]
        rows.append(("header", " ".join(map(str, types)) + "|" + " ".join(map(str, pairs)),
                     encode_header(type_model, pair_model, types, pairs).hex()))
    out = os.path.join(ROOT, "tests", "thesaurus", "data", "arith_codes.csv")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["kind", "input", "code"])
        w.writerows(rows)
    print(f"{len(keys)} keys, {len(blocks)} blocks, {len(synsets)} synsets")


if __name__ == "__main__":
    main()
