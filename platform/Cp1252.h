#pragma once
// Windows-1252 text: the engine's 8-bit text, its letter classes and case
// maps, and conversion at the boundaries that speak Unicode.
#include <cstdint>
#include <string>
#include <string_view>

namespace lexi::cp1252 {

// True for the bytes the ANSI code page classes as letters.
bool IsLetter(unsigned char c);
// The code page's own case maps (never the process locale).
unsigned char ToUpper(unsigned char c);
unsigned char ToLower(unsigned char c);
// True for the bytes that continue a word when a keyword is sought as a
// whole word in a case text (letters, digits, '_', '\'' and '-'): the
// highlights of the keyword-in-context view and of the hit list agree.
bool IsWholeWordChar(unsigned char c);
std::string ToUpper(std::string_view s);
// Upper-cases s where it stands (one byte for one byte).
void ToUpperInPlace(std::string& s);
std::string ToLower(std::string_view s);

// The Unicode code point of a byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value so that they round-trip.
char32_t ToUnicode(unsigned char c);
// The byte of a code point, or '?' when the code page has none.
unsigned char FromUnicode(char32_t cp, bool* ok = nullptr);

std::string ToUtf8(std::string_view text);
std::string FromUtf8(std::string_view utf8);
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view utf16);

}  // namespace lexi::cp1252
