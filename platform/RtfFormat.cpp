/*
 * Applies character or paragraph formatting to a plain-text range of RTF bytes by inserting bytes
 * only, then proves the result by reading it back. FormatRtfText finds the byte stretches that
 * produce the range and wraps each in a group that opens with the changed control words.
 * FontNumber and ColorNumber add any missing table entry. FormatRtfParagraphs puts paragraph
 * control words around each touched paragraph's break. Apply writes all queued insertions at
 * positions in the original bytes. The read-back must keep the text, wide units and bookmarks, and
 * must give every character and paragraph its expected format; otherwise RtfPatchError is thrown.
 */
#include "platform/RtfFormat.h"

#include <algorithm>

namespace lexi {

namespace rtf_format {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A piece of text written into the document at a byte position.
struct Insertion {
  size_t at = 0;
  std::string text;
};

// The byte after the group that opens at `open` (a "{"), or the end.
size_t GroupEnd(std::string_view rtf, size_t open) {
  int depth = 0;
  for (size_t i = open; i < rtf.size(); ++i) {
    const char c = rtf[i];
    // A backslash skips the byte after it, so "\{", "\}" and "\\" leave the depth alone; an
    // unclosed group runs to the end.
    if (c == '\\') {
      ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return i + 1;
    }
  }
  return rtf.size();
}

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The "{" of the header group `\word` (fonttbl, colortbl), or npos.
size_t FindTable(std::string_view rtf, std::string_view word) {
  const std::string key = "{\\" + std::string(word);
  size_t at = 0;
  while ((at = rtf.find(key, at)) != std::string_view::npos) {
    const size_t after = at + key.size();
    // whole refuses a longer word such as "{\fonttblx"; a backslash before the "{" makes it an
    // escaped brace rather than a group.
    const bool whole = after >= rtf.size() || !IsLetter(rtf[after]);
    if (whole && (at == 0 || rtf[at - 1] != '\\')) return at;
    at = after;
  }
  return std::string_view::npos;
}

// The largest parameter of the control word `\word` used anywhere (-1 when none).
long MaxReference(std::string_view rtf, std::string_view word) {
  const std::string key = "\\" + std::string(word);
  long best = -1;
  size_t at = 0;
  while ((at = rtf.find(key, at)) != std::string_view::npos) {
    size_t i = at + key.size();
    size_t slashes = 0;
    // An even count before the key's own backslash means the key starts a control word; in "\\f2"
    // the count is one, so "f2" is text.
    for (size_t k = at; k > 0 && rtf[k - 1] == '\\'; --k) ++slashes;
    long v = 0;
    bool digits = false;
    while (i < rtf.size() && IsDigit(rtf[i]) && v < 100000) v = v * 10 + (rtf[i++] - '0'), digits = true;
    if (digits && slashes % 2 == 0) best = std::max(best, v);
    at += key.size();
  }
  return best;
}

// Where header tables go when the document has none: after "{\rtf1".
size_t HeaderPoint(std::string_view rtf) {
  // After the first "{": white space may come before it.
  size_t i = rtf.find('{');
  // Example: "  {\rtf1 \ansi" skips the "{", the word, its parameter and one space, returning the
  // position of "\ansi".
  i = i == std::string_view::npos ? 0 : i + 1;
  if (i < rtf.size() && rtf[i] == '\\') ++i;
  while (i < rtf.size() && IsLetter(rtf[i])) ++i;
  while (i < rtf.size() && (IsDigit(rtf[i]) || rtf[i] == '-')) ++i;
  if (i < rtf.size() && rtf[i] == ' ') ++i;
  return i;
}

struct TableEntry {
  // id is a font's \fN number; color is 0x00BBGGRR, as RtfCharFormat holds it.
  long id = 0;
  std::string name;
  uint32_t color = 0;
};

// The entries of a font or colour table group [open, end), read as the
// reader reads them: ";" ends an entry, starred groups are skipped.
std::vector<TableEntry> ReadTable(std::string_view rtf, size_t open, size_t end, bool fonts) {
  std::vector<TableEntry> out;
  TableEntry cur;
  int skipDepth = 0, depth = 0;
  // The loop leaves out the group's own braces; depth counts nested groups, and skipDepth holds
  // the depth of a "{\*" group being skipped.
  for (size_t i = open + 1; i + 1 < end; ++i) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      if (skipDepth == 0 && i + 2 < end && rtf[i + 1] == '\\' && rtf[i + 2] == '*') skipDepth = depth;
      continue;
    }
    if (c == '}') {
      if (depth == skipDepth) skipDepth = 0;
      --depth;
      continue;
    }
    if (skipDepth) continue;
    if (c == '\\') {
      size_t j = i + 1;
      if (j < end && rtf[j] == '\'') {
        // Two hex digits give a byte; what is not hex is skipped, as the
        // reader skips it.
        size_t k = j + 1;
        int value = 0, digits = 0;
        while (digits < 2 && k + 1 < end && HexDigit(rtf[k]) >= 0) value = value * 16 + HexDigit(rtf[k++]), ++digits;
        if (digits > 0) cur.name.push_back(static_cast<char>(value));
        i = k - 1;
        continue;
      }
      const size_t word = j;
      while (j < end && IsLetter(rtf[j])) ++j;
      const std::string_view w = rtf.substr(word, j - word);
      long v = 0;
      bool neg = j < end && rtf[j] == '-';
      if (neg) ++j;
      // Capped as MaxReference caps it: a long run of digits cannot overflow.
      while (j < end && IsDigit(rtf[j])) {
        if (v < 100000) v = v * 10 + (rtf[j] - '0');
        ++j;
      }
      if (neg) v = -v;
      if (j < end && rtf[j] == ' ') ++j;
      // A control symbol has no letters: only the byte after the backslash is skipped, whatever
      // was parsed after it.
      if (w.empty()) j = word + 1;  // a control symbol
      i = j - 1;
      const uint32_t b = static_cast<uint32_t>(std::clamp(v, 0L, 255L));
      // \fN starts a font entry. The colour words fill bytes of 0x00BBGGRR, so
      // ";\red255\green0\blue0;" reads as entry 0 with colour 0 and entry 1 with 0x0000FF.
      if (fonts && w == "f") cur.id = v, cur.name.clear();
      else if (w == "red") cur.color = (cur.color & 0xFFFF00u) | b;
      else if (w == "green") cur.color = (cur.color & 0xFF00FFu) | (b << 8);
      else if (w == "blue") cur.color = (cur.color & 0x00FFFFu) | (b << 16);
      continue;
    }
    if (c == ';') {
      out.push_back(cur);
      cur.name.clear();
      cur.color = 0;
    } else if (fonts && c != '\r' && c != '\n') {
      // Bytes outside control words form the name: "{\f1\fnil Times New Roman;}" gives "Times New
      // Roman", since the space after \fnil is its delimiter.
      cur.name.push_back(c);
    }
  }
  return out;
}

