#pragma once
// A window's placement as the settings keep it ("left TAB top TAB width TAB
// height"): restored held to the screen, and read back from the window.
#include <string>
#include <string_view>

#include "maps/TabPlacement.h"

class QWidget;

namespace lexi {

// Moves and sizes the window by the placement text, held to its screen;
// a text that does not hold four whole numbers is ignored.
void RestoreTabPlacement(QWidget& window, std::string_view text);
// The window's current placement text.
std::string CurrentTabPlacement(const QWidget& window);

}  // namespace lexi
