// The chart model's font strings, its chart file, the 3-D projection, the
// animation sway and the correspondence maps built on the model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "maps/ChartAnimation.h"
#include "maps/ChartFile.h"
#include "maps/ChartGeometry.h"
#include "maps/CorrespondenceMaps.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace chart_model_test {

// FontToString writes tab-separated fields: colour, height, name, a field written as 0, pixels per
// inch, point size, and the bold, italic, underline and strike-out letters; the height -13 is the
// 10 points at 96 pixels per inch (10 × 96 / 72 = 13.3), negative.
TEST(FontString, WritesAndReadsTheFields) {
  FontSpec arial = FontSpec::Arial(10, true);
  EXPECT_EQ(FontToString(arial), "0\t-13\tArial\t0\t96\t10\tynnn");

  // The values each field of the FontSpec must hold after its text is read.
  struct Case {
    const char* text;
    PlatformColor color;
    int height;
    const char* name;
    int pixelsPerInch;
    bool bold, italic, underline, strikeOut;
  };
  // Each read starts from a 12-point Times, italic, blue, at 96 pixels per inch.
  const Case cases[] = {
      {"0\t-13\tArial\t0\t96\t10\tynnn", 0, -13, "Arial", 96, true, false, false, false},
      {"", 0xFF0000, -16, "Times", 96, false, true, false, false},                        // nothing changes
      {"255\tx\tArial\t0\t96\t10\tyyyy", 255, -16, "Times", 96, false, true, false, false},  // stops at the height
      {"255\t-20\tCourier New\t2\t72\t9\tnyyy", 255, -9, "Courier New", 72, false, true, true, true},  // size decides
      {"1\t-20\tMono", 1, -20, "Mono", 96, false, true, false, false},                    // ends early: style kept
      {"1\t-20\tMono\t0\t96\t15\ty", 1, -20, "Mono", 96, true, false, false, false},      // one letter given
  };
  // A fresh font per case, so one case cannot leak into the next; its 12 points at 96 pixels per
  // inch give the starting height -16.
  for (const Case& c : cases) {
    FontSpec f;
    f.name = "Times";
    f.SetSize(12);
    f.italic = true;
    f.color = 0xFF0000;
    // StringToFont takes the fields in order and keeps the rest as they were once one fails; for
    // "255\tx…" only the colour changes, and for "…\t72\t9\tnyyy" the size 9 at 72 pixels per inch
    // gives -9, overriding the -20 that was read.
    StringToFont(c.text, f);
    EXPECT_EQ(f.color, c.color) << c.text;
    EXPECT_EQ(f.height, c.height) << c.text;
    EXPECT_EQ(f.name, c.name) << c.text;
    EXPECT_EQ(f.pixelsPerInch, c.pixelsPerInch) << c.text;
    EXPECT_EQ(f.bold, c.bold) << c.text;
    // A shorter style string still clears the letters it lacks: "y" turns italic off; there the
    // size 15 at 96 pixels per inch gives -20.
    EXPECT_EQ(f.italic, c.italic) << c.text;
    EXPECT_EQ(f.underline, c.underline) << c.text;
    EXPECT_EQ(f.strikeOut, c.strikeOut) << c.text;
  }
}

// A model in which every field differs from its default.
ChartModel EveryField() {
  // The model is the input of the round trip below, so it needs no drawing sense.
  ChartModel c;
  c.title.lines = {"Map of words", "  second line  "};
  c.title.font = FontSpec::Arial(14, false);
  c.title.font.italic = c.title.font.underline = true;
  c.title.font.color = 0x123456;
  c.title.visible = false;
  c.background = SystemColorValue(SystemColor::ButtonFace);
  c.walls = {false, true, false, 7, false, false};
  ChartAxis* axes[4] = {&c.left, &c.right, &c.bottom, &c.depth};
  for (int i = 0; i < 4; ++i) {
    ChartAxis& a = *axes[i];
    a.titleLines = {"Axis " + std::to_string(i)};
    a.titleFont.name = "Courier New";
    a.automatic = false;
    a.minimum = -0.1 * (i + 1);
    // Bounds such as 1/3 have no short decimal form, so the bytes must keep full precision for the
    // model to compare equal after reading.
    a.maximum = 1.0 / 3 + i;
    a.increment = 0.25;
    a.grid = false;
    a.gridStyle = PenStyle::DashDot;
    a.labelFormat = "%.2f%%";
  }
  c.legend = {true, LegendAlignment::Top, 12};
  c.view = {true, 33, 81, 140, 40, 25, true};
  for (int k = 0; k < kSeriesKindCount; ++k) {
    ChartSeries s;
    s.kind = static_cast<SeriesKind>(k);
    s.title = "series " + std::to_string(k);
    s.color = 0x00FF00 + k;
    s.marker = {false, static_cast<MarkerStyle>(k + 2), 9, true, 3};
    s.labels.visible = false;
    s.labels.transparent = true;
    s.labels.background = 0x0000FF;
    s.labels.frame = false;
    s.labels.arrowLength = 15;
    s.labels.font.strikeOut = true;
    s.baseLine = true;
    s.visible = k != 2;
    // Each label holds a TAB and blanks at both ends, z goes down to 1e-7, and point 1 has a
    // colour of its own instead of kSeriesColor.
    for (int i = 0; i < 4; ++i)
      s.points.push_back({i * 0.1, -i / 3.0, 1e-7 * i, " label\t" + std::to_string(i) + " ", i == 1 ? 0x0000FF : kSeriesColor});
    c.series.push_back(s);
  }
  return c;
}

