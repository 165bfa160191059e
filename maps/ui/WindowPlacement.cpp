/*
 * Restores a window from a placement text, keeping its size and position within the screen's
 * available area, and reads the current geometry back as the same kind of text.
 */
#include "maps/ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace lexi {

void RestoreTabPlacement(QWidget& window, std::string_view text) {
  TabPlacement p;
  if (!ParseTabPlacement(text, p)) return;
  // With no screen, an 800 by 600 area is assumed.
  const QRect screen = window.screen() ? window.screen()->availableGeometry() : QRect(0, 0, 800, 600);
  // A width of 3000 on a 1920-wide screen becomes 1920, and 100 becomes 200; the max keeps the
  // upper bound at least the lower one on a tiny screen.
  const int w = std::clamp(p.width, 200, std::max(200, screen.width()));
  const int h = std::clamp(p.height, 150, std::max(150, screen.height()));
  window.resize(w, h);
  // Keeps the window's right and bottom edges on screen: with the screen at 0 to 1919 and w 800, a
  // left of 1500 becomes 1119.
  window.move(std::clamp(p.left, screen.left(), std::max(screen.left(), screen.right() - w)),
              std::clamp(p.top, screen.top(), std::max(screen.top(), screen.bottom() - h)));
}

std::string CurrentTabPlacement(const QWidget& window) {
  const QRect g = window.geometry();
  return TabPlacementText(TabPlacement{g.left(), g.top(), g.width(), g.height()});
}

}  // namespace lexi
