#pragma once
// The appearance of the two scaling-map charts ("Chart1" the 2-D map,
// "Chart2" the 3-D map) as the chart options dialog edits it and the
// global settings file keeps it, one section of 16 keys per chart.
#include <string>
#include <string_view>

#include "maps/ChartModel.h"
#include "maps/FontString.h"
#include "platform/IniFile.h"

namespace lexi {

inline constexpr std::string_view kChart1Section = "Chart1";
inline constexpr std::string_view kChart2Section = "Chart2";

// The items of "Style:", by index (MarkerStyle 0..7).
inline constexpr const char* kPointStyleItems[] = {"Square", "Circle", "Triangle", "Down Triangle",
                                                   "Cross", "Diagonal cross", "Diamond", "Small dot"};
inline constexpr int kPointStyleCount = 8;
inline constexpr int kPointSizeMin = 1, kPointSizeMax = 20;
inline constexpr int kMarkGapMin = 0, kMarkGapMax = 100;

// The dialog's controls as values.
struct ConceptChartSettings {
  bool markTransparent = false;     // "Transparent labels"
  PlatformColor markBackground = 0; // the label background colour button
  bool markFrame = true;            // "Border"
  int markGap = 8;                  // "Vertical gap:"
  bool pointVisible = true;         // "View data points"
  int pointStyle = 0;               // "Style:"
  bool point3D = false;             // "Shadow" (the 3-D chart only)
  int pointSize = 4;                // "Size:"
  PlatformColor background = 0;     // "Background color:"
  bool wallVisible = true;          // "Walls visible"
  bool wallTransparent = false;     // "Transparent"
  bool wall3D = true;               // "Dark 3D"
  bool showTitle = false;           // "Show Title"
  std::string title;                // the title box
  FontSpec titleFont;               // title "Font..."
  FontSpec marksFont;               // labels "Font..."

  bool operator==(const ConceptChartSettings&) const = default;
};

// "Chart2" is the 3-D map: its points have a shadow and a depth.
inline bool IsChart2(std::string_view section) { return section == kChart2Section; }

// `TOpChartDlg.LoadChartSetting`: the controls as the chart shows it
// (series 0's labels and markers, the chart's colour, walls and title).
ConceptChartSettings LoadChartSetting(const ChartModel& chart);
// `TOpChartDlg.SaveChartSetting`: the controls applied to the chart.
void SaveChartSetting(const ConceptChartSettings& settings, std::string_view section, ChartModel& chart);

// A colour value that a setting may hold: an RGB value, or a system colour
// the palette knows.
bool IsKnownColorValue(int64_t value);

// `TOpChartDlg.ReadChartSection`: every key read with the chart's own state
// as its default (a value outside its range or a colour that is not one
// counts as missing), then applied to the chart. Returns the settings read.
ConceptChartSettings ReadChartSection(const IniFile& ini, std::string_view section, ChartModel& chart);
// "Close dialog": the 16 keys written into the section; the rest of the
// file is left as it is.
void WriteChartSection(IniFile& ini, std::string_view section, const ConceptChartSettings& settings);

}  // namespace lexi