// The font number of name, adding a font table entry (or a table) when
// the document lacks it.
long FontNumber(std::string_view rtf, const std::string& name, std::vector<Insertion>& ins) {
  const size_t open = FindTable(rtf, "fonttbl");
  std::vector<TableEntry> entries;
  size_t end = 0;
  if (open != std::string_view::npos) {
    end = GroupEnd(rtf, open);
    entries = ReadTable(rtf, open, end, true);
    for (const TableEntry& e : entries)
      if (e.name == name) return e.id;
  }
  // A number no run uses yet, so no other text changes its font.
  long id = std::max(MaxReference(rtf, "f"), 0L) + 1;
  for (const TableEntry& e : entries) id = std::max(id, e.id + 1);
  const std::string entry = "{\\f" + std::to_string(id) + "\\fnil " + EscapeRtfText(name) + ";}";
  // The entry goes before the table's closing brace; with no table, a new table goes right after
  // the RTF header word.
  if (open != std::string_view::npos)
    ins.push_back({end - 1, entry});
  else
    ins.push_back({HeaderPoint(rtf), "{\\fonttbl" + entry + "}"});
  return id;
}

std::string ColorEntry(uint32_t c) {
  return "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
         std::to_string((c >> 16) & 0xFF) + ";";
}

// The colour number of color, adding it to the colour table when lacking.
long ColorNumber(std::string_view rtf, uint32_t color, std::vector<Insertion>& ins) {
  const size_t open = FindTable(rtf, "colortbl");
  std::vector<TableEntry> entries;
  size_t end = 0;
  if (open != std::string_view::npos) {
    end = GroupEnd(rtf, open);
    entries = ReadTable(rtf, open, end, false);
    // Entry 0 is never matched, so the number returned is at least 1.
    for (size_t i = 1; i < entries.size(); ++i)
      if (entries[i].color == color) return static_cast<long>(i);
  }
  // Entries that runs refer to beyond the table read as black: black
  // entries up to them keep those runs as they were.
  const long wanted = std::max<long>({static_cast<long>(entries.size()), MaxReference(rtf, "cf") + 1, 1L});
  std::string text = open == std::string_view::npos ? ";" : "";
  // Black entries fill the numbers up to the largest \cf used. With no table and \cf2 in the text,
  // this gives ";", black for 1 and 2, and the colour as 3. A table of 2 entries with no higher
  // \cf gets the colour as 2.
  for (long i = std::max<long>(static_cast<long>(entries.size()), 1L); i < wanted; ++i) text += ColorEntry(0);
  text += ColorEntry(color);
  if (open != std::string_view::npos)
    ins.push_back({end - 1, text});
  else
    ins.push_back({HeaderPoint(rtf), "{\\colortbl" + text + "}"});
  return wanted;
}