TEST(ChartFile, WriteReadWriteGivesTheSameBytes) {
  const ChartModel model = EveryField();
  // A second write of the read model must give these bytes exactly, so the format is a fixed point
  // after one pass.
  const std::string bytes = ChartFileBytes(model);
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);
  const ChartModel read = ParseChartFile(bytes);
  EXPECT_EQ(ChartFileBytes(read), bytes);
  // The TAB inside a label is written as a blank; everything else survives.
  ChartModel expected = model;
  // Index 6 of " label\tN " is the TAB, the one character the file turns into a blank.
  for (ChartSeries& s : expected.series)
    for (ChartPoint& p : s.points) p.label[6] = ' ';
  EXPECT_TRUE(read == expected);
  EXPECT_EQ(read.series[3].points[2].label, " label 2 ");

  // The same bytes must come back when the model goes through a file on disk.
  const test::TestFolders dir;
  const auto path = dir.root() / "map.QVX";
  WriteChartFile(path, model);
  EXPECT_EQ(ChartFileBytes(ReadChartFile(path)), bytes);
}

TEST(ChartFile, RefusesMalformedFilesNamingTheLine) {
  const std::string head = "[Chart]\r\nVersion=1\r\nSeries=1\r\n[Series1]\r\nKind=0\r\n";
  struct Case {
    std::string bytes;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {"", "line 1: not a chart file"},
      {"[Other]\r\nVersion=1\r\n", "line 1: not a chart file"},
      {"[Chart]\r\nVersion=0\r\n", "line 2: \"Version\""},
      {"[Chart]\r\nVersion=1\r\nSeries=100000\r\n", "line 3: \"Series\""},
      {"[Chart]\r\nVersion=1\r\nZoom=big\r\n", "line 3: \"Zoom\""},
      {"[Chart]\r\nVersion=1\r\nSeries=2\r\n[Series1]\r\n", "[Series2] is missing"},
      {head + "Points=99999999\r\n", "line 6: \"Points\""},
      {head + "Points=2\r\nP1=\"1\t2\t3\t0\ta\"\r\n", "line 4: [Series1] lacks its point P2"},
      {head + "Points=1\r\nP1=\"1\tnan\t3\t0\ta\"\r\n", "line 7: a point's coordinate"},
      {head + "Points=1\r\nP1=1\t2\t3\r\n", "line 7: a point needs"},
      {head + "MarkerStyle=8\r\n", "line 6: \"MarkerStyle\""},
      {head + "Color=red\r\n", "line 6: \"Color\""},
      {"[Chart]\r\nVersion=1\r\n[Axis Left\r\n", "line 3: a section heading"},
      {"[Chart]\r\nVersion=1\r\ngarbage\r\n", "line 3: a line that is neither"},
      {"[Chart]\r\nVersion=1\r\nTitleLines=1000\r\n", "line 3: \"TitleLines\""},
  };
  // A case that parses is a failure; an exception of another type escapes the try and fails the
  // test as well.
  for (const Case& c : cases) {
    try {
      ParseChartFile(c.bytes);
      ADD_FAILURE() << "accepted: " << c.bytes;
    } catch (const ChartFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what() << " / " << c.expected;
    }
  }
  // Unknown keys and sections are ignored; a newer version reads what it knows.
  const ChartModel m = ParseChartFile("[Chart]\r\nVersion=7\r\nFuture=1\r\nRotation=30\r\n[Extra]\r\nx=y\r\n");
  EXPECT_EQ(m.view.rotation, 30);
  EXPECT_TRUE(m.series.empty());
}

