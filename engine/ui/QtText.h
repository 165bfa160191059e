#pragma once
// The Qt boundary for engine text: cp1252 bytes <-> QString.
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTextDocument;

namespace lexi {

QString ToQString(std::string_view cp1252Text);
std::string FromQString(const QString& text);
// One byte per UTF-16 unit (a surrogate half gives '?'), so that byte
// offsets are QTextCursor positions in the same text.
std::string FromQStringByUnit(const QString& text);

// A document's text as typed: paragraphs joined by LF and every character
// kept (QTextDocument::toPlainText turns non-breaking spaces into spaces).
// One UTF-16 unit per unit of toPlainText, so positions agree.
QString TypedText(const QTextDocument& document);
// The characters of text that cp1252 cannot hold, each once, in the order
// they first stand; "U+2248, U+0394" for the messages that name them.
std::vector<char32_t> CharactersOutsideCp1252(const QString& text);
std::string CodePointNames(const std::vector<char32_t>& characters);
// Why typed text cannot be posted into a field of cp1252 text (the message
// names the characters it cannot hold); nothing when it can hold it all.
std::optional<std::string> Cp1252Refusal(const QString& typed);

}  // namespace lexi