std::string Apply(std::string_view rtf, std::vector<Insertion> ins) {
  // stable_sort keeps insertions at one byte in the order they were queued, such as a new font
  // table and colour table both at HeaderPoint.
  std::stable_sort(ins.begin(), ins.end(), [](const Insertion& a, const Insertion& b) { return a.at < b.at; });
  std::string out;
  size_t extra = 0;
  for (const Insertion& i : ins) extra += i.text.size();
  out.reserve(rtf.size() + extra);
  size_t from = 0;
  for (const Insertion& i : ins) {
    out.append(rtf.substr(from, i.at - from));
    out += i.text;
    from = i.at;
  }
  out.append(rtf.substr(from));
  return out;
}

// The character format of each stretch of text, by plain-text position.
struct FormatStretch {
  size_t start = 0, end = 0;
  const RtfCharFormat* format = nullptr;
};

std::vector<FormatStretch> Stretches(const RtfDocument& d) {
  std::vector<FormatStretch> out;
  size_t at = 0;
  for (size_t p = 0; p < d.paragraphs.size(); ++p) {
    for (const RtfRun& r : d.paragraphs[p].runs) {
      if (!r.text.empty()) out.push_back({at, at + r.text.size(), &r.format});
      at += r.text.size();
    }
    // The 2 added between paragraphs matches the CR LF that PlainText writes; empty runs are left
    // out.
    if (p + 1 < d.paragraphs.size()) at += 2;
  }
  return out;
}

void CheckSameTextAndMarks(const RtfText& a, const RtfText& b) {
  if (!b.isRtf || a.text != b.text || a.wide != b.wide) throw RtfPatchError("the formatted document would not read back with the same text");
  if (a.bookmarks.size() != b.bookmarks.size()) throw RtfPatchError("the document's bookmarks would change");
  for (size_t i = 0; i < a.bookmarks.size(); ++i) {
    const RtfBookmark& x = a.bookmarks[i];
    const RtfBookmark& y = b.bookmarks[i];
    if (x.name != y.name || x.start != y.start || x.length != y.length || x.closed != y.closed)
      throw RtfPatchError("the bookmark " + x.name + " would not stay over its text");
  }
}

// Every character keeps its format outside [s, e) and takes the change inside.
void CheckCharFormats(const RtfDocument& before, const RtfDocument& after, size_t s, size_t e,
                      const RtfCharChange& change) {
  const std::vector<FormatStretch> a = Stretches(before);
  const std::vector<FormatStretch> b = Stretches(after);
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Merges the two lists and splits each overlap into the parts before s, inside [s, e) and
    // after e. With s = 5 and e = 10, the overlap [3, 7) has a part before and a part inside.
    // Stretches that do not overlap, as around a CR LF, give all three false.
    const size_t from = std::max(a[i].start, b[j].start);
    const size_t to = std::min(a[i].end, b[j].end);
    const bool before = from < std::min(to, s);
    const bool inside = std::max(from, s) < std::min(to, e);
    const bool after = std::max(from, e) < to;
    if (inside && !(*b[j].format == ChangedFormat(*a[i].format, change)))
      throw RtfPatchError("the format would not take over the whole range");
    if ((before || after) && !(*b[j].format == *a[i].format))
      throw RtfPatchError("the format would change text outside the range");
    if (a[i].end <= b[j].end) ++i; else ++j;
  }
}

