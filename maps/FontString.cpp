/*
 * Converts a FontSpec between point size and pixel height, and to and from the tab-separated line
 * FontToString writes. StringToFont splits at most six tab-ended fields, applies each as soon as
 * it parses, then reads the style letters, so a bad field leaves the earlier ones applied.
 */
#include "maps/FontString.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace lexi {

namespace fontstring_impl {

// The whole field must be an integer: "12x" and "" are rejected, as is a leading '+' or space,
// which from_chars does not accept.
bool ParseInt(std::string_view field, int& out) {
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  auto [p, ec] = std::from_chars(field.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace fontstring_impl

int FontSpec::Size() const {
  // A zero or negative pixelsPerInch gives size 0 instead of a division by it.
  if (pixelsPerInch <= 0) return 0;
  // The sign of height is dropped; example: height -11 at 96 pixels per inch gives round(11 x 72 /
  // 96) = round(8.25) = 8 points.
  const double pixels = height < 0 ? -static_cast<double>(height) : static_cast<double>(height);
  return static_cast<int>(std::lround(pixels * 72.0 / pixelsPerInch));
}

void FontSpec::SetSize(int points) {
  // Example: 10 points at 96 pixels per inch give -round(13.33) = -13, which Size reads back as
  // round(9.75) = 10.
  height = -static_cast<int>(std::lround(static_cast<double>(points) * pixelsPerInch / 72.0));
}

FontSpec FontSpec::Arial(int points, bool bold) {
  FontSpec f;
  // pixelsPerInch is still the default 96 here, so the height is computed for it.
  f.SetSize(points);
  f.bold = bold;
  return f;
}

std::string FontToString(const FontSpec& font) {
  std::string s;
  s += std::to_string(font.color) + '\t';
  s += std::to_string(font.height) + '\t';
  s += font.name + '\t';
  s += std::to_string(font.pitch) + '\t';
  s += std::to_string(font.pixelsPerInch) + '\t';
  s += std::to_string(font.Size()) + '\t';
  for (bool on : {font.bold, font.italic, font.underline, font.strikeOut}) s += on ? 'y' : 'n';
  return s;
}

void StringToFont(std::string_view text, FontSpec& font) {
  using fontstring_impl::ParseInt;
  if (text.empty()) return;
  // The fields up to the size, each ended by a TAB; the rest is the style.
  std::vector<std::string_view> fields;
  size_t at = 0;
  // At most six fields are split, so the style part is never cut at a tab; when the text runs out
  // early, at is pushed past its end to mark that no style follows.
  while (fields.size() < 6) {
    const size_t tab = text.find('\t', at);
    if (tab == std::string_view::npos) {
      fields.push_back(text.substr(at));
      at = text.size() + 1;
      break;
    }
    fields.push_back(text.substr(at, tab - at));
    at = tab + 1;
  }
  int n = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    switch (i) {
      case 0: if (!ParseInt(f, n)) return; font.color = n; break;
      case 1: if (!ParseInt(f, n)) return; font.height = n; break;
      case 2: font.name = std::string(f); break;
      case 3: if (!ParseInt(f, n)) return; font.pitch = n; break;
      case 4: if (!ParseInt(f, n)) return; font.pixelsPerInch = n; break;
      case 5: if (!ParseInt(f, n)) return; font.SetSize(n); break;
    }
  }
  // A text of exactly six tab-ended fields leaves at equal to the size: the style is then empty
  // and all four flags are cleared.
  if (fields.size() < 6 || at > text.size()) return;
  const std::string_view style = text.substr(at, 4);
  bool* flags[4] = {&font.bold, &font.italic, &font.underline, &font.strikeOut};
  for (bool* f : flags) *f = false;
  // Letters beyond the fourth are ignored, missing ones leave their flag false, and any letter but
  // 'y' means off.
  for (size_t i = 0; i < style.size(); ++i) *flags[i] = style[i] == 'y';
}

}  // namespace lexi
