#pragma once
// The one renderer of every chart: a ChartModel painted with QPainter into
// any rectangle, the same on screen, in copies, saved pictures and
// printouts. 2-D point and bar charts get axes with ticks, grid and titles;
// 3-D point charts our own projection with walls.
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

#include "engine/ui/Pictures.h"
#include "maps/ChartGeometry.h"
#include "maps/ChartModel.h"

namespace lexi {

QFont ToQFont(const FontSpec& font);
// The font as the settings store it, the height at the given resolution:
// -round(points x pixels per inch / 72).
FontSpec FromQFont(const QFont& font, PlatformColor color, int pixelsPerInch = 96);

class QtTextMeasurer : public TextMeasurer {
 public:
  double Width(const FontSpec& font, std::string_view text) const override;
  double LineHeight(const FontSpec& font) const override;
};

// Where a 2-D chart's values land, for drawing before the series.
struct ChartFrame {
  QRectF plot;
  ChartRanges ranges;
  LegendLayout legend;
  QPointF Map(double x, double y) const;
};
using BeforeSeries = std::function<void(QPainter&, const ChartFrame&)>;

// Paints the chart into area; before is called after the axes and before
// the series (2-D charts).
void RenderChart(QPainter& painter, const QRectF& area, const ChartModel& chart, const BeforeSeries& before = {});

// The layout of a chart of this size (the plot area that mouse actions read).
ChartFrame FrameOf(const ChartModel& chart, const QSizeF& size);

// The bar or point under a position of a chart of this size: a 2-D bar
// that holds it, else the nearest point (3-D: bar top) within a few pixels.
struct ChartHit {
  size_t series = 0;
  size_t point = 0;
};
std::optional<ChartHit> HitTestChart(const ChartModel& chart, const QSizeF& size, const QPointF& at);

// The chart as a picture of a size, for copying, saving and printing.
QtPicture ChartPicture(const ChartModel& chart, QSize size, BeforeSeries before = {});

}  // namespace lexi
