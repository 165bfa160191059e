#pragma once
// Where a chart's parts go, without Qt: the plot area inside the chart
// after the titles and axis labels, the mapping of 2-D values into it, and
// the projection of 3-D points by rotation, elevation, zoom and
// perspective.
#include <string_view>
#include <vector>

#include "maps/ChartModel.h"

namespace lexi {

struct ChartRect {
  double left = 0, top = 0, width = 0, height = 0;
  double Right() const { return left + width; }
  double Bottom() const { return top + height; }
  double CenterX() const { return left + width / 2; }
  double CenterY() const { return top + height / 2; }
};

// Measures text in a font; the renderer passes Qt's metrics, tests a fake.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual double Width(const FontSpec& font, std::string_view text) const = 0;
  virtual double LineHeight(const FontSpec& font) const = 0;
};

// The ranges every series is drawn against.
struct ChartRanges {
  AxisRange x, y, z;
};
// Bar charts: categories (the points' places, 0 .. n - 1) run along the
// range [-0.5, n - 0.5] and the values (the points' y) from 0.
ChartRanges RangesOf(const ChartModel& chart);

// The kind of bars the chart shows (the first visible bar series), if any.
bool ChartHasBars(const ChartModel& chart, bool& horizontal);
// Whether the chart draws its points by category as lines (line charts).
bool ChartHasCategoryLines(const ChartModel& chart);
// In 3-D, the bar and line series of a category chart each take one row
// of the depth: the number of rows.
int CategoryDepthRows(const ChartModel& chart);

// The legend: one entry per visible series (a colour box and the title),
// stacked at the left or right, flowing in rows at the top or bottom.
struct LegendLayout {
  bool shown = false;
  ChartRect box;
  std::vector<ChartRect> entries;  // by visible series
  std::vector<size_t> series;      // the series of each entry
  double lineHeight = 0;
};
LegendLayout LayoutLegend(const ChartModel& chart, const ChartRect& area, const TextMeasurer& measure);

struct ChartLayout {
  ChartRect chart;  // the whole picture
  ChartRect plot;   // inside the axes (2-D) or holding the 3-D box
  LegendLayout legend;
};
ChartLayout LayoutChart(const ChartModel& chart, const ChartRanges& ranges, double width, double height,
                        const TextMeasurer& measure);

// A value's position along a range mapped onto [from, to].
double MapValue(double v, const AxisRange& r, double from, double to);

struct ProjectedPoint {
  double x = 0, y = 0;  // screen
  double depth = 0;     // larger is farther
};

// The 3-D box is a cube over the three ranges, centred on the plot area.
// Rotation turns it about the vertical axis (180 degrees mirrors x);
// elevation tilts it towards the viewer (90 degrees looks from above, the
// far side up); zoom scales it; perspective shrinks the far side unless the
// view is orthogonal.
class Projection3D {
 public:
  Projection3D(const ChartView3D& view, const ChartRect& plot, const ChartRanges& ranges);
  ProjectedPoint Project(double x, double y, double z) const;
  // The same, from the cube's own coordinates in [-0.5, 0.5].
  ProjectedPoint ProjectUnit(double u, double v, double w) const;
  // The box's depth against its width (1: a cube), for charts whose depth
  // holds rows of series.
  void SetDepthScale(double scale) { depthScale_ = scale; }

 private:
  ChartRanges ranges_;
  double cx_, cy_, scale_, cosR_, sinR_, cosE_, sinE_, perspective_;
  double depthScale_ = 1;
};

}  // namespace lexi
