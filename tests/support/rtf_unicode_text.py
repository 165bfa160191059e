"""Prints, as UTF-8, the text of an RTF file as Debian's unrtf reads it
(its HTML output: characters as entities, a character beyond the Basic
Multilingual Plane as its two UTF-16 halves, paragraphs as <br>), so tests
can check the Unicode escapes we write against an independent reader."""
import html
import re
import subprocess
import sys

out = subprocess.run(["unrtf", "--html", sys.argv[1]], capture_output=True, text=True, check=True).stdout
body = out[out.index("<body>") + len("<body>"):out.rindex("</body>")]
body = body.replace("\n", "").replace("<br>", "\n")
body = re.sub(r"<[^>]*>", "", body)
# Numeric references first, halves kept, so a surrogate pair joins below.
body = re.sub(r"&#(\d+);", lambda m: chr(int(m.group(1))), body)
body = html.unescape(body)
text = body.encode("utf-16-le", "surrogatepass").decode("utf-16-le")
sys.stdout.buffer.write(text.encode("utf-8"))
