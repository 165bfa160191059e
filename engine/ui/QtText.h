#pragma once
// The Qt boundary for engine text: cp1252 bytes <-> QString.
#include <QString>
#include <string>
#include <string_view>

namespace lexi {

QString ToQString(std::string_view cp1252Text);
std::string FromQString(const QString& text);

}  // namespace lexi
