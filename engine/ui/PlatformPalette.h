#pragma once
// Colour values of the settings (0x00BBGGRR, negative values naming system
// colours) on the Qt side: system colours read the palette.
#include <QColor>
#include <QPalette>

#include "platform/PlatformColor.h"

namespace lexi {

// The palette role that shows a system colour.
QPalette::ColorRole PaletteRoleOf(SystemColor s);
// A colour value as a QColor: its own bytes, or the palette's colour for a
// system colour.
QColor ToQColor(PlatformColor c, const QPalette& palette);
// The application's palette.
QColor ToQColor(PlatformColor c);
// A chosen colour as a colour value (0x00BBGGRR).
PlatformColor FromQColor(const QColor& c);

}  // namespace lexi
