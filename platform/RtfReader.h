#pragma once
// Reading RTF documents: the plain text of the body as the rich-text control
// exports it in "ANSI" (cp1252, each paragraph ended by CRLF), the plain-text
// spans of the document's bookmarks, and a map from plain-text offsets back
// to the RTF bytes that produced them (so a document can be patched in place
// at plain-text positions without rewriting anything else).
//
// A \uN of the body is one character, its fallback skipped: the cp1252
// byte when the code page has it, else '?' with the character's UTF-16 unit
// kept beside the text (RtfText::wide), so an editor shows it as written.
//
// The reader never fails: malformed input (unbalanced braces, truncated
// escapes, a \binN larger than the document, nesting deeper than
// kRtfMaxDepth) gives the best plain text it can. Bytes that do not begin
// with "{\rtf" read as plain text, one to one.
//
// The reader also reports the text as a document of paragraphs and runs
// (RtfDocument.h): the fonts, sizes, colours, bold, italic and underline of
// the runs, the indents, spacing and alignment of the paragraphs and the
// page margins, as the report window writes them. Paragraphs end at \par
// (and the other line breaks of the text), so their texts joined by CR LF
// are the plain text.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/RtfDocument.h"

namespace lexi {

// Groups nested deeper than this share the state of the deepest kept group.
inline constexpr int kRtfMaxDepth = 512;

struct RtfBookmark {
  std::string name;      // cp1252, as written in \bkmkstart
  size_t start = 0;      // plain-text offset of the first covered character
  size_t length = 0;     // covered plain-text characters
  bool closed = false;   // a matching \bkmkend was found (else it runs to the end)
  size_t rtfStart = 0;   // RTF offset of the "{" of the \bkmkstart group
  size_t rtfEnd = 0;     // RTF offset after the "}" of the \bkmkend group (rtfStart when not closed)
};

// A stretch of plain text and the RTF bytes it came from. A literal span maps
// byte for byte (textLength == rtfLength); any other span is one control word,
// symbol or escape (with a \uN's fallback) that produced textLength bytes.
struct RtfSourceSpan {
  size_t text = 0;
  size_t textLength = 0;
  size_t rtf = 0;
  size_t rtfLength = 0;
  bool literal = false;
};

struct RtfText {
  std::string text;                     // cp1252 plain text
  std::vector<RtfWideUnit> wide;        // the characters of text cp1252 cannot hold, by position
  std::vector<RtfBookmark> bookmarks;   // in the order their \bkmkstart appears
  std::vector<RtfSourceSpan> spans;     // ordered by text (and by rtf)
  size_t rtfBodyEnd = 0;                // RTF offset where the body text ends (before the root's "}")
  bool isRtf = false;                   // false: the bytes were taken as plain text
  RtfDocument document;                 // the text as paragraphs and runs

  // The RTF bytes [first, second) that produced the plain text [begin, end).
  // For begin == end: the insertion point before the character at begin (at
  // the end of the text: after the last byte that produced text, or the body
  // end for an empty text).
  std::pair<size_t, size_t> RtfRange(size_t begin, size_t end) const;
};

// What a reading gives besides the text and the bookmarks: the map to the
// RTF bytes (spans, RtfRange) and the document of paragraphs and runs.
// Leaving them out makes a reading that needs only the text faster.
struct RtfReadParts {
  bool spans = true;
  bool document = true;
  // When not empty (ascending plain-text positions), only the spans that
  // produce these positions are kept: RtfRange then works for ranges whose
  // begin and last character are among them (see RtfRangePositions).
  std::vector<size_t> spansAt;
};

// The positions whose spans RtfRange(begin, end) reads, for a text of
// textSize characters.
void RtfRangePositions(size_t begin, size_t end, size_t textSize, std::vector<size_t>& positions);

RtfText ReadRtf(std::string_view rtf, RtfReadParts parts = {});
// Whether bytes are read as RTF: "{\rtf" after any leading white space.
// Only the header is looked at, so a large document costs nothing.
bool LooksLikeRtf(std::string_view bytes);

}  // namespace lexi
