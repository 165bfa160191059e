#!/usr/bin/python3
"""Builds the synonym file ENGLISH.THS from Debian's WordNet (wordnet-base).

Usage: make_english_ths.py --wordnet /usr/share/wordnet --fragments engine/SynonymFragments.inc
                           --out PROGRAM_DIR/ENGLISH.THS --dump BUILD_DIR/english-ths-dump.txt

The synonyms of a word are the other one-word members (letters, "'" and
"-", at most 21 characters) of every WordNet synset that holds it, upper
case. Record numbers are 16 bits and a record is 6 bytes, so the file holds
at most 65,536 records; WordNet's one-word synonyms need far more. The rule
that decides which words get an entry: words are taken by how often the
tagged corpus saw their senses (the sum of their counts in cntlist.rev),
most frequent first, ties in byte order of the word; each taken word gets
its entry with its synonyms (at most 90, the first in byte order), and each
of those synonyms an entry of its own (without synonyms unless it is taken
itself). Taking stops at the first word whose entries no longer fit.

The dump lists every entry in file order: the headword, a tab and its
synonyms separated by spaces (nothing after the tab for s = 0).
"""
import argparse
import os
import re
import struct
import sys
import tempfile

RECORD = 6
MAX_RECORDS = 65536
MAX_SYNONYMS = 90
MAX_LEN = 21
WORD_RE = re.compile(r"[A-Z'-]{1,%d}" % MAX_LEN)
HEADER = b"Lexitune synonym file, generated from WordNet 3.0 (Princeton University).\r\n\x1a"


def read_fragments(path):
    frags = []
    with open(path, encoding="ascii") as f:
        for line in f:
            m = re.match(r'\s*"([^"]*)"', line)
            if m:
                frags.append(m.group(1))
    if len(frags) != 128 or any(not 1 <= len(x) <= 4 for x in frags):
        sys.exit("%s: expected 128 fragments of 1 to 4 characters" % path)
    return frags


def pack(word, frags):
    """Greedy longest fragment first, left to right."""
    by_text = {x: 128 + i for i, x in enumerate(frags)}
    out = bytearray()
    i = 0
    while i < len(word):
        for n in (4, 3, 2, 1):
            code = by_text.get(word[i:i + n])
            if code is not None:
                out.append(code)
                i += n
                break
        else:
            out.append(ord(word[i]))
            i += 1
    return bytes(out)


def read_synsets(wordnet):
    synsets = []
    for pos in ("noun", "verb", "adj", "adv"):
        with open(os.path.join(wordnet, "data." + pos), encoding="latin-1") as f:
            for line in f:
                if line.startswith("  "):
                    continue
                fields = line.split()
                count = int(fields[3], 16)
                words = set()
                for k in range(count):
                    w = re.sub(r"\(.*\)$", "", fields[4 + 2 * k]).upper()
                    if WORD_RE.fullmatch(w):
                        words.add(w)
                if len(words) > 1:
                    synsets.append(words)
    return synsets


def read_frequencies(wordnet):
    freq = {}
    with open(os.path.join(wordnet, "cntlist.rev"), encoding="latin-1") as f:
        for line in f:
            key, _sense, count = line.split()
            word = key.split("%")[0].upper()
            freq[word] = freq.get(word, 0) + int(count)
    return freq


def records_of(packed_len, count):
    return (packed_len + 2 * count + 3) // RECORD + 1


def choose(synonyms, freq, frags, budget):
    order = sorted(synonyms, key=lambda w: (-freq.get(w, 0), w))
    packed = {}

    def plen(w):
        if w not in packed:
            packed[w] = len(pack(w, frags))
        return packed[w]

    entries = {}  # word -> list of synonyms (empty: only a synonym)
    used = 0
    for w in order:
        syns = sorted(synonyms[w])[:MAX_SYNONYMS]
        cost = records_of(plen(w), len(syns)) - (records_of(plen(w), 0) if w in entries else 0)
        new = [s for s in syns if s not in entries and s != w]
        cost += sum(records_of(plen(s), 0) for s in new)
        if used + cost > budget:
            break
        used += cost
        entries[w] = syns
        for s in new:
            entries[s] = []
    return entries


def write(entries, frags, out, dump):
    words = sorted(entries)
    start = -(-(len(HEADER) + 2 + 2 * 26 * 26) // RECORD)
    record = {}
    r = start
    for w in words:
        record[w] = r
        r += records_of(len(pack(w, frags)), len(entries[w]))
    end = r
    if end > MAX_RECORDS - 1:
        sys.exit("too many records: %d" % end)
    index = []
    for a in range(26):
        for b in range(26):
            # Second letter A starts at the first entry of the letter, so
            # one-letter words and words like A-LINE are found from there.
            key = chr(65 + a) + ("" if b == 0 else chr(65 + b))
            first = next((record[w] for w in words if w >= key), end)
            index.append(first)
    body = bytearray(HEADER)
    body += struct.pack("<H", 0xFE09)
    body += struct.pack("<%dH" % len(index), *index)
    body += bytes(start * RECORD - len(body))
    for w in words:
        assert len(body) == record[w] * RECORD
        p = pack(w, frags)
        syns = entries[w]
        e = bytearray([len(p)]) + p + bytes([len(syns), 0])
        e += struct.pack("<%dH" % len(syns), *[record[s] for s in syns])
        e += bytes(records_of(len(p), len(syns)) * RECORD - len(e))
        body += e
    # The last entry's padding is not needed: the file ends with its bytes.
    last = words[-1]
    body = body[:record[last] * RECORD + 1 + len(pack(last, frags)) + 2 + 2 * len(entries[last])]
    for path, data in ((out, bytes(body)),
                       (dump, "".join("%s\t%s\n" % (w, " ".join(entries[w])) for w in words).encode("ascii"))):
        folder = os.path.dirname(os.path.abspath(path))
        os.makedirs(folder, exist_ok=True)
        fd, tmp = tempfile.mkstemp(dir=folder)
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    return end


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wordnet", default="/usr/share/wordnet")
    ap.add_argument("--fragments", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--dump", required=True)
    ap.add_argument("--records", type=int, default=MAX_RECORDS - 1,
                    help="record budget (tests make small files)")
    args = ap.parse_args()
    frags = read_fragments(args.fragments)
    synonyms = {}
    for ss in read_synsets(args.wordnet):
        for w in ss:
            synonyms.setdefault(w, set()).update(ss - {w})
    freq = read_frequencies(args.wordnet)
    start = -(-(len(HEADER) + 2 + 2 * 26 * 26) // RECORD)
    entries = choose(synonyms, freq, frags, args.records - start)
    end = write(entries, frags, args.out, args.dump)
    kept = sum(1 for v in entries.values() if v)
    print("ENGLISH.THS: %d headwords with synonyms of %d, %d entries, %d records"
          % (kept, len(synonyms), len(entries), end))


if __name__ == "__main__":
    main()
