#pragma once
// Formatting a stretch of an RTF document in place, at plain-text positions
// (those of ReadRtf, RtfReader.h), beside the text edits of RtfEdit.h.
//
// A character format wraps each stretch of RTF bytes that produced text of
// the range in a group that opens with the format's control words; the
// font and colour tables get the entries they lack. A paragraph format is
// written just before the break that ends each paragraph of the range (the
// properties in force at a paragraph's end are the paragraph's), and the
// previous values are written again just after it, so the next paragraph
// keeps its own. Every other byte stays as it was; groups that produce no
// text (bookmarks, pictures, field instructions) are never wrapped or moved.
//
// Each format is checked by reading the result back: the same text, the
// same bookmarks, the format over the range and nothing changed outside it;
// else RtfPatchError and the caller keeps the original bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RtfDocument.h"
#include "platform/RtfPatch.h"

namespace lexi {

// What a character format sets; unset members stay as they are.
struct RtfCharChange {
  std::optional<bool> bold, italic, underline;
  std::optional<std::string> font;   // font name, cp1252
  std::optional<int> halfPoints;     // size in half points
  std::optional<uint32_t> color;     // 0x00BBGGRR
  bool Empty() const { return !bold && !italic && !underline && !font && !halfPoints && !color; }
  friend bool operator==(const RtfCharChange&, const RtfCharChange&) = default;
};

// What a paragraph format sets (twips); unset members stay as they are.
struct RtfParagraphChange {
  std::optional<RtfAlignment> alignment;
  std::optional<int> leftIndent, firstIndent, rightIndent;
  bool Empty() const { return !alignment && !leftIndent && !firstIndent && !rightIndent; }
  friend bool operator==(const RtfParagraphChange&, const RtfParagraphChange&) = default;
};

// The document rtf with the characters [start, start + length) formatted.
// An empty range or an empty change gives the bytes unchanged. Throws
// RtfPatchError when the bytes are not RTF, the range lies outside the
// text, or the result does not read back as expected.
std::string FormatRtfText(std::string_view rtf, size_t start, size_t length, const RtfCharChange& change);

// The document rtf with every paragraph that holds a character of
// [start, start + length) (for an empty range: the paragraph at start)
// given the change. Throws as FormatRtfText.
std::string FormatRtfParagraphs(std::string_view rtf, size_t start, size_t length, const RtfParagraphChange& change);

// A format applied to a format (what the read-back expects).
RtfCharFormat ChangedFormat(RtfCharFormat f, const RtfCharChange& change);
RtfParagraphFormat ChangedFormat(RtfParagraphFormat f, const RtfParagraphChange& change);

}  // namespace lexi
