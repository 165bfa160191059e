/*
 * Edits the plain text of RTF bytes in place and proves the result by reading it back. EditRtfText
 * checks each edit and turns it into byte operations through the read's spans, into escaped RTF,
 * and into the plain text it should read back as. It then splices the original bytes, adding a
 * space where a cut leaves a control word without its delimiter. EditedText, EditedWide and
 * MapPosition give the text, wide units and bookmark positions that the read-back must show.
 */
#include "platform/RtfEdit.h"

#include <algorithm>
#include <cstdint>


namespace lexi {

namespace rtf_edit {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Whether out ends with a control word that has no delimiter yet: a letter
// or digit written next would be read as part of it.
bool EndsInControlWord(const std::string& out) {
  size_t i = out.size();
  const size_t digitsEnd = i;
  while (i > 0 && IsAsciiDigit(static_cast<unsigned char>(out[i - 1]))) --i;
  // A '-' belongs to the word only right before digits: for "\li-20" the scan passes "20", "-" and
  // "li", finds one backslash and returns true.
  if (i < digitsEnd && i > 0 && out[i - 1] == '-') --i;
  const size_t lettersEnd = i;
  while (i > 0 && IsAsciiLetter(static_cast<unsigned char>(out[i - 1]))) --i;
  if (i == lettersEnd || i == 0 || out[i - 1] != '\\') return false;
  // "\\" is an escaped backslash: the word is a control word only after an
  // odd number of backslashes.
  size_t slashes = 0;
  while (i > 0 && out[i - 1] == '\\') --i, ++slashes;
  // Two backslashes before "par" are an escaped backslash followed by text, so the count is even
  // and the result false.
  return slashes % 2 == 1;
}

// Appends piece after a cut: a control word left without its delimiter by
// the cut gets one, so the piece's first character stays text.
void AppendAfterCut(std::string& out, std::string_view piece) {
  if (piece.empty()) return;
  const unsigned char c = static_cast<unsigned char>(piece.front());
  // RTF takes one space after a control word as its delimiter and reads a following letter, digit
  // or '-' into the word. Example: deleting "!" from "\b!x" leaves "\bx", a single word; the added
  // space gives "\b x".
  if ((IsAsciiLetter(c) || IsAsciiDigit(c) || c == ' ' || c == '-') && EndsInControlWord(out)) out.push_back(' ');
  out.append(piece);
}

// The RTF of an inserted text: line breaks as paragraph ends, TAB as a tab,
// a character cp1252 cannot hold as its \uN, everything else escaped.
std::string InsertionRtf(const RtfTextEdit& e) {
  const std::string_view text = e.text;
  std::string out;
  // from marks the first byte not yet escaped; w walks e.wide in step with i, relying on the order
  // CheckWideUnits has checked.
  size_t from = 0, w = 0;
  size_t i = 0;
  for (;;) {
    const bool end = i == text.size();
    const bool wide = !end && w < e.wide.size() && e.wide[w].at == i;
    const char c = end ? '\0' : text[i];
    if (!end && !wide && c != '\r' && c != '\n' && c != '\t') {
      ++i;
      continue;
    }
    out += EscapeRtfText(text.substr(from, i - from));
    if (end) break;
    if (wide) {
      // A run of them in a group of its own that gives each one fallback
      // byte, whatever \ucN the text around it has in force.
      out += "{\\uc1";
      // Consecutive wide units share one group; each also steps i past its '?', so that byte is
      // never written as text.
      for (; w < e.wide.size() && e.wide[w].at == i; ++w, ++i) out += UnicodeEscape(e.wide[w].unit);
      out += "}";
    } else {
      if (c == '\t') {
        out += "\\tab ";
      } else {
        out += "\\par ";
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      }
      ++i;
    }
    from = i;
  }
  return out;
}

// The wide units of an edit stand over '?' in its text, in order.
void CheckWideUnits(const RtfTextEdit& e) {
  size_t next = 0;
  for (const RtfWideUnit& u : e.wide) {
    // Positions must rise strictly, so a duplicate fails; each must lie inside the text and stand
    // over a '?'.
    if (u.at < next || u.at >= e.text.size() || e.text[u.at] != '?')
      throw RtfPatchError("the inserted text's characters outside cp1252 do not match it");
    next = u.at + 1;
  }
}

// One change of the bytes: an insertion at `at`, or the deletion of
// [at, end).
struct ByteOp {
  size_t at = 0;
  size_t end = 0;
  // Only an insertion's at is used; edit indexes the edits and picks the escaped text to write.
  bool insert = false;
  size_t edit = 0;
};

// The byte changes of one edit, in order.
void OpsOf(const RtfText& read, const RtfTextEdit& e, size_t index, std::vector<ByteOp>& ops) {
  const size_t s = e.start;
  const size_t end = e.start + e.length;
  // The insertion is queued first, at the first byte RtfRange gives, so the splice writes the new
  // text before it skips the deleted bytes.
  ops.push_back({read.RtfRange(s, end).first, 0, true, index});
  if (e.length == 0) return;
  // Finds the first span starting after s, then steps back to the span that may hold s; the spans
  // must be sorted by plain-text position.
  auto it = std::upper_bound(read.spans.begin(), read.spans.end(), s,
                             [](size_t v, const RtfSourceSpan& sp) { return v < sp.text; });
  if (it != read.spans.begin()) --it;
  for (; it != read.spans.end() && it->text < end; ++it) {
    const size_t spanEnd = it->text + it->textLength;
    if (spanEnd <= s) continue;
    // A literal span has one byte per character: with text 10, textLength 5 and rtf 200, the edit
    // [12, 20) deletes bytes [202, 205).
    if (it->literal) {
      const size_t from = std::max(s, it->text) - it->text;
      const size_t to = std::min(end, spanEnd) - it->text;
      ops.push_back({it->rtf + from, it->rtf + to, false, index});
    } else {
      if (it->text < s || spanEnd > end)
        throw RtfPatchError("the edit would cut the text of one RTF control word in two");
      ops.push_back({it->rtf, it->rtf + it->rtfLength, false, index});
    }
  }
}

// The text the edits should give.
std::string EditedText(const std::string& text, const std::vector<RtfTextEdit>& edits,
                       const std::vector<std::string>& inserted) {
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t i = 0; i < edits.size(); ++i) {
    // Example: "abcdef" with start 1, length 2 and inserted "Q" gives "aQdef".
    out.append(text, from, edits[i].start - from);
    out += inserted[i];
    from = edits[i].start + edits[i].length;
  }
  out.append(text, from, std::string::npos);
  return out;
}

size_t MapPosition(size_t p, const std::vector<RtfTextEdit>& edits, const std::vector<std::string>& inserted,
                   size_t textSize) {
  ptrdiff_t delta = 0;
  for (size_t i = 0; i < edits.size(); ++i) {
    const RtfTextEdit& e = edits[i];
    // EditedPosition works in the text before this edit, and delta adds the change of length of
    // the earlier edits. Edits (2, length 1, inserting 2) and (5, length 0, inserting 1) move 7 to
    // 9.
    const size_t mapped = EditedPosition(p, e, inserted[i].size(), textSize);
    if (p <= e.start + e.length) return static_cast<size_t>(static_cast<ptrdiff_t>(mapped) + delta);
    delta += static_cast<ptrdiff_t>(inserted[i].size()) - static_cast<ptrdiff_t>(e.length);
  }
  return static_cast<size_t>(static_cast<ptrdiff_t>(p) + delta);
}

// The wide units the edited text should hold: the document's own outside
// the replaced stretches, moved with the text, and those inserted.
std::vector<RtfWideUnit> EditedWide(const std::vector<RtfWideUnit>& before, const std::vector<RtfTextEdit>& edits,
                                    const std::vector<std::string>& inserted,
                                    const std::vector<std::vector<RtfWideUnit>>& insertedWide) {
  std::vector<RtfWideUnit> out;
  size_t w = 0;
  ptrdiff_t delta = 0;
  auto keepBefore = [&](size_t end) {
    for (; w < before.size() && before[w].at < end; ++w)
      out.push_back({static_cast<size_t>(static_cast<ptrdiff_t>(before[w].at) + delta), before[w].unit});
  };
  for (size_t i = 0; i < edits.size(); ++i) {
    const RtfTextEdit& e = edits[i];
    keepBefore(e.start);
    while (w < before.size() && before[w].at < e.start + e.length) ++w;
    const size_t at = static_cast<size_t>(static_cast<ptrdiff_t>(e.start) + delta);
    // Inserted units count from the start of their inserted plain text.
    for (const RtfWideUnit& u : insertedWide[i]) out.push_back({at + u.at, u.unit});
    delta += static_cast<ptrdiff_t>(inserted[i].size()) - static_cast<ptrdiff_t>(e.length);
  }
  keepBefore(SIZE_MAX);
  return out;
}

void CheckReadBack(const RtfText& before, const RtfText& after, const std::string& expectedText,
                   const std::vector<RtfWideUnit>& expectedWide, const std::vector<RtfTextEdit>& edits,
                   const std::vector<std::string>& inserted) {
  if (!after.isRtf || after.text != expectedText)
    throw RtfPatchError("the document would not read back with the edited text");
  if (after.wide != expectedWide)
    throw RtfPatchError("the characters that cp1252 cannot hold would not read back as written");
  if (after.bookmarks.size() != before.bookmarks.size())
    throw RtfPatchError("the document's bookmarks would change");
  for (size_t i = 0; i < before.bookmarks.size(); ++i) {
    const RtfBookmark& a = before.bookmarks[i];
    const RtfBookmark& b = after.bookmarks[i];
    const size_t start = MapPosition(a.start, edits, inserted, before.text.size());
    // An unclosed bookmark is expected to run to the end of the edited text.
    const size_t end = a.closed ? MapPosition(a.start + a.length, edits, inserted, before.text.size())
                                : after.text.size();
    if (a.name != b.name || a.closed != b.closed || b.start != start || b.start + b.length != end)
      throw RtfPatchError("the bookmark " + a.name + " would not stay over its text");
  }
}

}  // namespace rtf_edit

