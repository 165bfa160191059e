// The scaling-map charts' settings: what applying them does to a chart,
// the section read with the chart's own state as every key's default, and
// the section written without touching the rest of the file.
#include <gtest/gtest.h>

#include <string>

#include "maps/ConceptChartSettings.h"
#include "maps/ConceptMap.h"

namespace lexi {
namespace {

// A section that IsChart2 accepts gets the 3-D scaling chart and any other section the 2-D one, so
// each case applies settings to the kind of chart that section belongs to.
ChartModel Chart(std::string_view section) { return IsChart2(section) ? ScalingChart3D() : ScalingChart2D(); }

TEST(ConceptChartSettings, ApplyingSetsMarkersWallsAndTitle) {
  // depth, fillNone and wallSize are the expected results after applying; fillNone is the expected
  // walls.transparent, which differs from the wallTransparent setting when walls are hidden.
  struct Case {
    const char* what;
    std::string_view section;
    int size;
    bool wallVisible, wallTransparent;
    int depth;  // expected point depth
    bool fillNone;
    int wallSize;
  };
  // The 2-D chart's own marker depth; the Chart1 cases expect it unchanged, because point size
  // sets depth only on Chart2.
  const int depth1 = ScalingChart2D().series[0].marker.depth;
  // On Chart2 the expected depths 3, 12, 1 and 2 for sizes 5, 20, 1 and 4 match size x 0.6
  // rounded. Transparent walls on Chart2 expect wall size 0, and hidden walls expect a transparent
  // fill even when wallTransparent is false.
  const Case cases[] = {
      {"size 5 on Chart2", kChart2Section, 5, true, false, 3, false, 10},
      {"size 20 on Chart2", kChart2Section, 20, true, false, 12, false, 10},
      {"size 1 on Chart2", kChart2Section, 1, true, false, 1, false, 10},
      {"Chart1 keeps its depth", kChart1Section, 5, true, false, depth1, false, 10},
      {"Transparent", kChart2Section, 4, true, true, 2, true, 0},
      {"walls hidden", kChart1Section, 4, false, false, depth1, true, 10},
      {"walls hidden and transparent", kChart2Section, 4, false, true, 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartModel chart = Chart(c.section);
    // Starting from the settings loaded off the chart means only the fields set below differ from
    // the chart's own state.
    ConceptChartSettings s = LoadChartSetting(chart);
    s.pointSize = c.size;
    // Point style 6 is expected to become MarkerStyle::Diamond.
    s.pointStyle = 6;
    s.point3D = true;
    s.wallVisible = c.wallVisible;
    s.wallTransparent = c.wallTransparent;
    // wall3D false is checked below as walls.dark3D false.
    s.wall3D = false;
    // The mark gap ends up in the series labels' arrowLength.
    s.markGap = 17;
    s.showTitle = true;
    s.title = "Concepts";
    // The settings are applied to chart in place, and the section name decides whether the
    // Chart2-only steps (depth, shadow) run.
    SaveChartSetting(s, c.section, chart);
    const ChartSeries& series = chart.series[0];
    EXPECT_EQ(series.marker.size, c.size);
    EXPECT_EQ(series.marker.depth, c.depth);
    EXPECT_EQ(series.marker.style, MarkerStyle::Diamond);
    EXPECT_EQ(series.marker.shadow, IsChart2(c.section));  // "Shadow" serves Chart2 only
    EXPECT_EQ(series.labels.arrowLength, 17);
    EXPECT_EQ(chart.walls.visible, c.wallVisible);
    // Visible walls also switch on the back-wall pen and clipping, and hidden walls switch all
    // three off.
    EXPECT_EQ(chart.walls.backWallPen, c.wallVisible);
    EXPECT_EQ(chart.walls.clip, c.wallVisible);
    EXPECT_EQ(chart.walls.transparent, c.fillNone);
    EXPECT_EQ(chart.walls.size, c.wallSize);
    EXPECT_FALSE(chart.walls.dark3D);
    EXPECT_TRUE(chart.title.visible);
    EXPECT_EQ(chart.title.lines, std::vector<std::string>{"Concepts"});
    // What is applied loads back as it was set.
    EXPECT_EQ(LoadChartSetting(chart).wallTransparent, c.wallTransparent);
    EXPECT_EQ(LoadChartSetting(chart).pointSize, c.size);
  }
}

// Each case puts one missing or unacceptable key into an otherwise empty Chart2 section. Reading
// must then return exactly the settings loaded from the chart and leave every chart field as it
// was.
TEST(ConceptChartSettings, MissingOrBadValuesLeaveTheChartsOwnSetting) {
  // The reference chart gets values no built-in default would have, so a fallback to a default
  // instead of the chart's own value would show up as a difference.
  ChartModel reference = ScalingChart3D();
  reference.series[0].marker.size = 7;
  reference.series[0].labels.arrowLength = 9;
  reference.series[0].labels.background = 0x00123456;
  reference.background = SystemColorValue(SystemColor::ButtonFace);
  const ConceptChartSettings own = LoadChartSetting(reference);

  struct Case {
    const char* key;
    const char* value;  // nullptr: the key is missing
  };
  // The values lie just outside what the other tests accept: point size 0 and 21 around 1..20,
  // mark gap -1 and 101, point style 8 and -1 around 0..7, a colour above 0xFFFFFF, unknown system
  // colour indexes, a negative number and non-numeric text.
  const Case cases[] = {
      {"Point size", nullptr}, {"Point size", "0"},       {"Point size", "21"},    {"Point size", "big"},
      {"Mark gap", "-1"},      {"Mark gap", "101"},       {"Point style", "8"},    {"Point style", "-1"},
      {"Background", "16777216"}, {"Background", "$80000019"}, {"Background", "$80000100"},
      {"Mark background", "-5"}, {"Mark background", "red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(missing)"));
    IniFile ini;
    // A null value writes nothing, so the section has no such key at all.
    if (c.value) ini.WriteString("Chart2", c.key, c.value);
    // A fresh copy for each case keeps one case's changes from reaching the next.
    ChartModel chart = reference;
    const ConceptChartSettings read = ReadChartSection(ini, "Chart2", chart);
    EXPECT_EQ(read, own);
    EXPECT_EQ(chart.series[0].marker.size, 7);
    EXPECT_EQ(chart.series[0].labels.arrowLength, 9);
    EXPECT_EQ(chart.series[0].labels.background, 0x00123456);
    EXPECT_EQ(chart.background, reference.background);
  }

  // Values in range are taken: the limits, a system colour and an RGB value.
  IniFile ini("[chart2]\r\nPoint size=20\r\nMark gap=0\r\nPoint style=7\r\nBackground=$80000005\r\n"
              "Mark background=16777215\r\n");
  ChartModel chart = reference;
  ReadChartSection(ini, "Chart2", chart);
  EXPECT_EQ(chart.series[0].marker.size, 20);
  // Size 20 on a Chart2 section gives depth 12, as in the first test.
  EXPECT_EQ(chart.series[0].marker.depth, 12);
  EXPECT_EQ(chart.series[0].labels.arrowLength, 0);
  // Point style 7 is expected to become MarkerStyle::SmallDot.
  EXPECT_EQ(chart.series[0].marker.style, MarkerStyle::SmallDot);
  EXPECT_EQ(chart.background, SystemColorValue(SystemColor::Window));
  EXPECT_EQ(chart.series[0].labels.background, kWhite);
}

TEST(ConceptChartSettings, WrittenSectionReadsBackAndLeavesTheRestOfTheFile) {
  // The head has a comment, blanks around "=", a trailing blank and an empty line. All of it must
  // come back byte for byte after the Chart1 section is rewritten.
  const std::string head = "; settings\r\n[Lexitune]\r\nKey = value with spaces \r\n\r\n";
  // The tail uses bare LF line ends and a quoted value, and it must also survive unchanged at the
  // end of the file.
  const std::string tail = "[Other]\nx=\"quoted\"\n";
  // The existing Chart1 section has an old Title and a key the settings do not know. Writing must
  // replace Title and keep the unknown key.
  IniFile ini(head + "[Chart1]\r\nTitle=old\r\nUnknown key=kept\r\n" + tail);
  ConceptChartSettings s = LoadChartSetting(ScalingChart2D());
  s.markTransparent = true;
  s.markBackground = 0x00102030;
  s.markFrame = false;
  s.markGap = 33;
  s.pointVisible = false;
  s.pointStyle = 4;
  s.pointSize = 12;
  s.background = SystemColorValue(SystemColor::ButtonFace);
  s.wallVisible = false;
  s.wallTransparent = true;
  s.wall3D = false;
  s.showTitle = true;
  s.title = "Map of concepts";
  s.titleFont = FontSpec::Arial(14, true);
  s.marksFont = FontSpec::Arial(7, false);
  s.marksFont.italic = true;
  WriteChartSection(ini, "Chart1", s);
  const std::string bytes = ini.ToBytes();
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  // The unknown key stays, with its CRLF line end intact.
  EXPECT_NE(bytes.find("Unknown key=kept\r\n"), std::string::npos);
  const std::vector<std::string> keys = ini.ReadSection("Chart1");
  // "Point 3D" is never set here, but it is still written, from the value loaded off the 2-D
  // chart.
  for (const char* key : {"Mark transparent", "Mark background", "Mark frame", "Mark gap", "Point visible",
                          "Point style", "Point 3D", "Point size", "Background", "Wall visible", "Wall transparent",
                          "Wall 3D", "Show Title", "Title", "Title font", "Marks font"})
    EXPECT_TRUE(ini.ValueExists("Chart1", key)) << key;
  // The section now holds 17 keys: the 16 settings plus the kept unknown key.
  EXPECT_EQ(keys.size(), 17u);  // the 16 and the unknown key
  // Fonts are stored as the text FontToString gives, including the italic flag set after
  // construction.
  EXPECT_EQ(ini.ReadString("Chart1", "Marks font", ""), FontToString(s.marksFont));

  ChartModel chart = ScalingChart2D();
  // Parsing a new IniFile from the written bytes shows the written text reads back to the same
  // settings.
  const ConceptChartSettings read = ReadChartSection(IniFile(bytes), "Chart1", chart);
  EXPECT_EQ(read, s);
  EXPECT_EQ(chart.title.font, s.titleFont);
  EXPECT_EQ(chart.series[0].labels.font, s.marksFont);
  // Point style 4 is expected to become MarkerStyle::Cross.
  EXPECT_EQ(chart.series[0].marker.style, MarkerStyle::Cross);
}

TEST(ConceptChartSettings, ColourValues) {
  struct Case {
    int64_t value;
    bool known;
  };
  // Plain RGB values from 0 to 0xFFFFFF are accepted, and so are system colour values for known
  // indexes. The cases rejected are one above white, system indexes 0x19 and 0x1F, a value with
  // bits set above the index byte, and -1.
  const Case cases[] = {{0, true},
                        {0xFFFFFF, true},
                        {0x1000000, false},
                        {SystemColorValue(SystemColor::ButtonFace), true},
                        {SystemColorValue(SystemColor::MenuBar), true},
                        {static_cast<int32_t>(0x80000019u), false},
                        {static_cast<int32_t>(0x8000001Fu), false},
                        {static_cast<int32_t>(0x80010005u), false},
                        {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(IsKnownColorValue(c.value), c.known) << c.value;
}

}  // namespace
}  // namespace lexi
