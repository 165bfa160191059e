#pragma once
// In-place patching of RTF documents at plain-text positions: the bytes of
// the document stay as they are except for what a patch inserts, so a rich
// text that another program wrote keeps its formatting, pictures, tables and
// bookmarks. The plain-text positions are those of ReadRtf (RtfReader.h).
//
// Every patch is checked by reading the patched document back: it must give
// the same plain text and the bookmarks it was meant to give, else it is
// refused (RtfPatchError) and the caller keeps the original bytes.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RtfReader.h"

namespace lexi {

class RtfPatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A bookmark to insert: its name (cp1252) over plain text [start, start + length).
struct RtfBookmarkSpan {
  std::string name;
  size_t start = 0;
  size_t length = 0;
};

// Text written as RTF text: "\", "{" and "}" escaped by a backslash, bytes
// from 128 on and control bytes as \'hh.
std::string EscapeRtfText(std::string_view text);
// The \uN of a UTF-16 unit with its one "?" fallback byte: N is a signed
// 16-bit number, as RTF has it.
std::string UnicodeEscape(char16_t unit);

// The document rtf (read as `read`, which must be ReadRtf(rtf)) with a
// bookmark pair "{\*\bkmkstart name}" ... "{\*\bkmkend name}" around each
// span, at the insertion points RtfText::RtfRange gives for the span's
// start and end. Throws RtfPatchError when the bytes are not RTF, a span
// lies outside the text, or the patched document does not read back with
// the same text and exactly these new bookmarks (the others unchanged).
std::string InsertRtfBookmarks(std::string_view rtf, const RtfText& read, const std::vector<RtfBookmarkSpan>& marks);
std::string InsertRtfBookmarks(std::string_view rtf, const std::vector<RtfBookmarkSpan>& marks);

// The reading of rtf that InsertRtfBookmarks needs for marks, given the
// size of its plain text: the text, the bookmarks, and only the spans at
// the marks' ends (a large document is read faster so).
RtfText ReadRtfForBookmarks(std::string_view rtf, const std::vector<RtfBookmarkSpan>& marks, size_t textSize);

}  // namespace lexi
