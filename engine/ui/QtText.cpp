#include "engine/ui/QtText.h"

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
  for (const QChar c : text) out += c.isSurrogate() ? '?' : static_cast<char>(cp1252::FromUnicode(c.unicode()));
  return out;
}

}  // namespace lexi
