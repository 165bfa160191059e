#include "maps/ChartGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace lexi {

bool ChartHasBars(const ChartModel& chart, bool& horizontal) {
  for (const ChartSeries& s : chart.series)
    if (s.visible && (s.kind == SeriesKind::BarsVertical || s.kind == SeriesKind::BarsHorizontal)) {
      horizontal = s.kind == SeriesKind::BarsHorizontal;
      return true;
    }
  return false;
}

ChartRanges RangesOf(const ChartModel& chart) {
  double lo = 0, hi = 0;
  ChartRanges r;
  bool horizontal = false;
  if (ChartHasBars(chart, horizontal)) {
    size_t categories = 0;
    for (const ChartSeries& s : chart.series) {
      if (!s.visible || (s.kind != SeriesKind::BarsVertical && s.kind != SeriesKind::BarsHorizontal)) continue;
      categories = std::max(categories, s.points.size());
      for (const ChartPoint& p : s.points) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
      }
    }
    const AxisRange places{-0.5, std::max(0.5, static_cast<double>(categories) - 0.5)};
    if (horizontal) {
      r.x = EffectiveRange(chart.bottom, lo, hi);
      r.y = places;
    } else {
      r.x = places;
      r.y = EffectiveRange(chart.left, lo, hi);
    }
    r.z = AxisRange{};
    return r;
  }
  const ChartAxis* axes[3] = {&chart.bottom, &chart.left, &chart.depth};
  AxisRange* out[3] = {&r.x, &r.y, &r.z};
  for (int c = 0; c < 3; ++c) {
    if (!PointExtent(chart, c, lo, hi)) lo = hi = 0;
    *out[c] = EffectiveRange(*axes[c], lo, hi);
  }
  return r;
}

ChartLayout LayoutChart(const ChartModel& chart, const ChartRanges& ranges, double width, double height,
                        const TextMeasurer& measure) {
  ChartLayout l;
  l.chart = {0, 0, width, height};
  const double margin = std::max(4.0, std::min(width, height) * 0.03);
  double top = margin, bottom = margin, left = margin, right = margin;
  if (chart.title.visible && !chart.title.lines.empty())
    top += measure.LineHeight(chart.title.font) * static_cast<double>(chart.title.lines.size());
  if (!chart.view.on) {
    // Tick labels and axis titles of the left and bottom axes.
    const FontSpec& labelFont = chart.left.titleFont;
    const double labelHeight = measure.LineHeight(labelFont);
    bottom += labelHeight + measure.LineHeight(chart.bottom.titleFont) * static_cast<double>(chart.bottom.titleLines.size());
    double widest = 0;
    bool horizontal = false;
    if (ChartHasBars(chart, horizontal) && horizontal) {
      for (const ChartSeries& s : chart.series)
        for (const ChartPoint& p : s.points) widest = std::max(widest, measure.Width(labelFont, p.label));
    } else {
      for (double v : {ranges.y.minimum, ranges.y.maximum})
        widest = std::max(widest, measure.Width(labelFont, FormatAxisValue(chart.left.labelFormat, v)));
    }
    left += widest + 4 + measure.LineHeight(chart.left.titleFont) * static_cast<double>(chart.left.titleLines.size());
    top += labelHeight / 2;
  }
  l.plot = {left, top, std::max(1.0, width - left - right), std::max(1.0, height - top - bottom)};
  return l;
}

double MapValue(double v, const AxisRange& r, double from, double to) {
  const double len = r.Length() > 0 ? r.Length() : 1;
  return from + (v - r.minimum) / len * (to - from);
}

Projection3D::Projection3D(const ChartView3D& view, const ChartRect& plot, const ChartRanges& ranges)
    : ranges_(ranges) {
  constexpr double kDegree = std::numbers::pi / 180;
  cx_ = plot.CenterX();
  cy_ = plot.CenterY();
  // The cube's bounding sphere fits the plot at zoom 100.
  scale_ = std::min(plot.width, plot.height) / std::sqrt(3.0) * view.zoom / 100.0;
  cosR_ = std::cos(view.rotation * kDegree);
  sinR_ = std::sin(view.rotation * kDegree);
  cosE_ = std::cos(view.elevation * kDegree);
  sinE_ = std::sin(view.elevation * kDegree);
  perspective_ = view.orthogonal ? 0 : std::clamp(view.perspective, 0, 100) / 100.0;
}

ProjectedPoint Projection3D::ProjectUnit(double u, double v, double w) const {
  const double x1 = u * cosR_ + w * sinR_;
  const double z1 = -u * sinR_ + w * cosR_;
  const double y2 = v * cosE_ + z1 * sinE_;
  const double z2 = -v * sinE_ + z1 * cosE_;
  const double f = 1 / (1 + z2 * perspective_);
  return {cx_ + x1 * scale_ * f, cy_ - y2 * scale_ * f, z2};
}

ProjectedPoint Projection3D::Project(double x, double y, double z) const {
  auto unit = [](double value, const AxisRange& r) { return (value - r.minimum) / r.Length() - 0.5; };
  return ProjectUnit(unit(x, ranges_.x), unit(y, ranges_.y), unit(z, ranges_.z));
}

}  // namespace lexi
