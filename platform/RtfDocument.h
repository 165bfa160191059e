#pragma once
// A rich-text document as the report window keeps it: paragraphs with
// their indents, spacing and alignment, each a list of runs with a font,
// size, colour and style. Lengths are twips (1/1440 inch); colours are
// 0x00BBGGRR values. RtfWriter.h writes it as RTF, RtfReader.h reads it
// back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

struct RtfCharFormat {
  std::string font = "arial";
  int halfPoints = 18;      // size in half points (9 pt)
  uint32_t color = 0;       // 0x00BBGGRR
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const RtfCharFormat&, const RtfCharFormat&) = default;
};

// A character of the body that cp1252 cannot hold, read from a \uN: the
// plain text holds '?' at its position (as wherever the program's cp1252
// text stands for such a character) and `unit` is its UTF-16 code unit. A
// character beyond the Basic Multilingual Plane is two \uN escapes, so two
// units at two positions, as an editor counts it.
struct RtfWideUnit {
  size_t at = 0;
  char16_t unit = 0;
  friend bool operator==(const RtfWideUnit&, const RtfWideUnit&) = default;
};

struct RtfRun {
  std::string text;  // cp1252, no line breaks
  RtfCharFormat format;
  std::vector<RtfWideUnit> wide;  // its characters cp1252 cannot hold, by position in text
  friend bool operator==(const RtfRun&, const RtfRun&) = default;
};

enum class RtfAlignment { Left, Center, Right, Justify };

struct RtfParagraphFormat {
  int leftIndent = 0;    // twips
  int firstIndent = 0;   // twips, relative to the left indent
  int rightIndent = 0;
  int spaceBefore = 0;
  int spaceAfter = 0;
  int lineSpacing = 0;   // 0: single
  RtfAlignment alignment = RtfAlignment::Left;
  friend bool operator==(const RtfParagraphFormat&, const RtfParagraphFormat&) = default;
};

struct RtfParagraph {
  RtfParagraphFormat format;
  std::vector<RtfRun> runs;
  // The paragraph's text (its runs joined).
  std::string Text() const;
  friend bool operator==(const RtfParagraph&, const RtfParagraph&) = default;
};

struct RtfPageMargins {
  int left = 1440, right = 1440, top = 1440, bottom = 1440;  // twips
  friend bool operator==(const RtfPageMargins&, const RtfPageMargins&) = default;
};

// Appends UTF-16 units to a cp1252 text: a unit cp1252 cannot hold is
// '?' there, and kept in wide at its position.
void AppendUnits(std::string& text, std::vector<RtfWideUnit>& wide, std::u16string_view units);

struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;
  RtfPageMargins margins;
  // The plain text: paragraphs ended by CR LF except the last.
  std::string PlainText() const;
};

}  // namespace lexi
