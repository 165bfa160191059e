#pragma once
// The descriptive chart of crosstab rows, without Qt: one series per
// selected keyword and one bar (or line point) per group, built from the
// crosstab grid's texts; its bar and line views, its 3-D setting, the
// exchange of series and groups, and the search offered behind a bar.
#include <functional>
#include <string>
#include <vector>

#include "maps/ChartModel.h"

namespace lexi {

// What the row chart reads from the crosstab page.
struct RowChartSource {
  std::string displayText;    // the display box's text ("Count", "Row percent", ...)
  bool caseOccurrence = false;  // "Case occurrence" is tabulated
  std::string crossWithText;  // the "With:" box's text
  bool statisticShown = false;  // the grid has the statistic and probability columns
  int gridColumns = 0;        // columns of the grid, column 0 (the keywords) included
  std::vector<int> rows;      // the selected grid rows (1-based), in the grid's order
  // A grid cell's text: row 0 the headings, column 0 the keywords.
  std::function<std::string(int row, int column)> cell;
};

// The groups charted: the grid's columns - 1, less the statistic's two.
int RowChartValueColumns(int gridColumns, bool statisticShown);
// A cell's number: any "%" removed; an empty cell, or one that is not a
// number, is 0.
double RowChartCellValue(const std::string& text);

// The value axis of a row chart for its largest value: 0 to 1.1 x largest,
// by 0.2 below 2, 0.5 below 5, else round(1.1 x largest / 10).
struct ValueAxis {
  double maximum = 0;
  double increment = 0;
};
ValueAxis RowChartValueAxis(double largest);

// The chart of the selected rows (bars, the legend at the top).
ChartModel BuildRowChart(const RowChartSource& source);

// The chart as the chart window first shows it: a bar chart, the legend
// at the bottom.
ChartModel EmptyDescriptiveChart();

// The marker shape of series s (1-based) in the line view, by s mod 7:
// 1 square, 2 triangle, 3 cross, 4 star, 5 down triangle, 6 diagonal
// cross, 0 circle.
MarkerStyle LineMarkerStyle(int s);
// The bottom axis's margin in the line view: min((maximum - minimum) / 40, 1).
double LineViewMargin(double minimum, double maximum);

// The views of the chart window; each ends with the 3-D setting.
void ApplyLineView(ChartModel& chart, bool view3D);
void ApplyBarView(ChartModel& chart, bool view3D);
// Bars: each series in its own depth row in 3-D, side by side in 2-D;
// lines: markers hidden in 3-D, shown in 2-D; then the view follows.
void Apply3DSetting(ChartModel& chart, bool view3D);
// Whether the chart is shown as lines (its first series is a line series).
bool IsLineChart(const ChartModel& chart);

// "Exchange variables" may run: more than one series.
bool CanExchangeSeries(const ChartModel& chart);
// One bar series per group, titled with the group's label (the x label of
// the second series' point), holding one bar per old series labelled with
// its title; the bottom and right axis titles swap; the new series take
// the old series' colours by position. The caller applies the views.
void ExchangeSeries(ChartModel& chart);

// The search behind a clicked bar or point.
struct ChartSearch {
  std::string keyword;  // the series' title
  std::string group;    // the point's x label
};
// "Search " + keyword + " in " + group + "..."
std::string ChartSearchCaption(const ChartSearch& search);
// The retrieval's filter: the "With:" text + TAB + the group.
std::string ChartSearchFilter(const std::string& crossWithText, const ChartSearch& search);

// The default colour of series i (0-based), as new series get it.
PlatformColor DefaultSeriesColor(size_t i);

}  // namespace lexi
