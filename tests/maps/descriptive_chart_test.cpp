// The descriptive chart of crosstab rows: its axis rule, value columns and
// bars, the line and bar views, the exchange of series and groups, the
// search caption, its chart file and the options dialog's pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maps/ChartFile.h"
#include "maps/ChartGeometry.h"
#include "maps/ChartOptions.h"
#include "maps/DescriptiveChart.h"

namespace lexi {
namespace descriptive_chart_test {

// The cases expect the maximum to be the largest value plus a tenth (40 gives 44, 100 gives 110, 0
// stays 0), with the increment each row lists.
TEST(RowChart, ValueAxisByTheLargestValue) {
  struct Case {
    double largest, maximum, increment;
  };
  const Case cases[] = {{1.5, 1.65, 0.2}, {1.99, 2.189, 0.2}, {4, 4.4, 0.5}, {2, 2.2, 0.5},
                        {40, 44, 4},      {5, 5.5, 1},        {100, 110, 11}, {0, 0, 0.2}};
  for (const Case& c : cases) {
    const ValueAxis a = RowChartValueAxis(c.largest);
    // Compared with a tolerance because the tenth added is not exact in binary, e.g. 1.99 plus a
    // tenth is not stored as exactly 2.189.
    EXPECT_NEAR(a.maximum, c.maximum, 1e-12) << c.largest;
    EXPECT_DOUBLE_EQ(a.increment, c.increment) << c.largest;
  }
  // A largest value of 0 still gives an axis that can be drawn.
  ChartAxis axis;
  // With automatic scaling off and both ends given as 0, the range must still have positive
  // length, so a zero-width axis is not produced.
  axis.automatic = false;
  const AxisRange r = EffectiveRange(axis, 0, 0);
  EXPECT_GT(r.Length(), 0);
}

// The label column is never charted, and a shown statistic takes the last two columns: 5 columns
// give 4, 7 with the statistic give 7 - 1 - 2 = 4, and 1 gives 0.
TEST(RowChart, ValueColumnsAndCellValues) {
  EXPECT_EQ(RowChartValueColumns(5, false), 4);
  EXPECT_EQ(RowChartValueColumns(7, true), 4);
  EXPECT_EQ(RowChartValueColumns(1, false), 0);
  // A percent sign and surrounding spaces are stripped before parsing; empty or non-numeric text
  // reads as 0.
  const std::pair<const char*, double> cells[] = {{"12.5%", 12.5}, {"", 0}, {"7", 7}, {"  3.25 % ", 3.25}, {"x", 0}};
  for (const auto& [text, value] : cells) EXPECT_DOUBLE_EQ(RowChartCellValue(text), value) << text;
}

// A crosstab grid of three keywords by four groups, with a statistic's
// two columns at the end.
const std::vector<std::vector<std::string>> kGrid = {
    {"", "Men", "Women", "Young", "Old", "Chi2", "P"},
    {"anger", "10.0%", "", "2.5%", "40.0%", "3.1", "0.08"},
    {"joy", "1.0%", "20.0%", "3.0%", "", "1.2", "0.27"},
    {"fear", "5.0%", "5.0%", "5.0%", "5.0%", "0.0", "1.00"},
};

// Builds a source over kGrid. Rows are grid row indices, so 1 to 3 select keywords and row 0 is
// the header.
RowChartSource GridSource(std::vector<int> rows, const std::string& display) {
  RowChartSource s;
  s.displayText = display;
  s.caseOccurrence = true;
  s.crossWithText = "SEX";
  s.statisticShown = true;
  s.gridColumns = 7;
  s.rows = std::move(rows);
  // The lambda indexes kGrid directly, so every row and column asked for must lie inside it: rows
  // 0 to 3, columns 0 to 6.
  s.cell = [](int r, int c) { return kGrid[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
  return s;
}

TEST(RowChart, OneBarSeriesPerSelectedRow) {
  // Series follow the order of the selected rows, not the grid: {3, 1} gives fear first, then
  // anger.
  const ChartModel c = BuildRowChart(GridSource({3, 1}, "Row percent"));
  // The title joins the display text, "of occurrence" and the crossed variable.
  EXPECT_EQ(c.title.lines, std::vector<std::string>{"Row percent of occurrence by SEX"});
  EXPECT_EQ(c.left.titleLines, std::vector<std::string>{"Row percent"});
  EXPECT_EQ(c.bottom.titleLines, std::vector<std::string>{"SEX"});
  EXPECT_EQ(c.right.titleLines, std::vector<std::string>{"Categories"});
  EXPECT_TRUE(c.legend.visible);
  EXPECT_EQ(c.legend.position, 0);
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].title, "fear");
  EXPECT_EQ(c.series[1].title, "anger");
  const double anger[] = {10, 0, 2.5, 40};
  const char* groups[] = {"Men", "Women", "Young", "Old"};
  for (const ChartSeries& s : c.series) {
    EXPECT_EQ(s.kind, SeriesKind::BarsVertical);
    EXPECT_EQ(s.bars.depthPercent, 40);
    EXPECT_FALSE(s.labels.visible);
    EXPECT_TRUE(s.labels.values);
    EXPECT_EQ(s.labels.arrowLength, 5);
    ASSERT_EQ(s.points.size(), 4u);  // the statistic's columns are not charted
    for (size_t j = 0; j < 4; ++j) EXPECT_EQ(s.points[j].label, groups[j]);
  }
  // Anger's empty Women cell is charted as 0.
  for (size_t j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(c.series[1].points[j].y, anger[j]);
  // The left axis is fixed by RowChartValueAxis: the largest selected value is 40 (anger, Old),
  // which gives 0 to 44 in steps of 4.
  EXPECT_FALSE(c.left.automatic);
  EXPECT_DOUBLE_EQ(c.left.minimum, 0);
  EXPECT_NEAR(c.left.maximum, 44, 1e-12);
  EXPECT_DOUBLE_EQ(c.left.increment, 4);
  EXPECT_EQ(FormatAxisValue(c.left.labelFormat, 12), "12%");
  EXPECT_TRUE(c.bottom.automatic);
  // Four groups give a bottom maximum of 3, one less than the number of points.
  EXPECT_DOUBLE_EQ(c.bottom.maximum, 3);

  // A count source without the statistic: 5 grid columns, no Chi2 and P, and a title saying
  // frequency instead of occurrence.
  RowChartSource counts = GridSource({2}, "Count");
  counts.caseOccurrence = false;
  counts.statisticShown = false;
  counts.gridColumns = 5;
  const ChartModel k = BuildRowChart(counts);
  EXPECT_EQ(k.title.lines, std::vector<std::string>{"Count of frequency by SEX"});
  // The count chart's left labels drop the percent sign.
  EXPECT_EQ(FormatAxisValue(k.left.labelFormat, 12), "12");
}

// Exchange turns 3 series of 4 points into 4 series of 3. Colours stay with the series position,
// so the new fourth series takes the default colour for index 3. A single series cannot be
// exchanged.
TEST(RowChart, ExchangeVariablesTransposesAndKeepsTheColoursByPlace) {
  ChartModel c = BuildRowChart(GridSource({1, 2, 3}, "Row percent"));
  ChartModel one = BuildRowChart(GridSource({1}, "Row percent"));
  EXPECT_FALSE(CanExchangeSeries(one));
  ASSERT_TRUE(CanExchangeSeries(c));
  const PlatformColor colours[] = {0x123456, 0x00AB00, 0x0000CD};
  for (size_t i = 0; i < 3; ++i) c.series[i].color = colours[i];
  ExchangeSeries(c);
  ASSERT_EQ(c.series.size(), 4u);
  const char* groups[] = {"Men", "Women", "Young", "Old"};
  const char* keywords[] = {"anger", "joy", "fear"};
  for (size_t j = 0; j < 4; ++j) {
    const ChartSeries& s = c.series[j];
    EXPECT_EQ(s.title, groups[j]);
    EXPECT_EQ(s.kind, SeriesKind::BarsVertical);
    ASSERT_EQ(s.points.size(), 3u);
    for (size_t f = 0; f < 3; ++f) {
      EXPECT_EQ(s.points[f].label, keywords[f]);
      // Values are re-read from the grid to check the transpose: f + 1 skips the header row and j
      // + 1 skips the keyword column.
      EXPECT_DOUBLE_EQ(s.points[f].y, RowChartCellValue(kGrid[f + 1][j + 1]));
    }
  }
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(c.series[i].color, colours[i]);
  EXPECT_EQ(c.series[3].color, DefaultSeriesColor(3));
  EXPECT_EQ(c.bottom.titleLines, std::vector<std::string>{"Categories"});
  // The bottom and right axis titles swap along with series and groups.
  EXPECT_EQ(c.right.titleLines, std::vector<std::string>{"SEX"});
}

// The margin cases expect a fortieth of the span (0.075 for 0 to 3), 1 for both ranges of width
// 100, and nothing for an empty span.
TEST(RowChart, LineViewMarkersMarginsAndThe3DSetting) {
  const std::pair<double, double> ranges[] = {{0, 3}, {0, 100}, {-50, 50}, {2, 2}};
  const double margins[] = {0.075, 1, 1, 0};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(LineViewMargin(ranges[i].first, ranges[i].second), margins[i]) << i;
  const MarkerStyle shapes[] = {MarkerStyle::Circle,       MarkerStyle::Square, MarkerStyle::Triangle,
                                MarkerStyle::Cross,        MarkerStyle::Star,   MarkerStyle::DownTriangle,
                                MarkerStyle::DiagonalCross};
  // Shapes cycle with the series number modulo 7, so series 1 gets the square and series 7 the
  // circle.
  for (int s = 1; s <= 15; ++s) EXPECT_EQ(LineMarkerStyle(s), shapes[s % 7]) << s;

  ChartModel c = BuildRowChart(GridSource({1, 2, 3}, "Row percent"));
  // The line view fixes the bottom axis at the margin outside 0 to 3 (-0.075 to 3.075) and ends
  // the left axis at 99 percent; the layout test checks that figure.
  ApplyLineView(c, false);
  EXPECT_TRUE(IsLineChart(c));
  for (size_t i = 0; i < 3; ++i) {
    const ChartSeries& s = c.series[i];
    EXPECT_EQ(s.kind, SeriesKind::CategoryLines);
    EXPECT_TRUE(s.marker.visible);
    EXPECT_EQ(s.marker.size, 3);
    EXPECT_EQ(s.lineWidth, 2);
    EXPECT_EQ(s.marker.style, LineMarkerStyle(static_cast<int>(i) + 1));
  }
  EXPECT_FALSE(c.bottom.automatic);
  EXPECT_DOUBLE_EQ(c.bottom.minimum, -0.075);
  EXPECT_DOUBLE_EQ(c.bottom.maximum, 3.075);
  EXPECT_EQ(c.left.endPercent, 99);
  EXPECT_FALSE(c.view.on);

  // Turning 3-D on hides every series' markers.
  Apply3DSetting(c, true);
  EXPECT_TRUE(c.view.on);
  for (const ChartSeries& s : c.series) EXPECT_FALSE(s.marker.visible);

  // The bar view restores automatic bottom scaling, the full 100 percent and line width 1.
  ApplyBarView(c, false);
  EXPECT_FALSE(IsLineChart(c));
  EXPECT_TRUE(c.bottom.automatic);
  EXPECT_EQ(c.left.endPercent, 100);
  for (const ChartSeries& s : c.series) {
    EXPECT_EQ(s.kind, SeriesKind::BarsVertical);
    EXPECT_EQ(s.lineWidth, 1);
  }
  // In 3-D each series takes its own row of the depth.
  Apply3DSetting(c, true);
  // Three series give three depth rows, so the z range runs to 3.
  EXPECT_EQ(CategoryDepthRows(c), 3);
  EXPECT_DOUBLE_EQ(RangesOf(c).z.maximum, 3);
}

TEST(RowChart, SearchCaptionAndFilter) {
  const ChartSearch search{"anger", "Women"};
  EXPECT_EQ(ChartSearchCaption(search), "Search anger in Women...");
  // The filter joins the crossed variable and the group with a tab.
  EXPECT_EQ(ChartSearchFilter("SEX", search), "SEX\tWomen");
}

// Each model must parse back equal, and rewriting the parsed model must give the same bytes, so
// writing is stable across a round trip.
TEST(RowChartFile, BarAndLineChartsRoundTrip) {
  ChartModel bars = BuildRowChart(GridSource({1, 2}, "Row percent"));
  bars.series[0].bars = {55, 70, true};
  bars.view.on = true;
  ChartModel lines = bars;
  ApplyLineView(lines, false);
  for (const ChartModel* c : {&bars, &lines}) {
    const std::string bytes = ChartFileBytes(*c);
    EXPECT_NE(bytes.find("Version=3"), std::string::npos);
    const ChartModel read = ParseChartFile(bytes);
    EXPECT_TRUE(read == *c);
    EXPECT_EQ(ChartFileBytes(read), bytes);
  }
}

// The message counts 10001 series after one was added to kChartFileMaxSeries, so that limit is
// 10000 here.
TEST(RowChartFile, AChartBeyondTheLimitsIsNotWritten) {
  // As many series as a chart file reads are written; one more is refused
  // when written, not found unreadable when opened.
  ChartModel c;
  c.series.resize(static_cast<size_t>(kChartFileMaxSeries));
  EXPECT_NO_THROW(ChartFileBytes(c));
  c.series.emplace_back();
  try {
    ChartFileBytes(c);
    ADD_FAILURE() << "written";
  } catch (const ChartFileError& e) {
    EXPECT_NE(std::string(e.what()).find("this chart has 10001 series"), std::string::npos) << e.what();
  }
}

// A Version=1 file parses to the current model version; keys it lacks take their defaults (line
// width 1, default bars, end at 100 percent).
TEST(RowChartFile, EarlierVersionReadsAndNewKeysAreChecked) {
  // A file of the first layout: the new keys take their defaults.
  const ChartModel old = ParseChartFile(
      "[Chart]\r\nVersion=1\r\nSeries=1\r\n[Axis Left]\r\nMaximum=5\r\n[Series1]\r\nKind=3\r\nTitle=\"a\"\r\n"
      "MarkerStyle=7\r\nPoints=1\r\nP1=\"0\t2\t0\t536870912\tg\"\r\n");
  ASSERT_EQ(old.series.size(), 1u);
  EXPECT_EQ(old.version, kChartModelVersion);
  EXPECT_EQ(old.series[0].lineWidth, 1);
  EXPECT_EQ(old.series[0].bars, ChartBars{});
  EXPECT_EQ(old.left.endPercent, 100);
  // The point's second tab-separated field is its y value.
  EXPECT_DOUBLE_EQ(old.series[0].points[0].y, 2);
  // The styles of the third layout read back.
  const ChartModel third = ParseChartFile("[Chart]\r\nVersion=3\r\nSeries=2\r\n[Series1]\r\nMarkerStyle=9\r\n"
                                          "[Series2]\r\nMarkerStyle=10\r\n");
  ASSERT_EQ(third.series.size(), 2u);
  EXPECT_EQ(third.series[0].marker.style, MarkerStyle::LeftTriangle);
  EXPECT_EQ(third.series[1].marker.style, MarkerStyle::RightTriangle);

  const std::string head = "[Chart]\r\nVersion=2\r\nSeries=1\r\n[Series1]\r\nKind=5\r\n";
  struct Case {
    std::string bytes;
    const char* expected;
  };
  // Each rejected value is reported by its line number and key name: styles beyond a version's
  // layout, a zero line width, a bar width over 100, a negative depth, an unknown kind, a zero end
  // percent, and a kind that Version=2 accepts but Version=1 does not.
  const Case cases[] = {
      {head + "MarkerStyle=9\r\n", "line 6: \"MarkerStyle\""},
      // The third layout adds the left and right triangles, and no more.
      {"[Chart]\r\nVersion=3\r\nSeries=1\r\n[Series1]\r\nMarkerStyle=11\r\n", "line 5: \"MarkerStyle\""},
      {head + "LineWidth=0\r\n", "line 6: \"LineWidth\""},
      {head + "BarWidth=101\r\n", "line 6: \"BarWidth\""},
      {head + "BarDepth=-1\r\n", "line 6: \"BarDepth\""},
      {"[Chart]\r\nVersion=2\r\nSeries=1\r\n[Series1]\r\nKind=6\r\n", "line 5: \"Kind\""},
      {"[Chart]\r\nVersion=2\r\n[Axis Left]\r\nEndPercent=0\r\n", "line 4: \"EndPercent\""},
      {"[Chart]\r\nVersion=1\r\nSeries=1\r\n[Series1]\r\nKind=5\r\n", "line 5: \"Kind\""},
      // Cut inside a series: the count promises more points than the file holds.
      {head + "Points=3\r\nP1=\"0\t1\t0\t0\ta\"\r\nP2=\"1\t2", "line 8: a point's coordinate"},
      {head + "Points=3\r\nP1=\"0\t1\t0\t0\ta\"\r\n", "line 4: [Series1] lacks its point P2"},
  };
  for (const Case& c : cases) {
    try {
      ParseChartFile(c.bytes);
      ADD_FAILURE() << "accepted: " << c.bytes;
    } catch (const ChartFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what() << " / " << c.expected;
    }
  }
}

TEST(ChartOptionsPages, LoadThenApplyTheWholeSet) {
  ChartModel chart = BuildRowChart(GridSource({1}, "Row percent"));
  chart.left.titleLines = {"first\rsecond"};
  // Loading splits a title at carriage returns into one line per entry, and turns the axis numbers
  // into text.
  ChartOptionsPages p = LoadChartOptions(chart);
  EXPECT_EQ(p.leftTitle, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(p.topTitle, chart.title.lines);
  EXPECT_EQ(p.location, 3);  // "Bottom"
  EXPECT_EQ(p.maximum, "44");
  EXPECT_EQ(p.increment, "4");

  p.bottomTitle = {"Groups", "of SEX"};
  p.minimum = "1";
  p.maximum = "not a number";
  p.increment = "-2";
  p.gridPen = 3;
  p.horizontalGrid = false;
  // Applying keeps the old value when a field does not parse and refuses a negative increment; the
  // valid minimum of 1 is taken. Pen 3 becomes dash-dot, and clearing the horizontal grid turns
  // the left axis grid off.
  ApplyChartOptions(p, chart);
  EXPECT_EQ(chart.left.titleLines, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(chart.bottom.titleLines, (std::vector<std::string>{"Groups", "of SEX"}));
  EXPECT_DOUBLE_EQ(chart.left.minimum, 1);
  EXPECT_NEAR(chart.left.maximum, 44, 1e-12);  // kept
  EXPECT_DOUBLE_EQ(chart.left.increment, 4);   // a negative increment is refused
  EXPECT_EQ(chart.left.gridStyle, PenStyle::DashDot);
  EXPECT_FALSE(chart.left.grid);

  struct Case {
    int location;
    LegendAlignment alignment;
    int position;
    const char* caption;
  };
  // Locations 0 to 3 map to right, top, left and bottom. The side legends are placed 10 from the
  // top, the top and bottom ones 0 from the left, and loading maps each alignment back to its
  // location.
  const Case cases[] = {{0, LegendAlignment::Right, 10, "From Top:"},
                        {1, LegendAlignment::Top, 0, "From Left:"},
                        {2, LegendAlignment::Left, 10, "From Top:"},
                        {3, LegendAlignment::Bottom, 0, "From Left:"}};
  for (const Case& c : cases) {
    const LegendLocationRule rule = LegendLocationChosen(c.location);
    EXPECT_EQ(rule.position, c.position);
    EXPECT_EQ(rule.caption, c.caption);
    p.location = c.location;
    p.position = rule.position;
    ApplyChartOptions(p, chart);
    EXPECT_EQ(chart.legend.alignment, c.alignment);
    EXPECT_EQ(chart.legend.position, c.position);
    EXPECT_EQ(LoadChartOptions(chart).location, c.location);
  }
}

// Every character is 6 pixels wide and a line 10 high.
class FixedMeasurer : public TextMeasurer {
 public:
  double Width(const FontSpec&, std::string_view text) const override { return 6.0 * static_cast<double>(text.size()); }
  double LineHeight(const FontSpec&) const override { return 10; }
};

// With the default bottom legend the plot ends above the legend box, and with a right legend it
// ends left of it.
TEST(RowChartLayout, LegendTakesItsSideAndTheLineViewEndsBelowTheTop) {
  ChartModel c = BuildRowChart(GridSource({1, 2, 3}, "Row percent"));
  const FixedMeasurer m;
  const ChartLayout bottom = LayoutChart(c, RangesOf(c), 400, 300, m);
  ASSERT_TRUE(bottom.legend.shown);
  EXPECT_EQ(bottom.legend.entries.size(), 3u);
  EXPECT_LE(bottom.plot.Bottom(), bottom.legend.box.top);
  c.legend.alignment = LegendAlignment::Right;
  const ChartLayout right = LayoutChart(c, RangesOf(c), 400, 300, m);
  EXPECT_LE(right.plot.Right(), right.legend.box.left);
  const double fullHeight = right.plot.height;
  // The line view's 99 percent end shrinks the plot height to 0.99 of the full height while its
  // bottom edge stays where it was.
  ApplyLineView(c, false);
  const ChartLayout line = LayoutChart(c, RangesOf(c), 400, 300, m);
  EXPECT_NEAR(line.plot.height, fullHeight * 0.99, 1e-9);
  EXPECT_NEAR(line.plot.Bottom(), right.plot.Bottom(), 1e-9);
}

}  // namespace descriptive_chart_test
}  // namespace lexi
