#pragma once
// A font as the settings and chart files store it, without Qt, and its one
// text line: colour TAB height TAB name TAB pitch TAB pixels per inch TAB
// size TAB, then "y" or "n" for bold, italic, underline and strike-out.
#include <string>
#include <string_view>

#include "platform/PlatformColor.h"

namespace lexi {

struct FontSpec {
  PlatformColor color = kBlack;
  int height = -11;  // negative: the character height in pixels at pixelsPerInch
  std::string name = "Arial";
  int pitch = 0;     // 0 default, 1 variable, 2 fixed
  int pixelsPerInch = 96;
  bool bold = false, italic = false, underline = false, strikeOut = false;

  // The size in points that the height gives at pixelsPerInch.
  int Size() const;
  // Sets the height from a size in points: -round(points x pixels per inch / 72).
  void SetSize(int points);

  static FontSpec Arial(int points, bool bold);
  bool operator==(const FontSpec&) const = default;
};

std::string FontToString(const FontSpec& font);
// An empty text changes nothing. Otherwise the six fields are read in
// order (colour, height, name, pitch, pixels per inch, size: the size
// last, so it decides the height), then the style from the first four
// letters of the rest. A numeric field that is not a number, or a text
// that ends early, stops the reading and keeps what was set so far.
void StringToFont(std::string_view text, FontSpec& font);

}  // namespace lexi
