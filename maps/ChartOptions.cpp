/*
 * Converts between the chart model and the options dialog's plain-data pages in both directions.
 * LoadChartOptions copies the titles, legend placement, left-axis limits and grid style into the
 * pages, turning the limit numbers into editable text. ApplyChartOptions writes the whole set back
 * and parses those texts, keeping the chart's current value wherever a box holds no finite number.
 * Legend placement travels as a radio index, which a pair of switch functions maps to the
 * alignment enum in the order Right, Top, Left, Bottom.
 */
#include "maps/ChartOptions.h"

#include <algorithm>
#include <cmath>

#include "platform/IniFile.h"

namespace lexi {

namespace chartoptions_impl {

// Each CR ends a piece, and a CR followed directly by LF counts as one break, so "a\r\nb\rc" gives
// "a", "b", "c". A line ending in CR yields a trailing empty piece, and a line with no CR passes
// through whole.
std::vector<std::string> SplitAtCr(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    size_t at = 0;
    for (size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', at)) {
      out.push_back(line.substr(at, cr - at));
      at = cr + 1;
      if (at < line.size() && line[at] == '\n') ++at;
    }
    out.push_back(line.substr(at));
  }
  return out;
}

// A limit box: its number, or the chart's value when it holds none.
double NumberOr(const std::string& text, double current) {
  const std::optional<double> v = ParseDecimal(text);
  return v && std::isfinite(*v) ? *v : current;
}

}  // namespace chartoptions_impl

// Index 0 and any value outside 1..3 give Right, so a stray index from the dialog still lands on a
// valid alignment.
LegendAlignment LegendAlignmentOfLocation(int location) {
  switch (location) {
    case 1: return LegendAlignment::Top;
    case 2: return LegendAlignment::Left;
    case 3: return LegendAlignment::Bottom;
    default: return LegendAlignment::Right;
  }
}

int LocationOfLegendAlignment(LegendAlignment alignment) {
  switch (alignment) {
    case LegendAlignment::Top: return 1;
    case LegendAlignment::Left: return 2;
    case LegendAlignment::Bottom: return 3;
    case LegendAlignment::Right: break;
  }
  return 0;
}

LegendLocationRule LegendLocationChosen(int location) {
  const LegendAlignment a = LegendAlignmentOfLocation(location);
  if (a == LegendAlignment::Top || a == LegendAlignment::Bottom) return {0, "From Left:"};
  return {10, "From Top:"};
}

ChartOptionsPages LoadChartOptions(const ChartModel& chart) {
  using namespace chartoptions_impl;
  ChartOptionsPages p;
  p.topTitle = chart.title.lines;
  p.leftTitle = SplitAtCr(chart.left.titleLines);
  p.rightTitle = SplitAtCr(chart.right.titleLines);
  p.bottomTitle = SplitAtCr(chart.bottom.titleLines);
  p.location = LocationOfLegendAlignment(chart.legend.alignment);
  // The position is clamped here and again when applying, so the slider's 0..100 range holds
  // whatever the model contains.
  p.position = std::clamp(chart.legend.position, 0, 100);
  p.minimum = FormatDecimal(chart.left.minimum);
  p.maximum = FormatDecimal(chart.left.maximum);
  p.increment = FormatDecimal(chart.left.increment);
  p.horizontalGrid = chart.left.grid;
  // An out-of-range pen style in the model maps to the nearest end of the five-item list instead
  // of indexing past it.
  p.gridPen = std::clamp(static_cast<int>(chart.left.gridStyle), 0, static_cast<int>(std::size(kGridPenItems)) - 1);
  return p;
}

void ApplyChartOptions(const ChartOptionsPages& p, ChartModel& chart) {
  using namespace chartoptions_impl;
  chart.title.lines = p.topTitle;
  chart.left.titleLines = p.leftTitle;
  chart.right.titleLines = p.rightTitle;
  chart.bottom.titleLines = p.bottomTitle;
  ChartAxis& left = chart.left;
  // The axis loses automatic scaling only when a parsed limit differs from the chart's own value.
  // A box still showing the chart's number, or one holding no number, therefore leaves automatic
  // scaling as it was.
  const double minimum = NumberOr(p.minimum, left.minimum);
  const double maximum = NumberOr(p.maximum, left.maximum);
  // Limits typed by the user fix the axis.
  if (minimum != left.minimum || maximum != left.maximum) left.automatic = false;
  left.minimum = minimum;
  left.maximum = maximum;
  const double increment = NumberOr(p.increment, left.increment);
  // Zero passes this test and is stored; only a negative entry leaves the chart's increment
  // unchanged.
  if (increment >= 0) left.increment = increment;
  left.grid = p.horizontalGrid;
  left.gridStyle = static_cast<PenStyle>(std::clamp(p.gridPen, 0, static_cast<int>(std::size(kGridPenItems)) - 1));
  chart.legend.alignment = LegendAlignmentOfLocation(p.location);
  chart.legend.position = std::clamp(p.position, 0, 100);
}

}  // namespace lexi
