/*
 * Converts UTF-16 units into cp1252 text, keeping each unit cp1252 cannot hold as a wide unit over
 * its '?', and joins runs and paragraphs into plain text.
 */
#include "platform/RtfDocument.h"

#include "platform/Cp1252.h"

namespace lexi {

void AppendUnits(std::string& text, std::vector<RtfWideUnit>& wide, std::u16string_view units) {
  text.reserve(text.size() + units.size());
  for (const char16_t u : units) {
    bool ok = false;
    const unsigned char b = cp1252::FromUnicode(u, &ok);
    // text.size() is taken before the push, so it is the position of the '?' appended below.
    if (!ok) wide.push_back({text.size(), u});
    text.push_back(static_cast<char>(ok ? b : '?'));
  }
}

std::string RtfParagraph::Text() const {
  std::string text;
  for (const RtfRun& r : runs) text += r.text;
  return text;
}

std::string RtfDocument::PlainText() const {
  std::string text;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += paragraphs[i].Text();
  }
  return text;
}

}  // namespace lexi
