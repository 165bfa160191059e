#pragma once
// Colours as the program's settings and defaults hold them: a 32-bit value
// 0x00BBGGRR, or a negative value that names a system colour by the index
// in its low byte (button face 15, window text 8, ...). The window side
// turns system colours into palette roles (engine/ui/PlatformPalette); here
// they get the classic default shades, for pictures drawn without a palette.
#include <cstdint>

namespace lexi {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The system colours' indices (the low byte of a negative value).
enum class SystemColor : uint8_t {
  ScrollBar = 0, Background = 1, ActiveCaption = 2, InactiveCaption = 3, Menu = 4, Window = 5,
  WindowFrame = 6, MenuText = 7, WindowText = 8, CaptionText = 9, ActiveBorder = 10,
  InactiveBorder = 11, AppWorkspace = 12, Highlight = 13, HighlightText = 14, ButtonFace = 15,
  ButtonShadow = 16, GrayText = 17, ButtonText = 18, InactiveCaptionText = 19, ButtonHighlight = 20,
  DarkShadow3D = 21, Light3D = 22, InfoText = 23, InfoBackground = 24, HotLight = 26,
  GradientActiveCaption = 27, GradientInactiveCaption = 28, MenuHighlight = 29, MenuBar = 30,
};

// A colour value as the settings hold it.
using PlatformColor = int32_t;

inline constexpr PlatformColor kWhite = 0x00FFFFFF;
inline constexpr PlatformColor kBlack = 0x00000000;
inline constexpr PlatformColor kSilver = 0x00C0C0C0;

constexpr bool IsSystemColor(PlatformColor c) { return c < 0; }
constexpr SystemColor SystemColorOf(PlatformColor c) { return static_cast<SystemColor>(uint32_t(c) & 0xFF); }
// The value that names a system colour (0x80000000 | index).
constexpr PlatformColor SystemColorValue(SystemColor s) {
  return static_cast<PlatformColor>(0x80000000u | static_cast<uint32_t>(s));
}

constexpr Rgb RgbOfValue(uint32_t bgr) {
  return Rgb{uint8_t(bgr & 0xFF), uint8_t((bgr >> 8) & 0xFF), uint8_t((bgr >> 16) & 0xFF)};
}
constexpr PlatformColor ValueOfRgb(Rgb c) {
  return static_cast<PlatformColor>(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16);
}

// The classic default shade of a system colour.
Rgb DefaultSystemRgb(SystemColor s);
// Any colour value as RGB: its own bytes, or the system colour's default.
Rgb ToRgb(PlatformColor c);

}  // namespace lexi
