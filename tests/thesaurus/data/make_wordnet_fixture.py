#!/usr/bin/python3
"""Writes the small WordNet-format dict folder of the thesaurus tests
(tests/thesaurus/data/wordnet): about 20 synsets, one of them with 700
pointers, the three exception files and a tiny en_US hunspell pair.

    /usr/bin/python3 tests/thesaurus/data/make_wordnet_fixture.py
"""

import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wordnet")
POS_NAMES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}

# (pos, ss_type, members, pointers as (symbol, target index, pos, pair), gloss)
SYNSETS = {
    "n": [
        (["dog", "domestic_dog", "Canis_familiaris"], [("@", 3, "n", "0000"), ("+", 0, "v", "0101")],
         'a member of the genus Canis; "the dog barked all night"'),
        (["frump", "dog"], [], 'a dull unattractive unpleasant girl or woman'),
        (["Dog", "Sirius"], [], "the brightest star"),
        (["canine", "canid"], [("~", 0, "n", "0000")], "any of various fissiped mammals"),
        (["city", "metropolis", "urban_center"], "CITY", "a large and densely populated urban area"),
        (["town"], [("@", 4, "n", "0000")], "an urban area with a fixed boundary"),
        (["village", "hamlet"], [], "a community of people smaller than a town"),
        (["ax", "axe"], [], "an edge tool with a heavy bladed head"),
        (["axis"], [], "a straight line through a body"),
        (["goose"], [], "web-footed long-necked typically gregarious migratory aquatic birds"),
        (["child", "kid"], [], "a young person of either sex"),
        (["co-op", "coop", "cooperative"], [], "a jointly owned commercial enterprise"),
        (["New_York", "New_York_City"], [], ""),
    ],
    "v": [
        (["dog", "chase", "tail"], [("+", 0, "n", "0101")], "go after with the intent to catch"),
        (["go", "travel", "move"], [], "change location; move, travel, or proceed"),
        (["swim"], [], "travel through water"),
        (["be"], [], "have the quality of being"),
        (["cut"], [], "separate with or as if with an instrument"),
    ],
    "a": [
        (["good(a)"], [("!", 1, "a", "0000")], "having desirable or positive qualities"),
        (["bad"], [], "having undesirable or negative qualities"),
        (["large", "big"], [], "above average in size or number or quantity"),
        (["happy(p)", "well"], [], "enjoying or showing or marked by joy or pleasure"),
    ],
    "r": [
        (["well", "good"], [], "(often used as a combining form) in a good or proper or satisfactory manner"),
    ],
}

EXCEPTIONS = {
    "noun.exc": ["axes ax axe axis", "children child", "geese goose"],
    "verb.exc": ["am be", "are be", "been be", "being be", "cutting cut", "dogged dog", "dogging dog",
                 "gone go", "is be", "swam swim", "swimming swim", "swum swim", "was be", "went go",
                 "were be"],
    "adj.exc": ["best good well", "better good well", "bigger big", "biggest big", "good good"],
}


def city_pointers():
    """700 pointers: hyponyms and instance hyponyms, interleaved."""
    pointers = [("@", 5, "n", "0000")]
    for i in range(699):
        pointers.append(("~i" if i % 3 else "~", 5 + i % 2, "n", "0000"))
    return pointers


def main():
    os.makedirs(HERE, exist_ok=True)
    offsets = {}
    lines = {}
    # Two passes: the offsets are the lines' byte positions, which depend on
    # the pointers' fixed-width target offsets only.
    for _ in range(2):
        for pos, synsets in SYNSETS.items():
            at = 0
            out = []
            for i, (members, pointers, gloss) in enumerate(synsets):
                offsets[(pos, i)] = at
                if pointers == "CITY":
                    pointers = city_pointers()
                words = " ".join(f"{m} 0" for m in members)
                ptrs = " ".join(f"{s} {offsets.get((p, t), 0):08d} {p} {pair}" for s, t, p, pair in pointers)
                frames = " 01 + 02 00" if pos == "v" else ""
                body = f"{at:08d} 00 {pos} {len(members):02x} {words} {len(pointers):03d}"
                body += (" " + ptrs if ptrs else "") + frames + f" | {gloss}  \n"
                out.append(body)
                at += len(body.encode())
            lines[pos] = out
    for pos, out in lines.items():
        with open(os.path.join(HERE, "data." + POS_NAMES[pos]), "w") as f:
            f.write("  1 This fixture is in WordNet's format.  \n")
            f.writelines(out)
        senses = {}
        for i, (members, _, _) in enumerate(SYNSETS[pos]):
            for m in members:
                m = m.split("(")[0].lower()
                senses.setdefault(m, []).append(offsets[(pos, i)])
        with open(os.path.join(HERE, "index." + POS_NAMES[pos]), "w") as f:
            f.write("  1 This fixture is in WordNet's format.  \n")
            for lemma in sorted(senses):
                offs = senses[lemma]
                f.write(f"{lemma} {pos} {len(offs)} 0 {len(offs)} 0 " + " ".join(f"{o:08d}" for o in offs) + "  \n")
    for name, exc in EXCEPTIONS.items():
        with open(os.path.join(HERE, name), "w") as f:
            f.write("".join(line + "\n" for line in exc))
    with open(os.path.join(HERE, "en_US.dic"), "w") as f:
        f.write("4\nlarge/RSPMYT\nhappy/URTP\ngood/PT\nbig/R\n")
    with open(os.path.join(HERE, "en_US.aff"), "w") as f:
        f.write("SET UTF-8\n\nSFX R Y 4\nSFX R   0     r          e\nSFX R   y     ier        [^aeiou]y\n"
                "SFX R   0     er         [aeiou]y\nSFX R   0     er         [^ey]\n")
    print("wrote", HERE)


if __name__ == "__main__":
    main()