// Every character is 6 pixels wide and a line 10 high.
class FixedMeasurer : public TextMeasurer {
 public:
  // The fixed widths make the layout's margins predictable: "-10" is 18 pixels wide.
  double Width(const FontSpec&, std::string_view text) const override { return 6.0 * static_cast<double>(text.size()); }
  double LineHeight(const FontSpec&) const override { return 10; }
};

// The two points set every range to -10..10, so the origin is the centre of the box.
TEST(ChartGeometry, ProjectionOfRotationAndElevation) {
  ChartModel chart;
  chart.view.on = true;
  chart.view.orthogonal = true;
  ChartSeries s;
  s.kind = SeriesKind::Points3D;
  s.points = {{-10, -10, -10, "", kSeriesColor}, {10, 10, 10, "", kSeriesColor}};
  chart.series.push_back(s);
  const ChartRanges ranges = RangesOf(chart);
  const ChartLayout layout = LayoutChart(chart, ranges, 400, 300, FixedMeasurer());
  // The layout is computed once, so every view below is projected into the same plot rectangle;
  // only rotation and elevation change.
  auto project = [&](int rotation, int elevation, double x, double y, double z) {
    chart.view.rotation = rotation;
    chart.view.elevation = elevation;
    return Projection3D(chart.view, layout.plot, ranges).Project(x, y, z);
  };
  // The origin (the box's centre) falls on the plot's centre in every view.
  for (int rotation : {0, 45, 180, 300})
    for (int elevation : {0, 30, 90}) {
      const ProjectedPoint o = project(rotation, elevation, 0, 0, 0);
      EXPECT_NEAR(o.x, layout.plot.CenterX(), 1e-9);
      EXPECT_NEAR(o.y, layout.plot.CenterY(), 1e-9);
    }
  // Front view: x to the right, y up.
  const ProjectedPoint front = project(0, 0, 10, 10, 0);
  EXPECT_GT(front.x, layout.plot.CenterX());
  EXPECT_LT(front.y, layout.plot.CenterY());
  // A rotation of 180 degrees mirrors x.
  const ProjectedPoint back = project(180, 0, 10, 10, 0);
  // The mirror is about the plot's centre: the horizontal offset changes sign, the height stays.
  EXPECT_NEAR(back.x - layout.plot.CenterX(), -(front.x - layout.plot.CenterX()), 1e-9);
  EXPECT_NEAR(back.y, front.y, 1e-9);
  // From above: the height is seen end-on, the far side is up.
  const ProjectedPoint high = project(0, 90, 0, 10, 0);
  EXPECT_NEAR(high.x, layout.plot.CenterX(), 1e-9);
  EXPECT_NEAR(high.y, layout.plot.CenterY(), 1e-9);
  // Seen from above, positive z points up the screen.
  EXPECT_LT(project(0, 90, 0, 0, 10).y, layout.plot.CenterY());
  // The text measurer sets the room of the tick labels on the left (past
  // the margin of 9), beside the 3-D box as in 2-D.
  EXPECT_GT(layout.plot.left, 9 + 6 * 2);
  chart.view.on = false;
  const ChartLayout flat = LayoutChart(chart, ranges, 400, 300, FixedMeasurer());
  // Turning 3-D off leaves the left edge where it was.
  EXPECT_DOUBLE_EQ(flat.plot.left, layout.plot.left);
}

TEST(ChartGeometry, ZeroLengthRangeIsOneUnit) {
  ChartAxis fixed;
  fixed.automatic = false;
  fixed.minimum = fixed.maximum = 3;
  // A fixed range of zero length is widened to length 1, and the value 3 lands in its middle: 50
  // on 0..100.
  const AxisRange r = EffectiveRange(fixed, 0, 0);
  EXPECT_DOUBLE_EQ(r.Length(), 1);
  EXPECT_DOUBLE_EQ(MapValue(3, r, 0, 100), 50);
}

