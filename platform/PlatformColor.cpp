/*
 * Turns the settings' colour values into RGB. A negative value names a system colour by its low
 * byte and gets that colour's classic default shade. Any other value is split into its own red,
 * green and blue bytes.
 */
#include "platform/PlatformColor.h"

namespace lexi {

// Index 25, and any low byte above 30, matches no case and falls through to black below.
Rgb DefaultSystemRgb(SystemColor s) {
  switch (s) {
    case SystemColor::ScrollBar: return {200, 200, 200};
    case SystemColor::Background: return {0, 128, 128};
    case SystemColor::ActiveCaption: return {0, 0, 128};
    case SystemColor::InactiveCaption: return {128, 128, 128};
    case SystemColor::Menu: return {192, 192, 192};
    case SystemColor::Window: return {255, 255, 255};
    case SystemColor::WindowFrame: return {0, 0, 0};
    case SystemColor::MenuText: return {0, 0, 0};
    case SystemColor::WindowText: return {0, 0, 0};
    case SystemColor::CaptionText: return {255, 255, 255};
    case SystemColor::ActiveBorder: return {192, 192, 192};
    case SystemColor::InactiveBorder: return {192, 192, 192};
    case SystemColor::AppWorkspace: return {128, 128, 128};
    case SystemColor::Highlight: return {0, 0, 128};
    case SystemColor::HighlightText: return {255, 255, 255};
    case SystemColor::ButtonFace: return {192, 192, 192};
    case SystemColor::ButtonShadow: return {128, 128, 128};
    case SystemColor::GrayText: return {128, 128, 128};
    case SystemColor::ButtonText: return {0, 0, 0};
    case SystemColor::InactiveCaptionText: return {192, 192, 192};
    case SystemColor::ButtonHighlight: return {255, 255, 255};
    case SystemColor::DarkShadow3D: return {0, 0, 0};
    case SystemColor::Light3D: return {223, 223, 223};
    case SystemColor::InfoText: return {0, 0, 0};
    case SystemColor::InfoBackground: return {255, 255, 225};
    case SystemColor::HotLight: return {0, 0, 255};
    case SystemColor::GradientActiveCaption: return {16, 132, 208};
    case SystemColor::GradientInactiveCaption: return {181, 181, 181};
    case SystemColor::MenuHighlight: return {0, 0, 128};
    case SystemColor::MenuBar: return {192, 192, 192};
  }
  return {0, 0, 0};  // an index no system colour has
}

// For example, 0x8000000F (button face) gives {192, 192, 192}, and 0x00C0FF80 gives r 128, g 255,
// b 192.
Rgb ToRgb(PlatformColor c) {
  return IsSystemColor(c) ? DefaultSystemRgb(SystemColorOf(c)) : RgbOfValue(static_cast<uint32_t>(c));
}

}  // namespace lexi