// The stretches of bytes to wrap for [s, e): runs of adjacent spans that
// produce text other than line breaks, cut at the range's ends.
std::vector<std::pair<size_t, size_t>> ByteStretches(const RtfText& read, size_t s, size_t e) {
  std::vector<std::pair<size_t, size_t>> out;
  auto it = std::upper_bound(read.spans.begin(), read.spans.end(), s,
                             [](size_t v, const RtfSourceSpan& sp) { return v < sp.text; });
  if (it != read.spans.begin()) --it;
  for (; it != read.spans.end() && it->text < e; ++it) {
    const size_t spanEnd = it->text + it->textLength;
    if (spanEnd <= s) continue;
    size_t a = it->rtf, b = it->rtf + it->rtfLength;
    if (it->literal) {
      a = it->rtf + (std::max(s, it->text) - it->text);
      b = it->rtf + (std::min(e, spanEnd) - it->text);
    } else {
      if (it->text < s || spanEnd > e) throw RtfPatchError("the format would cut the text of one RTF control word in two");
      // Paragraph breaks are left out of the stretches and are not wrapped.
      if (read.text.compare(it->text, it->textLength, "\r\n") == 0) continue;
    }
    // Byte ranges that touch are merged: text bytes [100, 103) and a tab word at [103, 108) share
    // one group [100, 108).
    if (!out.empty() && out.back().second == a)
      out.back().second = b;
    else
      out.emplace_back(a, b);
  }
  return out;
}

std::string CharControls(std::string_view rtf, const RtfCharChange& c, std::vector<Insertion>& ins) {
  std::string w;
  // Example: bold true and halfPoints 24 give "\b\fs24 "; the trailing space delimits the last
  // word.
  if (c.bold) w += *c.bold ? "\\b" : "\\b0";
  if (c.italic) w += *c.italic ? "\\i" : "\\i0";
  if (c.underline) w += *c.underline ? "\\ul" : "\\ulnone";
  // Font and colour numbers are found in the original bytes and may queue table insertions into
  // ins.
  if (c.font) w += "\\f" + std::to_string(FontNumber(rtf, *c.font, ins));
  if (c.halfPoints) w += "\\fs" + std::to_string(std::max(1, *c.halfPoints));
  if (c.color) w += "\\cf" + std::to_string(ColorNumber(rtf, *c.color, ins));
  return w + " ";
}

std::string ParagraphControls(const RtfParagraphFormat& f, const RtfParagraphChange& c) {
  std::string w;
  if (c.alignment) {
    static const char* const kWords[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    // Indexed in the order of RtfAlignment: Left, Center, Right, Justify.
    w += kWords[static_cast<int>(f.alignment)];
  }
  if (c.leftIndent) w += "\\li" + std::to_string(f.leftIndent);
  if (c.firstIndent) w += "\\fi" + std::to_string(f.firstIndent);
  if (c.rightIndent) w += "\\ri" + std::to_string(f.rightIndent);
  return w.empty() ? w : w + " ";
}

RtfText ReadChecked(std::string_view rtf) {
  RtfText read = ReadRtf(rtf);
  if (!read.isRtf) throw RtfPatchError("the text is not a rich-text (RTF) document");
  return read;
}

}  // namespace rtf_format

RtfCharFormat ChangedFormat(RtfCharFormat f, const RtfCharChange& c) {
  if (c.bold) f.bold = *c.bold;
  if (c.italic) f.italic = *c.italic;
  if (c.underline) f.underline = *c.underline;
  if (c.font) f.font = *c.font;
  // At least one half point, as CharControls writes it, so read-back formats compare equal.
  if (c.halfPoints) f.halfPoints = std::max(1, *c.halfPoints);
  if (c.color) f.color = *c.color;
  return f;
}

RtfParagraphFormat ChangedFormat(RtfParagraphFormat f, const RtfParagraphChange& c) {
  if (c.alignment) f.alignment = *c.alignment;
  if (c.leftIndent) f.leftIndent = *c.leftIndent;
  if (c.firstIndent) f.firstIndent = *c.firstIndent;
  if (c.rightIndent) f.rightIndent = *c.rightIndent;
  return f;
}

