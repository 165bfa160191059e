/*
 * Builds the crosstab row chart from grid cell texts and switches it between bar and line views.
 * BuildRowChart starts from EmptyDescriptiveChart, turns each selected row into one bar series
 * with one point per value column, and fixes the left axis from the largest value found.
 * ApplyLineView and ApplyBarView change every series' kind and the bottom axis, and both end in
 * Apply3DSetting, which sets the view flag and, for line series, the marker visibility.
 * ExchangeSeries rebuilds the series with rows and groups swapped and leaves the views for the
 * caller to reapply.
 */
#include "maps/DescriptiveChart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/IniFile.h"

namespace lexi {

namespace descriptivechart_impl {

// Bars and points of a row chart show no labels, but when shown they give
// the values, 5 pixels above the bar.
void HideMarksAsValues(ChartSeries& s) {
  s.labels.visible = false;
  s.labels.values = true;
  s.labels.arrowLength = 5;
  s.labels.frame = true;
}

bool IsBarKind(SeriesKind k) { return k == SeriesKind::BarsVertical || k == SeriesKind::BarsHorizontal; }

}  // namespace descriptivechart_impl

int RowChartValueColumns(int gridColumns, bool statisticShown) {
  // Columns 1..result are the ones charted, so the statistic's two columns past them are skipped;
  // example: 8 grid columns with the statistic shown give 8 - 1 - 2 = 5 groups, and max keeps a
  // grid with too few columns at 0.
  return std::max(0, gridColumns - 1 - (statisticShown ? 2 : 0));
}

double RowChartCellValue(const std::string& text) {
  // Every '%' is dropped wherever it stands, so "12.5%" reads 12.5.
  std::string digits;
  digits.reserve(text.size());
  for (char c : text)
    if (c != '%') digits += c;
  const std::optional<double> v = ParseDecimal(digits);
  // A parsed infinity or NaN also counts as 0, so one bad cell cannot spoil the axis.
  return v && std::isfinite(*v) ? *v : 0;
}

ValueAxis RowChartValueAxis(double largest) {
  ValueAxis a;
  // Examples: largest 3.2 gives maximum 3.52 by 0.5; largest 40 gives 44 by round(4.4) = 4;
  // largest 0 gives maximum 0 by 0.2.
  a.maximum = 1.1 * largest;
  if (largest < 2)
    a.increment = 0.2;
  else if (largest < 5)
    a.increment = 0.5;
  else
    a.increment = std::round(1.1 * largest / 10);
  return a;
}

PlatformColor DefaultSeriesColor(size_t i) {
  // Red, green, yellow, blue, grey, fuchsia, teal, navy, maroon, lime,
  // olive, purple, silver, aqua, black (0x00BBGGRR).
  static constexpr std::array<PlatformColor, 15> kColors = {
      0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0x808080, 0xFF00FF, 0x808000, 0x800000,
      0x000080, 0x00FF00, 0x008080, 0x800080, 0xC0C0C0, 0xFFFF00, 0x000000};
  // The index wraps, so series 15 starts again at red.
  return kColors[i % kColors.size()];
}

ChartModel EmptyDescriptiveChart() {
  ChartModel c;
  c.legend.visible = true;
  c.legend.alignment = LegendAlignment::Bottom;
  c.legend.position = 0;
  c.walls.dark3D = false;
  c.view.on = false;
  c.view.percent = 40;  // rows of series deep enough to tell apart
  return c;
}

ChartModel BuildRowChart(const RowChartSource& source) {
  using namespace descriptivechart_impl;
  ChartModel c = EmptyDescriptiveChart();
  const int columns = RowChartValueColumns(source.gridColumns, source.statisticShown);
  // Example title: "Row percent of occurrence by Year" when case occurrence is tabulated and the
  // "With:" box reads Year.
  c.title.lines = {source.displayText + " of " + (source.caseOccurrence ? "occurrence" : "frequency") + " by " +
                   source.crossWithText};
  c.left.titleLines = {source.displayText};
  c.bottom.titleLines = {source.crossWithText};
  c.right.titleLines = {"Categories"};
  if (c.legend.alignment == LegendAlignment::Top || c.legend.alignment == LegendAlignment::Bottom)
    c.legend.position = 0;
  std::vector<std::string> headings;
  headings.reserve(static_cast<size_t>(columns));
  // Row 0 holds the headings; each point gets its column's heading as x label, which
  // ExchangeSeries later reads to title the new series.
  for (int col = 1; col <= columns; ++col) headings.push_back(source.cell(0, col));
  double largest = 0;
  c.series.reserve(source.rows.size());
  for (int row : source.rows) {
    ChartSeries s;
    s.kind = SeriesKind::BarsVertical;
    s.title = source.cell(row, 0);
    // The colour follows the series' place among those built so far, not its grid row number.
    s.color = DefaultSeriesColor(c.series.size());
    s.bars.depthPercent = 40;
    s.marker.visible = false;
    HideMarksAsValues(s);
    s.points.reserve(static_cast<size_t>(columns));
    for (int col = 1; col <= columns; ++col) {
      const double v = RowChartCellValue(source.cell(row, col));
      // largest starts at 0, so negative cells never bring the axis maximum below 0.
      largest = std::max(largest, v);
      // x is col - 1, so the groups sit at 0..columns - 1, matching the bottom axis range set
      // below.
      s.points.push_back({static_cast<double>(col - 1), v, 0, headings[static_cast<size_t>(col - 1)], kSeriesColor});
    }
    c.series.push_back(std::move(s));
  }
  const ValueAxis axis = RowChartValueAxis(largest);
  c.left.automatic = false;
  c.left.minimum = 0;
  c.left.maximum = axis.maximum;
  c.left.increment = axis.increment;
  c.bottom.automatic = true;
  c.bottom.minimum = 0;
  // max keeps the bottom maximum at 0 when no group is charted.
  c.bottom.maximum = std::max(0, columns - 1);
  const bool count = source.displayText == "Count";
  // The labels take the right axis's format, or %g when it has none, and get a literal percent
  // sign (printf's "%%") unless the display is Count.
  c.left.labelFormat = (c.right.labelFormat.empty() ? std::string("%g") : c.right.labelFormat) + (count ? "" : "%%");
  return c;
}

MarkerStyle LineMarkerStyle(int s) {
  // The double modulo maps negative s into 0..6 as well, so s = -1 gives 6, the diagonal cross.
  switch (((s % 7) + 7) % 7) {
    case 1: return MarkerStyle::Square;
    case 2: return MarkerStyle::Triangle;
    case 3: return MarkerStyle::Cross;
    case 4: return MarkerStyle::Star;
    case 5: return MarkerStyle::DownTriangle;
    case 6: return MarkerStyle::DiagonalCross;
    default: return MarkerStyle::Circle;
  }
}

// Example: an axis 0..9 gives 9 / 40 = 0.225; any span of 40 or more gives 1.
double LineViewMargin(double minimum, double maximum) { return std::min((maximum - minimum) / 40, 1.0); }

bool IsLineChart(const ChartModel& chart) {
  return !chart.series.empty() && chart.series.front().kind == SeriesKind::CategoryLines;
}

void ApplyLineView(ChartModel& chart, bool view3D) {
  int s = 0;
  for (ChartSeries& series : chart.series) {
    series.kind = SeriesKind::CategoryLines;
    series.marker.visible = true;
    series.marker.size = 3;
    // Series are numbered from 1, so the first gets a square and the seventh a circle.
    series.marker.style = LineMarkerStyle(++s);
    series.lineWidth = 2;
  }
  // The bottom axis as drawn now, widened a little on each side.
  double lo = 0, hi = 0;
  if (chart.bottom.automatic) {
    // When PointExtent reports nothing, lo and hi fall back to 0, giving a margin of 0.
    if (!PointExtent(chart, 0, lo, hi)) lo = hi = 0;
  } else {
    lo = chart.bottom.minimum;
    hi = chart.bottom.maximum;
  }
  const double margin = LineViewMargin(lo, hi);
  // Turning automatic off fixes the widened range; ApplyBarView turns it back on.
  chart.bottom.automatic = false;
  chart.bottom.minimum = lo - margin;
  chart.bottom.maximum = hi + margin;
  chart.left.endPercent = 99;
  Apply3DSetting(chart, view3D);
}

void ApplyBarView(ChartModel& chart, bool view3D) {
  for (ChartSeries& series : chart.series) {
    series.lineWidth = 1;
    series.kind = SeriesKind::BarsVertical;
  }
  chart.bottom.automatic = true;
  chart.left.endPercent = 100;
  Apply3DSetting(chart, view3D);
}

void Apply3DSetting(ChartModel& chart, bool view3D) {
  // Bars take their depth rows from the renderer in 3-D and stand side by
  // side in 2-D, so only the line series' markers change here.
  for (ChartSeries& series : chart.series)
    if (series.kind == SeriesKind::CategoryLines) series.marker.visible = !view3D;
  chart.view.on = view3D;
}

bool CanExchangeSeries(const ChartModel& chart) { return chart.series.size() > 1; }

void ExchangeSeries(ChartModel& chart) {
  using namespace descriptivechart_impl;
  if (!CanExchangeSeries(chart)) return;
  // The old series are moved out first: their titles and point values feed the new series and stay
  // readable until the end.
  const std::vector<ChartSeries> old = std::move(chart.series);
  // The group labels come from the second series' points, so its point count sets how many new
  // series there are; CanExchangeSeries ensures at least two old series.
  const ChartSeries& second = old[1];
  std::vector<ChartSeries> fresh;
  fresh.reserve(second.points.size());
  for (size_t j = 0; j < second.points.size(); ++j) {
    ChartSeries s;
    s.kind = SeriesKind::BarsVertical;
    s.title = second.points[j].label;
    s.color = DefaultSeriesColor(j);
    s.marker.visible = false;
    HideMarksAsValues(s);
    s.points.reserve(old.size());
    for (size_t f = 0; f < old.size(); ++f) {
      // A shorter old series gives 0 for the groups it lacks.
      const double v = j < old[f].points.size() ? old[f].points[j].y : 0;
      // Each new point's x is the old series' index and its label that series' title, so the old
      // series become the categories.
      s.points.push_back({static_cast<double>(f), v, 0, old[f].title, kSeriesColor});
    }
    fresh.push_back(std::move(s));
  }
  std::swap(chart.bottom.titleLines, chart.right.titleLines);
  // New series i takes the colour of the series that stood at place i.
  for (size_t i = 0; i < fresh.size() && i < old.size(); ++i) fresh[i].color = old[i].color;
  chart.series = std::move(fresh);
  // The categories are now the old series: the bottom axis follows them.
  chart.bottom.automatic = true;
}

std::string ChartSearchCaption(const ChartSearch& search) {
  // Example: keyword "tax" and group "North" give "Search tax in North...".
  return "Search " + search.keyword + " in " + search.group + "...";
}

std::string ChartSearchFilter(const std::string& crossWithText, const ChartSearch& search) {
  // The keyword takes no part in the filter; only the "With:" text and the group are joined.
  return crossWithText + '\t' + search.group;
}

}  // namespace lexi
