/*
 * Maps colour values from the settings to Qt colours and back. System colours go through a fixed
 * table of palette roles; other values are read as red, green and blue bytes.
 */
#include "engine/ui/PlatformPalette.h"

#include <QGuiApplication>

namespace lexi {

// Several system colours share a role and so show the same colour: Menu, ScrollBar and Background
// all read QPalette::Window.
QPalette::ColorRole PaletteRoleOf(SystemColor s) {
  switch (s) {
    case SystemColor::Window: return QPalette::Base;
    case SystemColor::WindowText:
    case SystemColor::CaptionText: return QPalette::Text;
    case SystemColor::Menu:
    case SystemColor::MenuBar:
    case SystemColor::ScrollBar:
    case SystemColor::ActiveBorder:
    case SystemColor::InactiveBorder:
    case SystemColor::Background: return QPalette::Window;
    case SystemColor::MenuText:
    case SystemColor::InactiveCaptionText: return QPalette::WindowText;
    case SystemColor::ActiveCaption:
    case SystemColor::GradientActiveCaption:
    case SystemColor::MenuHighlight:
    case SystemColor::Highlight: return QPalette::Highlight;
    case SystemColor::HighlightText: return QPalette::HighlightedText;
    case SystemColor::ButtonFace: return QPalette::Button;
    case SystemColor::ButtonText: return QPalette::ButtonText;
    case SystemColor::ButtonShadow:
    case SystemColor::AppWorkspace:
    case SystemColor::InactiveCaption:
    case SystemColor::GradientInactiveCaption: return QPalette::Dark;
    case SystemColor::GrayText: return QPalette::PlaceholderText;
    case SystemColor::ButtonHighlight: return QPalette::Light;
    case SystemColor::DarkShadow3D:
    case SystemColor::WindowFrame: return QPalette::Shadow;
    case SystemColor::Light3D: return QPalette::Midlight;
    case SystemColor::InfoText: return QPalette::ToolTipText;
    case SystemColor::InfoBackground: return QPalette::ToolTipBase;
    case SystemColor::HotLight: return QPalette::Link;
  }
  // A value outside the enumerators listed falls through the switch and gets the text colour.
  return QPalette::Text;
}

QColor ToQColor(PlatformColor c, const QPalette& palette) {
  // System colours follow the palette that is passed in, so the same value can look different
  // under another palette.
  if (IsSystemColor(c)) return palette.color(PaletteRoleOf(SystemColorOf(c)));
  const Rgb rgb = ToRgb(c);
  return QColor(rgb.r, rgb.g, rgb.b);
}

QColor ToQColor(PlatformColor c) { return ToQColor(c, QGuiApplication::palette()); }

// Packs the colour as 0x00BBGGRR with red in the low byte, so QColor(255, 128, 0) gives
// 0x000080FF; alpha is dropped.
PlatformColor FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace lexi
