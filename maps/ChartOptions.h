#pragma once
// The chart options dialog's pages as plain data, without Qt: loading
// fills them from the chart without applying anything, and every change
// applies the whole set back to the chart.
#include <string>
#include <vector>

#include "maps/ChartModel.h"

namespace lexi {

// The pen styles of the "Grid" list, by index.
inline constexpr const char* kGridPenItems[] = {"Solid line", "Dashed line", "Dotted line ", "Dash dot",
                                                "Dash dash dot"};
// The "Location:" radio buttons, in their order.
inline constexpr const char* kLegendLocationItems[] = {"Right", "Top", "Left", "Bottom"};

struct ChartOptionsPages {
  // "Titles": each box's lines.
  std::vector<std::string> topTitle, bottomTitle, leftTitle, rightTitle;
  // "Legend"
  int location = 0;  // index in kLegendLocationItems
  int position = 0;  // 0 .. 100
  // "Left Axis": the number boxes as typed.
  std::string minimum, maximum, increment;
  bool horizontalGrid = true;
  int gridPen = 0;  // index in kGridPenItems
};

// The pages as the chart has them; an axis title's stored line breaks
// (CR) show as separate lines.
ChartOptionsPages LoadChartOptions(const ChartModel& chart);
// Applies the whole set: the titles, the axis titles (their lines), the
// legend, the left axis's limits (a box that does not hold a number, or a
// negative increment, keeps the chart's value) and its grid.
void ApplyChartOptions(const ChartOptionsPages& pages, ChartModel& chart);

// A "Location:" button chosen: "Top" and "Bottom" put the position to 0
// under the caption "From Left:", "Left" and "Right" to 10 under "From Top:".
struct LegendLocationRule {
  int position = 0;
  std::string caption;
};
LegendLocationRule LegendLocationChosen(int location);

LegendAlignment LegendAlignmentOfLocation(int location);
int LocationOfLegendAlignment(LegendAlignment alignment);

}  // namespace lexi
