/*
 * Converts between the engine's cp1252 byte strings and Qt's UTF-16 QString, either as whole text
 * or one byte per UTF-16 unit. It also finds the characters typed text holds that cp1252 cannot,
 * and builds the refusal message that names them.
 */
#include "engine/ui/QtText.h"

#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "platform/Cp1252.h"

namespace lexi {

QString ToQString(std::string_view cp1252Text) {
  std::u16string u = cp1252::ToUtf16(cp1252Text);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

std::string FromQString(const QString& text) {
  return cp1252::FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                static_cast<size_t>(text.size())));
}

std::string FromQStringByUnit(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  // A surrogate half has no cp1252 byte of its own, so '?' keeps the byte count equal to the unit
  // count; a character outside the BMP therefore gives two '?'.
  for (const QChar c : text) out += c.isSurrogate() ? '?' : static_cast<char>(cp1252::FromUnicode(c.unicode()));
  return out;
}

QString TypedText(const QTextDocument& document) {
  QString text = document.toRawText();
  // toRawText keeps non-breaking spaces but marks breaks with U+2029 or U+2028; each becomes one
  // LF, so length and positions are unchanged.
  for (QChar& c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  return text;
}

std::vector<char32_t> CharactersOutsideCp1252(const QString& text) {
  std::vector<char32_t> outside;
  // toUcs4 joins surrogate pairs, so a character outside the BMP is tested and named once as a
  // whole code point, not as two halves.
  for (const char32_t cp : text.toUcs4()) {
    bool ok = false;
    cp1252::FromUnicode(cp, &ok);
    if (!ok && std::find(outside.begin(), outside.end(), cp) == outside.end()) outside.push_back(cp);
  }
  return outside;
}

std::string CodePointNames(const std::vector<char32_t>& characters) {
  std::string names;
  for (const char32_t cp : characters) {
    char name[16];
    // %04X pads to at least four hex digits but allows more: 0x2248 gives "U+2248", 0x1F600 gives
    // "U+1F600".
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return names;
}

std::optional<std::string> Cp1252Refusal(const QString& typed) {
  const std::vector<char32_t> outside = CharactersOutsideCp1252(typed);
  if (outside.empty()) return std::nullopt;
  return "The text cannot be posted: the field holds Windows-1252 text, which has no " + CodePointNames(outside) +
         ". Nothing was written.";
}

}  // namespace lexi
