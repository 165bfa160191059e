/*
 * Converts Windows-1252 bytes to and from Unicode and answers letter and case questions through
 * tables built once on first use. tables() holds one Tables whose arrays the byte functions index
 * directly and whose map FromUnicode searches. The UTF-8 and UTF-16 readers decode code points,
 * then pass each through FromUnicode, so malformed input and characters the code page lacks both
 * become '?'.
 */
#include "platform/Cp1252.h"

#include <array>
#include <unordered_map>

namespace lexi::cp1252 {
namespace {

// 0x80..0x9F of the code page; the undefined bytes keep their C1 value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct Tables {
  std::array<bool, 256> letter{};
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
  std::unordered_map<char32_t, unsigned char> fromUnicode;

  Tables() {
    for (int c = 0; c < 256; ++c) {
      upper[c] = lower[c] = static_cast<unsigned char>(c);
      // ToUnicode gives each byte a distinct code point, so this reverse map sends every one of
      // the 256 back to its own byte.
      fromUnicode[ToUnicode(static_cast<unsigned char>(c))] = static_cast<unsigned char>(c);
    }
    // Marks both bytes as letters and links them in the two case maps; bytes never paired keep
    // identity maps.
    auto pair = [this](int up, int low) {
      letter[up] = letter[low] = true;
      upper[low] = static_cast<unsigned char>(up);
      lower[up] = static_cast<unsigned char>(low);
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    // Pairs 0xC0..0xDE with 0xE0..0xFE; 0xD7 and its partner 0xF7 stay non-letters with identity
    // case maps.
    for (int c = 0xC0; c <= 0xDE; ++c)
      if (c != 0xD7) pair(c, c + 32);
    pair(0x8A, 0x9A);  // S caron
    pair(0x8C, 0x9C);  // OE ligature
    pair(0x8E, 0x9E);  // Z caron
    pair(0x9F, 0xFF);  // Y diaeresis
    // Letters without a partner inside the code page.
    for (int c : {0x83, 0xAA, 0xB5, 0xBA, 0xDF}) letter[c] = true;
  }
};

// A function-local static is built once, on the first call, and C++ makes that first build
// thread-safe.
const Tables& tables() {
  static const Tables t;
  return t;
}

// Encodes one code point as UTF-8; for example U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool IsLetter(unsigned char c) { return tables().letter[c]; }
unsigned char ToUpper(unsigned char c) { return tables().upper[c]; }
unsigned char ToLower(unsigned char c) { return tables().lower[c]; }
bool IsWholeWordChar(unsigned char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '\'' || c == '-';
}

std::string ToUpper(std::string_view s) {
  std::string out(s);
  ToUpperInPlace(out);
  return out;
}

void ToUpperInPlace(std::string& s) {
  const auto& t = tables();
  for (char& ch : s) ch = static_cast<char>(t.upper[static_cast<unsigned char>(ch)]);
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  const auto& t = tables();
  for (char& ch : out) ch = static_cast<char>(t.lower[static_cast<unsigned char>(ch)]);
  return out;
}

char32_t ToUnicode(unsigned char c) {
  // Only 0x80..0x9F differ from their Latin-1 value; every other byte is its own code point.
  if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
  return c;
}

unsigned char FromUnicode(char32_t cp, bool* ok) {
  const auto& m = tables().fromUnicode;
  auto it = m.find(cp);
  if (ok) *ok = it != m.end();
  return it == m.end() ? static_cast<unsigned char>('?') : it->second;
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char ch : text) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(ch)));
  return out;
}

std::string FromUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t len;
    if (b < 0x80) { cp = b; len = 1; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; len = 2; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; len = 3; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; len = 4; }
    else { out += '?'; ++i; continue; }
    // A sequence cut short by the end of the input gives one '?' and ends the decoding.
    if (i + len > s.size()) { out += '?'; break; }
    bool valid = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) { valid = false; break; }
      cp = (cp << 6) | (c & 0x3F);
    }
    // On a bad continuation byte only the lead byte is skipped, so the next byte is decoded
    // afresh.
    if (!valid) { out += '?'; ++i; continue; }
    out += static_cast<char>(FromUnicode(cp));
    i += len;
  }
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // Every code point ToUnicode returns is below 0x10000, so it fits in one UTF-16 unit.
  for (char ch : text) out += static_cast<char16_t>(ToUnicode(static_cast<unsigned char>(ch)));
  return out;
}

std::string FromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // A surrogate pair is joined first; for example 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600, which the map lacks, so it becomes '?'.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    out += static_cast<char>(FromUnicode(cp));
  }
  return out;
}

}  // namespace lexi::cp1252