std::string FormatRtfText(std::string_view rtf, size_t start, size_t length, const RtfCharChange& change) {
  using namespace rtf_format;
  const RtfText read = ReadChecked(rtf);
  if (start > read.text.size() || length > read.text.size() - start)
    throw RtfPatchError("the format lies outside the document's text");
  // An empty range or an empty change returns the bytes unchanged.
  if (length == 0 || change.Empty()) return std::string(rtf);
  const size_t end = start + length;
  const auto stretches = ByteStretches(read, start, end);
  // A range holding only paragraph breaks has nothing to wrap.
  if (stretches.empty()) return std::string(rtf);
  std::vector<Insertion> ins;
  // One opening serves every stretch, so the tables are extended only once.
  const std::string open = "{" + CharControls(rtf, change, ins);
  for (const auto& [a, b] : stretches) {
    ins.push_back({a, open});
    ins.push_back({b, "}"});
  }
  std::string out = Apply(rtf, std::move(ins));
  const RtfText back = ReadRtf(out, RtfReadParts{.spans = false, .document = true, .spansAt = {}});
  CheckSameTextAndMarks(read, back);
  // Characters outside [start, end) must keep their format, and those inside must read as
  // ChangedFormat gives.
  CheckCharFormats(read.document, back.document, start, end, change);
  return out;
}

std::string FormatRtfParagraphs(std::string_view rtf, size_t start, size_t length, const RtfParagraphChange& change) {
  using namespace rtf_format;
  const RtfText read = ReadChecked(rtf);
  if (start > read.text.size() || length > read.text.size() - start)
    throw RtfPatchError("the format lies outside the document's text");
  if (change.Empty()) return std::string(rtf);
  const std::vector<RtfParagraph>& paras = read.document.paragraphs;
  std::vector<Insertion> ins;
  std::vector<bool> changed(paras.size(), false);
  size_t at = 0;
  for (size_t p = 0; p < paras.size(); ++p) {
    const size_t pEnd = at + paras[p].Text().size();
    const bool last = p + 1 == paras.size();
    // With no length, the caret's paragraph is chosen: any position from its start to its text
    // end, or anywhere from its start in the last one. With "ab" and "cd", caret 2 picks the first
    // and caret 4 the second. Otherwise every paragraph the range overlaps is chosen, counting its
    // CR LF, so [2, 4) picks only the first.
    const bool touched = length == 0 ? (start >= at && (start <= pEnd || last) && (start < pEnd + 2 || last))
                                     : (start < pEnd + (last ? 0 : 2) && start + length > at);
    if (touched) {
      changed[p] = true;
      const RtfParagraphFormat& old = paras[p].format;
      const RtfParagraphFormat now = ChangedFormat(old, change);
      if (last) {
        // The last paragraph has no break, so its controls go at the reader's rtfBodyEnd.
        ins.push_back({read.rtfBodyEnd, ParagraphControls(now, change)});
      } else {
        const auto [a, b] = read.RtfRange(pEnd, pEnd + 2);
        ins.push_back({a, ParagraphControls(now, change)});
        // New values go before the break's bytes and the old ones after them, so the next
        // paragraph keeps the values it had.
        ins.push_back({b, ParagraphControls(old, change)});
      }
    }
    at = pEnd + 2;
  }
  std::string out = Apply(rtf, std::move(ins));
  const RtfText back = ReadRtf(out, RtfReadParts{.spans = false, .document = true, .spansAt = {}});
  CheckSameTextAndMarks(read, back);
  // The paragraph count must stay the same.
  if (back.document.paragraphs.size() != paras.size()) throw RtfPatchError("the paragraphs would change");
  for (size_t p = 0; p < paras.size(); ++p) {
    const RtfParagraphFormat want = changed[p] ? ChangedFormat(paras[p].format, change) : paras[p].format;
    if (!(back.document.paragraphs[p].format == want))
      throw RtfPatchError("the paragraph format would not read back as set");
    // Runs are compared pairwise over the ones both paragraphs have.
    for (size_t r = 0; r < paras[p].runs.size() && r < back.document.paragraphs[p].runs.size(); ++r)
      if (!(paras[p].runs[r] == back.document.paragraphs[p].runs[r]))
        throw RtfPatchError("the paragraph format would change the characters' format");
  }
  return out;
}

}  // namespace lexi
