#include "platform/RtfPatch.h"

#include <algorithm>

namespace lexi {

namespace rtf_patch {

struct Insertion {
  size_t at = 0;       // RTF offset
  bool before = false;  // the point is before a character (else after one)
  size_t mark = 0;
  bool start = false;
};

// The order of groups at one RTF offset, as if the marks were inserted one
// after another: a point after a character lands right after it, before
// the groups already there, so such points go in reverse order of marks;
// a point before a character lands right before it, after the groups
// already there, so those go in order of marks, after the others. A mark's
// own start comes before its end.
bool Precedes(const Insertion& a, const Insertion& b) {
  if (a.at != b.at) return a.at < b.at;
  if (a.before != b.before) return !a.before;
  if (a.mark != b.mark) return a.before ? a.mark < b.mark : a.mark > b.mark;
  return a.start && !b.start;
}

std::string Group(bool start, const std::string& escapedName) {
  return std::string(start ? "{\\*\\bkmkstart " : "{\\*\\bkmkend ") + escapedName + "}";
}

bool SameBookmark(const RtfBookmark& a, const RtfBookmark& b) {
  return a.name == b.name && a.start == b.start && a.length == b.length && a.closed == b.closed;
}

// The patched document's bookmarks are the old ones, in their order, with
// each new one present exactly over its span.
void CheckReadBack(const RtfText& before, const RtfText& after, const std::vector<RtfBookmarkSpan>& marks) {
  if (!after.isRtf || after.text != before.text || after.wide != before.wide)
    throw RtfPatchError("the document would not keep its text with the bookmark inserted");
  std::vector<bool> used(after.bookmarks.size(), false);
  for (const RtfBookmarkSpan& m : marks) {
    bool found = false;
    for (size_t i = 0; i < after.bookmarks.size() && !found; ++i) {
      const RtfBookmark& b = after.bookmarks[i];
      if (!used[i] && b.closed && b.name == m.name && b.start == m.start && b.length == m.length)
        used[i] = found = true;
    }
    if (!found) throw RtfPatchError("the bookmark " + m.name + " would not read back over its text");
  }
  size_t old = 0;
  for (size_t i = 0; i < after.bookmarks.size(); ++i) {
    if (used[i]) continue;
    if (old >= before.bookmarks.size() || !SameBookmark(after.bookmarks[i], before.bookmarks[old]))
      throw RtfPatchError("the document's other bookmarks would change");
    ++old;
  }
  if (old != before.bookmarks.size()) throw RtfPatchError("the document's other bookmarks would change");
}

}  // namespace rtf_patch

std::string UnicodeEscape(char16_t unit) {
  const int n = unit < 0x8000 ? static_cast<int>(unit) : static_cast<int>(unit) - 0x10000;
  return "\\u" + std::to_string(n) + "?";
}

std::string EscapeRtfText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '{' || c == '}') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c >= 0x80 || c < 0x20) {
      out += "\\'";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string InsertRtfBookmarks(std::string_view rtf, const RtfText& read, const std::vector<RtfBookmarkSpan>& marks) {
  using namespace rtf_patch;
  if (!read.isRtf) throw RtfPatchError("the text is not a rich-text (RTF) document");
  std::vector<Insertion> points;
  std::vector<std::string> names;
  points.reserve(marks.size() * 2);
  for (size_t i = 0; i < marks.size(); ++i) {
    const RtfBookmarkSpan& m = marks[i];
    if (m.start > read.text.size() || m.length > read.text.size() - m.start)
      throw RtfPatchError("the bookmark " + m.name + " lies outside the document's text");
    const auto [first, second] = read.RtfRange(m.start, m.start + m.length);
    // A span's start is before its first character, its end after its
    // last; an empty span sits before the character at its position (after
    // the last one at the end of the text).
    const bool empty = m.length == 0;
    const bool startBefore = m.start < read.text.size();
    points.push_back({first, startBefore, i, true});
    points.push_back({second, empty && startBefore, i, false});
    names.push_back(EscapeRtfText(m.name));
  }
  std::sort(points.begin(), points.end(), Precedes);
  size_t extra = 0;
  for (size_t i = 0; i < names.size(); ++i) extra += 2 * names[i].size() + 32;
  std::string out;
  out.reserve(rtf.size() + extra);
  size_t from = 0;
  for (const Insertion& p : points) {
    out.append(rtf.substr(from, p.at - from));
    out += Group(p.start, names[p.mark]);
    from = p.at;
  }
  out.append(rtf.substr(from));
  CheckReadBack(read, ReadRtf(out, RtfReadParts{.spans = false, .document = false, .spansAt = {}}), marks);
  return out;
}

RtfText ReadRtfForBookmarks(std::string_view rtf, const std::vector<RtfBookmarkSpan>& marks, size_t textSize) {
  RtfReadParts parts{.spans = true, .document = false, .spansAt = {}};
  for (const RtfBookmarkSpan& m : marks) RtfRangePositions(m.start, m.start + m.length, textSize, parts.spansAt);
  std::sort(parts.spansAt.begin(), parts.spansAt.end());
  parts.spansAt.erase(std::unique(parts.spansAt.begin(), parts.spansAt.end()), parts.spansAt.end());
  // Without any position every span would be kept: an empty text has none.
  if (parts.spansAt.empty()) parts.spans = false;
  return ReadRtf(rtf, std::move(parts));
}

std::string InsertRtfBookmarks(std::string_view rtf, const std::vector<RtfBookmarkSpan>& marks) {
  const size_t textSize = ReadRtf(rtf, RtfReadParts{.spans = false, .document = false, .spansAt = {}}).text.size();
  return InsertRtfBookmarks(rtf, ReadRtfForBookmarks(rtf, marks, textSize), marks);
}

}  // namespace lexi