size_t EditedPosition(size_t position, const RtfTextEdit& edit, size_t insertedLength, size_t textSize) {
  const size_t end = edit.start + edit.length;
  // An insertion at the end of a non-empty text carries a position at the end along, so a bookmark
  // ending there covers it; in an empty text, 0 stays.
  if (edit.length == 0 && textSize > 0 && edit.start == textSize && position == textSize) return position + insertedLength;
  if (position <= edit.start) return position;
  // Example: an edit at 3 of length 2 inserting 4 sends 2 to 2, 5 to 7 and 8 to 10.
  if (position <= end) return edit.start + insertedLength;
  return position - edit.length + insertedLength;
}

std::string RtfInsertedPlainText(const RtfTextEdit& edit, std::vector<RtfWideUnit>& wide) {
  const std::string_view text = edit.text;
  wide.clear();
  std::string out;
  out.reserve(text.size());
  size_t w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The position is out's length before the '?' is added; an earlier lone LF grows to CR LF, so
    // "\n?" with a unit at 1 gives one at 2.
    if (w < edit.wide.size() && edit.wide[w].at == i) wide.push_back({out.size(), edit.wide[w++].unit});
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string RtfInsertedPlainText(std::string_view text) {
  std::vector<RtfWideUnit> none;
  return RtfInsertedPlainText(RtfTextEdit(0, 0, std::string(text)), none);
}

RtfTextEdit RtfTextEditOf(size_t start, size_t length, std::u16string_view units) {
  RtfTextEdit e(start, length, {});
  AppendUnits(e.text, e.wide, units);
  return e;
}

std::string EditRtfText(std::string_view rtf, const RtfText& read, const std::vector<RtfTextEdit>& edits) {
  using namespace rtf_edit;
  if (!read.isRtf) throw RtfPatchError("the text is not a rich-text (RTF) document");
  std::vector<ByteOp> ops;
  std::vector<std::string> inserted;
  std::vector<std::string> escaped;
  std::vector<std::vector<RtfWideUnit>> insertedWide;
  size_t lastEnd = 0;
  for (size_t i = 0; i < edits.size(); ++i) {
    const RtfTextEdit& e = edits[i];
    // The subtraction keeps a large length from overflowing start + length.
    if (e.start > read.text.size() || e.length > read.text.size() - e.start)
      throw RtfPatchError("the edit lies outside the document's text");
    // An edit may start where the last one ended, but not as a second insertion at one point: (2,
    // 3) then (5, 0) passes, (5, 0) twice throws.
    if (i > 0 && (e.start < lastEnd || (e.start == lastEnd && e.length == 0 && edits[i - 1].length == 0)))
      throw RtfPatchError("the edits are not in order");
    if (e.text.find('\0') != std::string::npos) throw RtfPatchError("the inserted text holds a zero byte");
    CheckWideUnits(e);
    lastEnd = e.start + e.length;
    OpsOf(read, e, i, ops);
    // emplace_back provides the vector that RtfInsertedPlainText fills, keeping insertedWide
    // indexed like edits.
    inserted.push_back(RtfInsertedPlainText(e, insertedWide.emplace_back()));
    escaped.push_back(InsertionRtf(e));
  }
  std::string out;
  out.reserve(rtf.size() + 64 * edits.size());
  size_t from = 0;
  bool cut = false;
  for (const ByteOp& op : ops) {
    if (op.at < from) throw RtfPatchError("the edits are not in order");
    const std::string_view before = rtf.substr(from, op.at - from);
    // cut follows a deletion: the next bytes may come after a control word that lost its
    // delimiter.
    if (cut) AppendAfterCut(out, before); else out.append(before);
    if (!before.empty()) cut = false;
    if (op.insert) {
      if (!escaped[op.edit].empty()) {
        // Inserted RTF also goes through AppendAfterCut, so a control word at the end of out does
        // not take in its first letter.
        AppendAfterCut(out, escaped[op.edit]);
        cut = false;
      }
      // An insertion consumes no bytes; the edit's deletions start from here.
      from = op.at;
    } else {
      from = op.end;
      cut = true;
    }
  }
  if (cut) AppendAfterCut(out, rtf.substr(from)); else out.append(rtf.substr(from));
  const std::string expected = EditedText(read.text, edits, inserted);
  // Read back without spans or document, since only text, wide units and bookmarks are compared.
  CheckReadBack(read, ReadRtf(out, RtfReadParts{.spans = false, .document = false, .spansAt = {}}), expected,
                EditedWide(read.wide, edits, inserted, insertedWide), edits, inserted);
  return out;
}

std::string EditRtfText(std::string_view rtf, const std::vector<RtfTextEdit>& edits) {
  return EditRtfText(rtf, ReadRtf(rtf, RtfReadParts{.spans = true, .document = false, .spansAt = {}}), edits);
}

std::string DeleteRtfText(std::string_view rtf, size_t start, size_t length) {
  return EditRtfText(rtf, {RtfTextEdit{start, length, {}}});
}

std::string InsertRtfText(std::string_view rtf, size_t at, std::string_view text) {
  return EditRtfText(rtf, {RtfTextEdit{at, 0, std::string(text)}});
}

}  // namespace lexi
