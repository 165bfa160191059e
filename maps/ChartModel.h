#pragma once
// The one chart model of the program: every chart (the correspondence and
// scaling maps, the chart window, the bar charts of the classification
// dialog and the history chart) is described by a ChartModel and drawn by
// the one renderer of maps/ui. The model is plain data; the chart file
// (ChartFile.h) stores it whole.
//
// Colours are platform colour values (0x00BBGGRR, negative for system
// colours); kSeriesColor in a point means "the colour of its series".
#include <string>
#include <vector>

#include "maps/FontString.h"
#include "platform/PlatformColor.h"

namespace lexi {

// The chart file's layout version; a newer model adds keys, never changes
// what an existing key means.
inline constexpr int kChartModelVersion = 3;

// A point that takes its series' colour.
inline constexpr PlatformColor kSeriesColor = 0x20000000;

// Lines joins its points in pairs (the guides of the maps); CategoryLines
// joins every point to the next, one point per category (line charts).
enum class SeriesKind : int {
  Points2D = 0, Points3D = 1, Lines = 2, BarsVertical = 3, BarsHorizontal = 4, CategoryLines = 5
};
inline constexpr int kSeriesKindCount = 6;

// The marker styles in the order of the options' "Style:" list.
enum class MarkerStyle : int {
  Square = 0, Circle = 1, Triangle = 2, DownTriangle = 3, Cross = 4, DiagonalCross = 5, Diamond = 6, SmallDot = 7,
  Star = 8, LeftTriangle = 9, RightTriangle = 10
};
inline constexpr int kMarkerStyleCount = 11;

enum class PenStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Clear = 5 };
inline constexpr int kPenStyleCount = 6;

enum class LegendAlignment : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };
inline constexpr int kLegendAlignmentCount = 4;

struct ChartTitle {
  std::vector<std::string> lines;
  FontSpec font = FontSpec::Arial(10, true);
  bool visible = true;

  bool operator==(const ChartTitle&) const = default;
};

struct ChartWalls {
  bool visible = true;
  bool transparent = false;
  bool dark3D = true;
  int size = 10;
  bool backWallPen = true;  // the back wall's border
  bool clip = true;         // marks and points clipped to the walls

  bool operator==(const ChartWalls&) const = default;
};

struct ChartAxis {
  std::vector<std::string> titleLines;
  FontSpec titleFont = FontSpec::Arial(8, false);
  bool automatic = true;  // minimum and maximum follow the points
  double minimum = 0;
  double maximum = 0;
  double increment = 0;   // 0: chosen from the range
  bool grid = true;
  PenStyle gridStyle = PenStyle::Dot;
  std::string labelFormat;  // printf-style, e.g. "%.2f"; empty: the shortest form
  int endPercent = 100;     // the value axis ends at this percent of the plot's height

  bool operator==(const ChartAxis&) const = default;
};

struct ChartLegend {
  bool visible = false;
  LegendAlignment alignment = LegendAlignment::Right;
  // Percent along its side: from the top for a legend at the left or
  // right; from the left at the top or bottom, where 0 centres it.
  int position = 0;

  bool operator==(const ChartLegend&) const = default;
};

struct ChartView3D {
  bool on = false;
  int rotation = 20;   // degrees about the vertical axis
  int elevation = 20;  // degrees above the horizon; 90 looks from above
  int zoom = 100;      // percent
  int perspective = 15;
  int percent = 15;    // depth of the 3-D box against its width, percent
  bool orthogonal = false;

  bool operator==(const ChartView3D&) const = default;
};

struct ChartMarker {
  bool visible = true;
  MarkerStyle style = MarkerStyle::Square;
  int size = 4;  // width and height, pixels
  bool shadow = false;
  int depth = 0;

  bool operator==(const ChartMarker&) const = default;
};

struct ChartLabels {
  bool visible = true;
  bool transparent = false;
  PlatformColor background = 0x00E1FFFF;  // pale yellow
  bool frame = true;
  int arrowLength = 8;  // pixels above the point
  bool values = false;  // the text is the point's value, not its label
  FontSpec font = FontSpec::Arial(8, false);

  bool operator==(const ChartLabels&) const = default;
};

// The bars of a bar series: width as a percent of the category's place,
// depth as a percent of the series' row in 3-D, and a shadow.
struct ChartBars {
  int widthPercent = 80;
  int depthPercent = 100;
  bool shadow = false;

  bool operator==(const ChartBars&) const = default;
};

struct ChartPoint {
  double x = 0, y = 0, z = 0;
  std::string label;
  PlatformColor color = kSeriesColor;

  bool operator==(const ChartPoint&) const = default;
};

struct ChartSeries {
  SeriesKind kind = SeriesKind::Points2D;
  std::string title;
  PlatformColor color = 0x000000FF;  // red
  ChartMarker marker;
  ChartLabels labels;
  bool baseLine = false;  // a line from each point down to the floor (3-D), or joining the points (2-D)
  bool visible = true;
  int lineWidth = 1;  // pixels, lines of line series
  ChartBars bars;
  std::vector<ChartPoint> points;

  bool operator==(const ChartSeries&) const = default;
};

struct ChartModel {
  int version = kChartModelVersion;
  ChartTitle title;
  PlatformColor background = kWhite;
  ChartWalls walls;
  ChartAxis left, right, bottom, depth;
  ChartLegend legend;
  ChartView3D view;
  std::vector<ChartSeries> series;

  bool operator==(const ChartModel&) const = default;
};


// The range of an axis as drawn: fixed, or the points' extent; a range of
// zero length is widened to one unit around its value.
struct AxisRange {
  double minimum = 0, maximum = 1;
  double Length() const { return maximum - minimum; }
};
AxisRange EffectiveRange(const ChartAxis& axis, double dataMin, double dataMax);
// The tick step of a range: the axis increment when set, else 1, 2 or 5
// times a power of ten giving about five to ten ticks.
double TickStep(const ChartAxis& axis, const AxisRange& range);

// A tick label: the axis's printf-style format applied to one number. Only
// a single floating-point conversion (flags, width and precision of two
// digits at most, "f", "e" or "g"; "d" rounds) with plain text around it
// and "%%" is taken, since a format can come from a chart file; any other
// format gives the shortest form ("%g").
std::string FormatAxisValue(const std::string& format, double value);

// The extent of the visible series' points on one coordinate (0 x, 1 y,
// 2 z); false when there is no point.
bool PointExtent(const ChartModel& chart, int coordinate, double& lo, double& hi);

}  // namespace lexi
