#pragma once
// The Qt boundary for engine text: cp1252 bytes <-> QString.
#include <QString>
#include <string>
#include <string_view>

namespace lexi {

QString ToQString(std::string_view cp1252Text);
std::string FromQString(const QString& text);
// One byte per UTF-16 unit (a surrogate half gives '?'), so that byte
// offsets are QTextCursor positions in the same text.
std::string FromQStringByUnit(const QString& text);

}  // namespace lexi
