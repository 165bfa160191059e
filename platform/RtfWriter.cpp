#include "platform/RtfWriter.h"

#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/RtfPatch.h"

namespace lexi {

namespace rtfwriter_impl {

// Text escaped for RTF: "\", "{" and "}" with a backslash, a TAB as \tab,
// control bytes dropped, bytes above 127 as \'hh.
void AppendEscaped(std::string& out, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += ch;
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c < 0x20) {
      // Other control bytes, CR and LF included, are dropped, so a line break inside a run does
      // not survive; paragraphs carry line breaks instead.
      continue;
    } else if (c > 0x7F) {
      // Lowercase hex, high nibble first: byte 0xE9 gives \'e9.
      out += "\\'";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
}

// A run's text; its characters cp1252 cannot hold as \uN, each with one
// "?" fallback byte.
void AppendRunText(std::string& out, const RtfRun& run) {
  std::string_view text = run.text;
  size_t from = 0;
  for (const RtfWideUnit& w : run.wide) {
    // A wide unit applies only when it lies at or after the end of the last one used, inside the
    // text, and its byte is still '?'. Any other unit is skipped and the plain '?' stays, so
    // run.wide must be ascending by at for all its units to apply.
    if (w.at < from || w.at >= text.size() || text[w.at] != '?') continue;
    AppendEscaped(out, text.substr(from, w.at - from));
    out += "{\\uc1" + UnicodeEscape(w.unit) + "}";
    from = w.at + 1;
  }
  AppendEscaped(out, text.substr(from));
}

// Linear search, appending the value when absent. In WriteRtf's second pass every font and colour
// is already present, so nothing is appended there.
template <typename T>
int IndexOf(std::vector<T>& list, const T& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) return static_cast<int>(it - list.begin());
  list.push_back(value);
  return static_cast<int>(list.size()) - 1;
}

const char* AlignmentWord(RtfAlignment a) {
  switch (a) {
    case RtfAlignment::Center: return "\\qc";
    case RtfAlignment::Right: return "\\qr";
    case RtfAlignment::Justify: return "\\qj";
    default: return "\\ql";
  }
}

}  // namespace rtfwriter_impl

std::string WriteRtf(const RtfDocument& document) {
  using namespace rtfwriter_impl;
  std::vector<std::string> fonts;
  std::vector<uint32_t> colors;
  for (const RtfParagraph& p : document.paragraphs)
    for (const RtfRun& r : p.runs) {
      IndexOf(fonts, r.format.font);
      IndexOf(colors, r.format.color);
    }
  // A document with no runs still gets a font 0, the one \deff0 names as the default.
  if (fonts.empty()) fonts.push_back("arial");

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil ";
    AppendEscaped(out, fonts[i]);
    out += ";}";
  }
  // Colour 0 is the automatic colour; the runs' colours follow from 1.
  out += "}\r\n{\\colortbl;";
  // A colour packs red in bits 0-7, green in 8-15 and blue in 16-23: 0x00336699 gives
  // \red153\green102\blue51.
  for (uint32_t c : colors)
    out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
           std::to_string((c >> 16) & 0xFF) + ";";
  out += "}\r\n";
  const RtfPageMargins& m = document.margins;
  out += "\\margl" + std::to_string(m.left) + "\\margr" + std::to_string(m.right) + "\\margt" +
         std::to_string(m.top) + "\\margb" + std::to_string(m.bottom) + "\r\n";
  for (size_t i = 0; i < document.paragraphs.size(); ++i) {
    const RtfParagraph& p = document.paragraphs[i];
    const RtfParagraphFormat& f = p.format;
    out += "\\pard";
    out += AlignmentWord(f.alignment);
    out += "\\li" + std::to_string(f.leftIndent) + "\\fi" + std::to_string(f.firstIndent) + "\\ri" +
           std::to_string(f.rightIndent) + "\\sb" + std::to_string(f.spaceBefore) + "\\sa" +
           std::to_string(f.spaceAfter) + "\\sl" + std::to_string(f.lineSpacing) + " ";
    for (const RtfRun& r : p.runs) {
      const RtfCharFormat& c = r.format;
      // The colour index is shifted by one past the automatic entry, so the first collected colour
      // is \cf1. Bold, italic and underline words are written only when set.
      out += "{\\f" + std::to_string(IndexOf(fonts, c.font)) + "\\fs" + std::to_string(c.halfPoints) + "\\cf" +
             std::to_string(IndexOf(colors, c.color) + 1) + (c.bold ? "\\b" : "") + (c.italic ? "\\i" : "") +
             (c.underline ? "\\ul" : "") + " ";
      AppendRunText(out, r);
      out += "}";
    }
    // n paragraphs get n-1 \par, so no empty paragraph follows the last one.
    if (i + 1 < document.paragraphs.size()) out += "\\par";
    out += "\r\n";
  }
  out += "}";
  return out;
}

void SaveRtfFile(const std::filesystem::path& file, const RtfDocument& document) {
  // Commit is what puts the written content in place; it must come after Write.
  AtomicFileWriter out(file);
  out.Write(WriteRtf(document));
  out.Commit();
}

}  // namespace lexi
