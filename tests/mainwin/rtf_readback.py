"""Reads an RTF file with pandoc and prints, one per line, the text of each
bookmark span ("span <id>\t<text>") and of the bold, italic and underlined
stretches ("strong\t...", "em\t...", "u\t..."), so tests can check our RTF
patches against an independent reader."""
import html.parser
import subprocess
import sys

out = subprocess.run(["pandoc", "-f", "rtf", "-t", "html", sys.argv[1]], capture_output=True, text=True,
                     check=True).stdout


class Collect(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.open = []  # (tag, key)
        self.texts = {}

    def handle_starttag(self, tag, attrs):
        key = None
        if tag == "span":
            ident = dict(attrs).get("id")
            key = "span " + ident if ident else None
        elif tag in ("strong", "em", "u"):
            key = tag
        self.open.append(key)

    def handle_endtag(self, tag):
        if self.open:
            self.open.pop()

    def handle_data(self, data):
        for key in set(k for k in self.open if k):
            self.texts[key] = self.texts.get(key, "") + data.replace("\n", " ")


c = Collect()
c.feed(out)
for key in sorted(c.texts):
    print(key + "\t" + c.texts[key])
