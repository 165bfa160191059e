/*
 * Turns a keyword-in-context grid into fixed-width text lines and appends them to the host's
 * report file. KwicListingLines reads the grid only through GridSource, in two passes: it first
 * measures the longest cell text of every column over all rows, then lays out each row from those
 * widths. SaveKwicGrid only hands the finished lines to AppendLinesToOutput.
 */
#include "analysis/KwicListing.h"

#include <algorithm>

#include "engine/FrequencyReport.h"
#include "engine/NumberFormat.h"
#include "engine/UiHelpers.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace kwiclisting_impl {

inline constexpr int kContextWidth = 35;

}  // namespace kwiclisting_impl

std::vector<std::string> KwicListingLines(const GridSource& grid, const std::string& title,
                                          const std::string& subtitle, bool upperCase) {
  using namespace kwiclisting_impl;
  const int rows = grid.RowCount();
  const int cols = grid.ColCount();
  // Every column is measured, however many the grid has.
  std::vector<int> longest(static_cast<size_t>(std::max(cols, 0)), 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      longest[static_cast<size_t>(c)] =
          std::max(longest[static_cast<size_t>(c)], static_cast<int>(grid.CellText(r, c).size()));

  std::vector<std::string> lines{title, ""};
  if (!subtitle.empty()) {
    lines.push_back(" " + subtitle);
    lines.push_back("");
  }
  lines.reserve(lines.size() + static_cast<size_t>(rows) + 1);
  // The keyword field is the longest keyword cell plus 2, e.g. longest 7 gives 9; a grid with
  // fewer than three columns gets 2.
  const int keywordWidth = cols > 2 ? longest[2] + 2 : 2;
  for (int r = 0; r < rows; ++r) {
    std::string left = cols > 1 ? grid.CellText(r, 1) : std::string();
    // Only the last 35 characters stay, the part nearest the keyword: a 50-character context loses
    // its first 15.
    if (left.size() > kContextWidth) left.erase(0, left.size() - kContextWidth);
    const std::string keyword = cols > 2 ? grid.CellText(r, 2) : std::string();
    std::string line = " " + CenterText(grid.CellText(r, 0), 6) + RightAlign(left, kContextWidth) +
                       CenterText(upperCase ? cp1252::ToUpper(keyword) : keyword, keywordWidth) +
                       PadRight(cols > 3 ? grid.CellText(r, 3) : std::string(), kContextWidth);
    for (int c = 4; c < cols; ++c)
      line += " " + CenterText(TrimSpaces(grid.CellText(r, c)), longest[static_cast<size_t>(c)]);
    lines.push_back(std::move(line));
    if (r == 0) lines.push_back("");
  }
  return lines;
}

void SaveKwicGrid(const std::filesystem::path& hostOutputFile, const GridSource& grid, const std::string& title,
                  const std::string& subtitle, bool upperCase) {
  AppendLinesToOutput(hostOutputFile, KwicListingLines(grid, title, subtitle, upperCase));
}

}  // namespace lexi
