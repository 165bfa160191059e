#pragma once
// A window's placement as the settings keep it: "left TAB top TAB width TAB
// height", and its reading (nothing when it does not hold four whole
// numbers).
#include <string>
#include <string_view>

namespace lexi {

struct TabPlacement {
  int left = 0, top = 0, width = 0, height = 0;
};
std::string TabPlacementText(const TabPlacement& p);
bool ParseTabPlacement(std::string_view text, TabPlacement& p);

}  // namespace lexi