// The seed 7 makes the sway's random walk repeat on every run.
TEST(ChartSway, RunsOutToItsLimitsAndBack) {
  SplitMix64 random(7);
  ChartSway sway;
  sway.Start(30, 10, random);
  EXPECT_EQ(sway.Rotation(), 30);
  EXPECT_EQ(sway.Elevation(), 10);
  int largestRotation = 0, largestElevation = 0;
  bool reached25 = false;
  for (int tick = 0; tick < 2000; ++tick) {
    const int before = sway.RotationOffset();
    sway.Tick(random);
    // Every tick moves the rotation offset by exactly one degree, so after the first 13 ticks it
    // can be at most 13 from the start.
    EXPECT_EQ(std::abs(sway.RotationOffset() - before), 1);
    largestRotation = std::max(largestRotation, std::abs(sway.RotationOffset()));
    largestElevation = std::max(largestElevation, std::abs(sway.ElevationOffset()));
    if (tick < 13) {
      EXPECT_LE(std::abs(sway.RotationOffset()), 13);
    }
    // The walk must reach the limit of 25 within the 2000 ticks, not only stay inside it.
    reached25 = reached25 || std::abs(sway.RotationOffset()) == 25;
    EXPECT_EQ(sway.Rotation(), 30 + sway.RotationOffset());
  }
  EXPECT_LE(largestRotation, 25);
  EXPECT_EQ(largestElevation <= 25, true);
  EXPECT_TRUE(reached25);
}

// An analysis result with given coordinates (keywords x axes, groups x axes).
CorrespondenceResult ResultOf(int axes, const std::vector<std::vector<double>>& rows,
                              const std::vector<std::vector<double>>& columns) {
  CorrespondenceResult r;
  r.ok = true;
  r.axes = axes;
  // T2dMatrix is indexed from 1, hence the +1 on each Put.
  r.rowCoordinates = T2dMatrix(static_cast<int>(rows.size()), axes);
  r.columnCoordinates = T2dMatrix(static_cast<int>(columns.size()), axes);
  for (size_t i = 0; i < rows.size(); ++i)
    for (int k = 0; k < axes; ++k) r.rowCoordinates.Put(static_cast<int>(i) + 1, k + 1, rows[i][static_cast<size_t>(k)]);
  for (size_t j = 0; j < columns.size(); ++j)
    for (int k = 0; k < axes; ++k)
      r.columnCoordinates.Put(static_cast<int>(j) + 1, k + 1, columns[j][static_cast<size_t>(k)]);
  return r;
}

