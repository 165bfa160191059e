/*
 * Moves the look of a scaling-map chart between three forms: the ChartModel, the
 * ConceptChartSettings values the options dialog edits, and one section of the settings file.
 * LoadChartSetting reads series 0 and the chart's colour, walls and title into the values, and
 * SaveChartSetting writes them back. ReadChartSection runs Load, then overrides each value from
 * the file, then Save, so the chart must hold its current state before it is called.
 * WriteChartSection writes the same keys with no checks. The colour and integer keys pass through
 * the helpers below, which fall back to the chart's value on bad input.
 */
#include "maps/ConceptChartSettings.h"

#include <cmath>
#include <optional>

namespace lexi {

namespace conceptchart_impl {

// The system colour indices the palette knows (25 is unused).
bool KnownSystemIndex(uint32_t index) { return index <= 30 && index != 25; }

// Title lines are joined with one space, so {"A", "B"} gives "A B" and an empty list gives "".
// Save stores the title as at most one line, so a saved title reads back unchanged.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? " " : "") + lines[i];
  return text;
}

// An integer key within [low, high], else the default.
int ReadRanged(const IniFile& ini, std::string_view section, std::string_view key, int def, int low, int high) {
  // A missing key, text ParseProfileInteger rejects, or a value outside the inclusive bounds all
  // yield def. For example, "Point size" = 25 against 1..20 keeps the chart's size.
  const auto text = ini.Read(section, key);
  if (!text) return def;
  const auto value = ParseProfileInteger(*text);
  if (!value || *value < low || *value > high) return def;
  return *value;
}

// Same fallback as ReadRanged, but the check is IsKnownColorValue instead of a range.
PlatformColor ReadColor(const IniFile& ini, std::string_view section, std::string_view key, PlatformColor def) {
  const auto text = ini.Read(section, key);
  if (!text) return def;
  const auto value = ParseProfileInteger(*text);
  if (!value || !IsKnownColorValue(*value)) return def;
  return *value;
}

}  // namespace conceptchart_impl

// Non-negative values pass only within 24 bits. Negative ones are taken as their low 32 bits: the
// top 24 bits must be exactly 0x800000 and the low byte a known index. So 0x80000005 passes and
// 0x80000019 (index 25) does not.
bool IsKnownColorValue(int64_t value) {
  if (value >= 0) return value <= 0xFFFFFF;
  const uint32_t bits = static_cast<uint32_t>(value);
  return (bits & 0xFFFFFF00u) == 0x80000000u && conceptchart_impl::KnownSystemIndex(bits & 0xFFu);
}

// With no series, the label and point fields keep the struct's defaults.
ConceptChartSettings LoadChartSetting(const ChartModel& chart) {
  ConceptChartSettings s;
  if (!chart.series.empty()) {
    const ChartSeries& series = chart.series.front();
    s.markTransparent = series.labels.transparent;
    s.markBackground = series.labels.background;
    s.markFrame = series.labels.frame;
    s.markGap = series.labels.arrowLength;
    s.marksFont = series.labels.font;
    s.pointVisible = series.marker.visible;
    s.pointStyle = static_cast<int>(series.marker.style);
    s.point3D = series.marker.shadow;
    s.pointSize = series.marker.size;
  }
  s.background = chart.background;
  s.wallVisible = chart.walls.visible;
  // Applying writes a size of 0 exactly for "Transparent".
  s.wallTransparent = chart.walls.size == 0 || (chart.walls.visible && chart.walls.transparent);
  s.wall3D = chart.walls.dark3D;
  s.showTitle = chart.title.visible;
  s.title = conceptchart_impl::JoinLines(chart.title.lines);
  s.titleFont = chart.title.font;
  return s;
}

