#!/usr/bin/python3
"""Writes a small document in the Windows Write format (".WRI"), the
fixture of the document reader.

make_write.py OUT.wri

The file is a sequence of 128-byte pages: the header (page 0), the text
(cp1252, each paragraph ending in CR LF), one page of character
information, one page of paragraph information (one run per paragraph) and
the font name table. Both information pages give their runs the default
properties.
"""
import struct
import sys

PAGE = 128

PARAGRAPHS = [
    "First paragraph of the Write file.",
    "Caf\u00e9 on the second one, with a euro sign \u20ac.",
]


def padded(data):
    if len(data) > PAGE:
        raise ValueError("a page holds 128 bytes")
    return data + b"\0" * (PAGE - len(data))


def runs_page(first, limits):
    """A page of runs ("formatted disk page"): the first text position, then
    per run its end and 0xFFFF (default properties); the last byte counts
    the runs."""
    body = struct.pack("<I", first)
    for limit in limits:
        body += struct.pack("<IH", limit, 0xFFFF)
    page = bytearray(padded(body))
    page[PAGE - 1] = len(limits)
    return bytes(page)


def write_file(paragraphs):
    texts = [p.encode("cp1252") + b"\r\n" for p in paragraphs]
    text = b"".join(texts)
    text_end = PAGE + len(text)  # the header's fcMac
    text_pages = (len(text) + PAGE - 1) // PAGE
    char_page = 1 + text_pages
    para_page = char_page + 1
    fonts_page = para_page + 1
    page_count = fonts_page + 1

    header = bytearray(PAGE)
    # Identifier (no OLE objects), document type, tool, four reserved words,
    # the end of the text.
    struct.pack_into("<HHH4HI", header, 0, 0xBE31, 0, 0xAB00, 0, 0, 0, 0, text_end)
    # Paragraph information; footnote, section, section table and page
    # tables empty (they start where the font names do); font names.
    struct.pack_into("<6H", header, 18, para_page, fonts_page, fonts_page, fonts_page, fonts_page, fonts_page)
    struct.pack_into("<H", header, 96, page_count)

    limits = []
    position = PAGE
    for t in texts:
        position += len(t)
        limits.append(position)
    fonts = struct.pack("<H", 1) + struct.pack("<HB", 1 + 6, 0x20) + b"Arial\0" + struct.pack("<H", 0)
    data = (bytes(header) + text + b"\0" * (text_pages * PAGE - len(text)) + runs_page(PAGE, [text_end]) +
            runs_page(PAGE, limits) + padded(fonts))
    assert len(data) == page_count * PAGE
    return data


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(write_file(PARAGRAPHS))


if __name__ == "__main__":
    main()