TEST(CorrespondenceMaps, AxesGroupScalingAndBounds) {
  // Three axes, four keywords (the fourth at the origin) and two groups.
  const CorrespondenceResult three = ResultOf(3, {{1, 2, 3}, {-1, 0.5, -2}, {0.2, -4, 1}, {0, 0, 0}}, {{0.5, -1, 2}, {-0.5, 1, -2}});
  CorrespondenceMapData data{&three, {"a", "b", "c", "d"}, {"G1", "G2"}};
  ChartModel chart = CorrespondenceChart2D();
  struct Case {
    int whichAxis, groupMult;
    double firstKeyword[2], firstGroup[2];
    MapBounds bounds;
  };
  // whichAxis 0, 1 and 2 plot axes 1–2, 1–3 and 2–3; the bounds take keywords and groups together:
  // for -100 the groups become (1.5, -3) and (-1.5, 3), widening x to ±1.5 and y up to 3.
  const Case cases[] = {
      {0, 100, {1, 2}, {0.5, -1}, {-1, 1, -4, 2}},
      {1, 100, {1, 3}, {0.5, 2}, {-1, 1, -2, 3}},
      {2, 200, {2, 3}, {0, 0}, {-4, 2, -2, 3}},      // 200: every group at the origin
      {0, -100, {1, 2}, {1.5, -3}, {-1.5, 1.5, -4, 3}},  // -100: three times
  };
  for (const Case& c : cases) {
    // The options are the axis pair, the keyword and group series switches and the group
    // multiplier.
    const MapBounds b = Redraw2D(chart, data, {c.whichAxis, true, true, c.groupMult});
    ASSERT_EQ(chart.series[0].points.size(), 4u);
    ASSERT_EQ(chart.series[1].points.size(), 2u);
    EXPECT_DOUBLE_EQ(chart.series[0].points[0].x, c.firstKeyword[0]);
    EXPECT_DOUBLE_EQ(chart.series[0].points[0].y, c.firstKeyword[1]);
    EXPECT_DOUBLE_EQ(chart.series[1].points[0].x, c.firstGroup[0]);
    EXPECT_DOUBLE_EQ(chart.series[1].points[0].y, c.firstGroup[1]);
    EXPECT_EQ(chart.series[1].points[0].label, "G1");
    EXPECT_DOUBLE_EQ(b.xmin, c.bounds.xmin);
    EXPECT_DOUBLE_EQ(b.xmax, c.bounds.xmax);
    EXPECT_DOUBLE_EQ(b.ymin, c.bounds.ymin);
    EXPECT_DOUBLE_EQ(b.ymax, c.bounds.ymax);
  }
  // Fixed axes 10 % beyond the points.
  Rescale2D(chart, {-1, 1, -4, 2});
  EXPECT_FALSE(chart.bottom.automatic);
  // Each bound moves out by a tenth of its span: x spans 2, so ±1.2; y spans 6, so -4.6 and 2.6.
  EXPECT_DOUBLE_EQ(chart.bottom.minimum, -1.2);
  EXPECT_DOUBLE_EQ(chart.bottom.maximum, 1.2);
  EXPECT_DOUBLE_EQ(chart.left.minimum, -4.6);
  EXPECT_DOUBLE_EQ(chart.left.maximum, 2.6);

  // Unchecked series are empty.
  Redraw2D(chart, data, {0, false, true, 100});
  EXPECT_TRUE(chart.series[0].points.empty());

  // One axis: every point on the diagonal.
  const CorrespondenceResult one = ResultOf(1, {{0.7}, {-0.3}}, {{1.0}, {-1.0}});
  CorrespondenceMapData oneData{&one, {"a", "b"}, {"G1", "G2"}};
  // With one axis the single coordinate is used for both x and y.
  Redraw2D(chart, oneData, {0, true, true, 100});
  for (const ChartSeries& s : chart.series)
    for (const ChartPoint& p : s.points) EXPECT_DOUBLE_EQ(p.x, p.y);

  // 3-D: values x 100 rounded; "Keywords" off keeps the points, blank labels.
  ChartModel cube = CorrespondenceChart3D();
  Redraw3D(cube, data, {false, true, 100, true});
  ASSERT_EQ(cube.series[0].points.size(), 4u);
  // Keyword b's third coordinate -2 times 100 gives -200; with keywords off it keeps its point but
  // its label is a blank.
  EXPECT_EQ(cube.series[0].points[1].z, -200);
  EXPECT_EQ(cube.series[0].points[1].label, " ");
  EXPECT_FALSE(cube.series[0].baseLine);
  EXPECT_TRUE(cube.series[1].baseLine);
  // The axis lines span each axis's extent from 0.
  ASSERT_EQ(cube.series[2].points.size(), 6u);
  EXPECT_EQ(cube.series[2].points[0].x, -100);
  EXPECT_EQ(cube.series[2].points[1].x, 100);
  EXPECT_EQ(cube.series[2].points[2].y, -400);
  EXPECT_EQ(cube.series[2].points[5].z, 300);

  // A failed analysis plots nothing.
  CorrespondenceResult failed = three;
  failed.ok = false;
  CorrespondenceMapData none{&failed, {}, {}};
  // A result with ok false empties every series, even with default options.
  Redraw3D(cube, none, {});
  for (const ChartSeries& s : cube.series) EXPECT_TRUE(s.points.empty());
}

TEST(CorrespondenceMaps, TablesBeyondTheCellLimitAreRefused) {
  struct Case {
    long long keywords, groups;
    bool refused;
  };
  // The cases agree with a limit of 5,000,000 cells: 5,000,000 × 1 and 2,500,000 × 2 pass,
  // 5,000,001 × 1 and 10,000 × 9,999 are refused.
  const Case cases[] = {{2000, 50, false}, {5'000'000, 1, false}, {2'500'000, 2, false},
                        {5'000'001, 1, true}, {10'000, 9'999, true}};
  for (const Case& c : cases) {
    const std::string message = CorrespondenceSizeMessage(c.keywords, c.groups);
    // An empty message means the table is accepted; a refusal names the keyword count.
    EXPECT_EQ(!message.empty(), c.refused) << c.keywords << " x " << c.groups;
    if (c.refused) {
      EXPECT_NE(message.find(std::to_string(c.keywords) + " keywords"), std::string::npos) << message;
    }
  }
}

TEST(ChartModel, AxisLabelFormatsTakeOneNumberOnly) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  };
  // A format with no conversion or with one numeric conversion is used, and %d rounds 2.6 to 3;
  // %s, %n, two conversions and the width 123 all give the plain "1.5".
  const Case cases[] = {
      {"", 0.25, "0.25"},          {"%.2f", 1.0 / 3, "0.33"},   {"%.1f%%", 12.34, "12.3%"},
      {"%d", 2.6, "3"},            {"x=%5.1e", 1234.5, "x=1.2e+03"}, {"%s", 1.5, "1.5"},
      {"%n", 1.5, "1.5"},          {"%f %f", 1.5, "1.5"},       {"%123f", 1.5, "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatAxisValue(c.format, c.value), c.text) << c.format;
}

}  // namespace chart_model_test
}  // namespace lexi