void SaveChartSetting(const ConceptChartSettings& s, std::string_view section, ChartModel& chart) {
  if (!chart.series.empty()) {
    ChartSeries& series = chart.series.front();
    // Labels of series 0.
    series.labels.transparent = s.markTransparent;
    series.labels.background = s.markBackground;
    series.labels.frame = s.markFrame;
    series.labels.font = s.marksFont;
    series.labels.arrowLength = s.markGap;
    // Markers; a style beyond the list keeps the chart's.
    series.marker.visible = s.pointVisible;
    if (s.pointStyle >= 0 && s.pointStyle < kPointStyleCount) series.marker.style = static_cast<MarkerStyle>(s.pointStyle);
    series.marker.size = s.pointSize;
    // Only the 3-D chart gets shadow and depth. Depth is 0.6 × size rounded: size 4 gives 2.4, so
    // 2, and size 5 gives 3.
    if (IsChart2(section)) {
      series.marker.shadow = s.point3D;
      series.marker.depth = static_cast<int>(std::lround(s.pointSize * 0.6));
    }
  }
  chart.background = s.background;
  chart.walls.visible = s.wallVisible;
  // The back-wall pen and clipping follow wall visibility.
  chart.walls.backWallPen = s.wallVisible;
  chart.walls.clip = s.wallVisible;
  chart.title.visible = s.showTitle;
  // One wall record serves the back, left and bottom walls alike.
  chart.walls.transparent = s.wallTransparent || !s.wallVisible;
  // A size of 0 is how Load recognises "Transparent" again, so any other value must stay non-zero.
  chart.walls.size = s.wallTransparent ? 0 : 10;
  chart.walls.dark3D = s.wall3D;
  chart.title.font = s.titleFont;
  // The title is replaced, not appended. An empty title leaves no lines.
  chart.title.lines.clear();
  if (!s.title.empty()) chart.title.lines.push_back(s.title);
}

ConceptChartSettings ReadChartSection(const IniFile& ini, std::string_view section, ChartModel& chart) {
  using namespace conceptchart_impl;
  // d is the chart's current state. Every key that is missing or rejected falls back to it.
  const ConceptChartSettings d = LoadChartSetting(chart);
  ConceptChartSettings s = d;
  s.markTransparent = ini.ReadBool(section, "Mark transparent", d.markTransparent);
  s.markBackground = ReadColor(ini, section, "Mark background", d.markBackground);
  s.markFrame = ini.ReadBool(section, "Mark frame", d.markFrame);
  s.markGap = ReadRanged(ini, section, "Mark gap", d.markGap, kMarkGapMin, kMarkGapMax);
  s.pointVisible = ini.ReadBool(section, "Point visible", d.pointVisible);
  s.pointStyle = ReadRanged(ini, section, "Point style", d.pointStyle, 0, kPointStyleCount - 1);
  s.point3D = ini.ReadBool(section, "Point 3D", d.point3D);
  s.pointSize = ReadRanged(ini, section, "Point size", d.pointSize, kPointSizeMin, kPointSizeMax);
  s.background = ReadColor(ini, section, "Background", d.background);
  s.wallVisible = ini.ReadBool(section, "Wall visible", d.wallVisible);
  s.wallTransparent = ini.ReadBool(section, "Wall transparent", d.wallTransparent);
  s.wall3D = ini.ReadBool(section, "Wall 3D", d.wall3D);
  s.showTitle = ini.ReadBool(section, "Show Title", d.showTitle);
  s.title = ini.ReadString(section, "Title", d.title);
  // The fonts have no default text. s already holds the chart's fonts from d, and StringToFont
  // gets the key's text, or "" when it is missing.
  StringToFont(ini.ReadString(section, "Title font", ""), s.titleFont);
  StringToFont(ini.ReadString(section, "Marks font", ""), s.marksFont);
  // Applying here makes the chart match the returned settings.
  SaveChartSetting(s, section, chart);
  return s;
}

// These are the same 16 keys ReadChartSection reads. Values are written unchecked, and the read
// side checks them.
void WriteChartSection(IniFile& ini, std::string_view section, const ConceptChartSettings& s) {
  ini.WriteBool(section, "Mark transparent", s.markTransparent);
  ini.WriteInteger(section, "Mark background", s.markBackground);
  ini.WriteBool(section, "Mark frame", s.markFrame);
  ini.WriteInteger(section, "Mark gap", s.markGap);
  ini.WriteBool(section, "Point visible", s.pointVisible);
  ini.WriteInteger(section, "Point style", s.pointStyle);
  ini.WriteBool(section, "Point 3D", s.point3D);
  ini.WriteInteger(section, "Point size", s.pointSize);
  ini.WriteInteger(section, "Background", s.background);
  ini.WriteBool(section, "Wall visible", s.wallVisible);
  ini.WriteBool(section, "Wall transparent", s.wallTransparent);
  ini.WriteBool(section, "Wall 3D", s.wall3D);
  ini.WriteBool(section, "Show Title", s.showTitle);
  ini.WriteString(section, "Title", s.title);
  ini.WriteString(section, "Title font", FontToString(s.titleFont));
  ini.WriteString(section, "Marks font", FontToString(s.marksFont));
}

}  // namespace lexi
