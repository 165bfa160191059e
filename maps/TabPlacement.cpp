/*
 * Writes a window placement as four tab-separated integers and reads such text back, trimming
 * spaces around each field and refusing anything else without touching the output.
 */
#include "maps/TabPlacement.h"

#include <charconv>

namespace lexi {

std::string TabPlacementText(const TabPlacement& p) {
  return std::to_string(p.left) + "\t" + std::to_string(p.top) + "\t" + std::to_string(p.width) + "\t" +
         std::to_string(p.height);
}

bool ParseTabPlacement(std::string_view text, TabPlacement& p) {
  int parts[4];
  size_t from = 0;
  for (int i = 0; i < 4; ++i) {
    // The fourth field runs to the end of the text, so an extra tab makes it fail to parse.
    const size_t tab = i < 3 ? text.find('\t', from) : text.size();
    if (tab == std::string_view::npos) return false;
    std::string_view part = text.substr(from, tab - from);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    const char* end = part.data() + part.size();
    auto [ptr, ec] = std::from_chars(part.data(), end, parts[i]);
    // An empty field or trailing non-digits refuse the text: "10\t20\t300\t4x" fails.
    if (part.empty() || ec != std::errc() || ptr != end) return false;
    from = tab + 1;
  }
  // The output is assigned only after all four fields parsed.
  p = TabPlacement{parts[0], parts[1], parts[2], parts[3]};
  return true;
}

}  // namespace lexi
