#!/usr/bin/python3
"""Writes a small text-only PDF file: each page a list of lines in
Helvetica, one text line per PDF line. Used for the fixtures of the PDF
reader and by the PDF bench.

make_pdf.py OUT.pdf [--flate] [--pages N | --bomb MB] [--locked]
  without --pages: the two fixed pages of the reader's fixtures;
  with --pages N: N pages of generated prose (the bench file);
  with --bomb MB: one page whose compressed content inflates to about MB
  megabytes of text lines (a small file whose text takes long to take);
  with --locked: the file asks for a password that is not the empty one
  (a standard security handler whose keys match no password we give).
"""
import sys
import zlib

FIXED_PAGES = [
    [
        "Page one begins with a line that is long enough to be joined",
        "to the next one, because it ends in a letter.",
        "Short line",
        "This line also has sixty characters or more and ends in a stop.",
        "So it keeps its break.",
    ],
    [
        "Caf\u00e9 on page two, with na\u00efve text and a euro sign \u20ac.",
        "Last line of the file",
    ],
]

WORDS = ("the quick brown fox jumps over lazy dogs while seven wizards quietly "
         "judge boxing matches near the old river bank and count words").split()


def generated_pages(count):
    pages = []
    n = 0
    for p in range(count):
        lines = []
        for li in range(45):
            words = [WORDS[(n + k * 7) % len(WORDS)] for k in range(12)]
            n += 1
            line = " ".join(words)
            if li % 5 == 4:
                line += "."
            lines.append(line)
        pages.append(lines)
    return pages


def escape(text):
    data = text.encode("cp1252")
    out = bytearray()
    for b in data:
        if b in (0x28, 0x29, 0x5C):
            out += b"\\" + bytes([b])
        elif b < 0x20 or b > 0x7E:
            out += b"\\%03o" % b
        else:
            out.append(b)
    return bytes(out)


def content(lines):
    shown = [b"(" + escape(line) + b") Tj T*\n" for line in lines]
    return b"BT /F1 11 Tf 14 TL 56 780 Td\n" + b"".join(shown) + b"ET\n"


def write_pdf(path, pages, flate, locked=False):
    objects = []
    objects.append(b"<< /Type /Catalog /Pages 2 0 R >>")
    kids = " ".join("%d 0 R" % (4 + 2 * i) for i in range(len(pages)))
    objects.append(("<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(pages))).encode())
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    for i, lines in enumerate(pages):
        objects.append(("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                        "/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % (5 + 2 * i)).encode())
        data = content(lines)
        if flate:
            data = zlib.compress(data)
            head = b"<< /Length %d /Filter /FlateDecode >>" % len(data)
        else:
            head = b"<< /Length %d >>" % len(data)
        objects.append(head + b"\nstream\n" + data + b"\nendstream")
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    extra = b""
    if locked:
        key = b"<" + b"5a" * 32 + b">"
        extra = (b" /Encrypt << /Filter /Standard /V 1 /R 2 /O " + key + b" /U " + key + b" /P -4 >>"
                 b" /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]")
    out += b"trailer\n<< /Size %d /Root 1 0 R%s >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, extra, xref)
    with open(path, "wb") as f:
        f.write(out)


def main(argv):
    path = argv[1]
    flate = "--flate" in argv
    pages = FIXED_PAGES
    if "--pages" in argv:
        pages = generated_pages(int(argv[argv.index("--pages") + 1]))
    if "--bomb" in argv:
        line = " ".join(WORDS)
        repeat = int(argv[argv.index("--bomb") + 1]) * (1 << 20) // (len(line) + 8)
        pages = [[line] * repeat]
    write_pdf(path, pages, flate, "--locked" in argv)


if __name__ == "__main__":
    main(sys.argv)
