/*
 * Turns a chart model into screen geometry. RangesOf picks the x, y and z ranges: category places
 * and values from zero for bar charts, the visible points' extent otherwise. LayoutChart takes
 * margins, titles, the legend (from LayoutLegend, given the area below the title) and tick labels
 * off the picture to leave the plot rectangle. Projection3D and MapValue then place values of
 * those ranges inside that plot. The ranges must be computed before the layout, because the left
 * margin is sized from the formatted ends of the y range.
 */
#include "maps/ChartGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace lexi {

// Only the first visible bar series sets horizontal; when no bar series is visible, horizontal is
// left as the caller set it.
bool ChartHasBars(const ChartModel& chart, bool& horizontal) {
  for (const ChartSeries& s : chart.series)
    if (s.visible && (s.kind == SeriesKind::BarsVertical || s.kind == SeriesKind::BarsHorizontal)) {
      horizontal = s.kind == SeriesKind::BarsHorizontal;
      return true;
    }
  return false;
}

bool ChartHasCategoryLines(const ChartModel& chart) {
  for (const ChartSeries& s : chart.series)
    if (s.visible && s.kind == SeriesKind::CategoryLines) return true;
  return false;
}

// Counts the visible bar and category-line series, at least 1, so a depth range built from it is
// never empty; two bar series and one line series give 3 rows.
int CategoryDepthRows(const ChartModel& chart) {
  int rows = 0;
  for (const ChartSeries& s : chart.series)
    if (s.visible && (s.kind == SeriesKind::BarsVertical || s.kind == SeriesKind::BarsHorizontal ||
                      s.kind == SeriesKind::CategoryLines))
      ++rows;
  return std::max(rows, 1);
}

// lo and hi start at 0, so a bar chart's values always include zero: values from 3 to 7 give the
// data extent 0 .. 7.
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
    // With 4 categories (the longest visible bar series) the places run from -0.5 to 3.5; with no
    // points they are [-0.5, 0.5].
    const AxisRange places{-0.5, std::max(0.5, static_cast<double>(categories) - 0.5)};
    if (horizontal) {
      r.x = EffectiveRange(chart.bottom, lo, hi);
      r.y = places;
    } else {
      r.x = places;
      r.y = EffectiveRange(chart.left, lo, hi);
    }
    // The depth holds one row per bar or line series only in 3-D; in 2-D z keeps the default range
    // 0 .. 1.
    r.z = chart.view.on ? AxisRange{0, static_cast<double>(CategoryDepthRows(chart))} : AxisRange{};
    return r;
  }
  // Non-bar charts take each coordinate from the points' extent; PointExtent leaves lo and hi
  // untouched when there is no point, so they are reset to 0, which EffectiveRange widens to
  // [-0.5, 0.5] on an automatic axis.
  const ChartAxis* axes[3] = {&chart.bottom, &chart.left, &chart.depth};
  AxisRange* out[3] = {&r.x, &r.y, &r.z};
  for (int c = 0; c < 3; ++c) {
    if (!PointExtent(chart, c, lo, hi)) lo = hi = 0;
    *out[c] = EffectiveRange(*axes[c], lo, hi);
  }
  // Line charts in 3-D replace the points' z extent with one depth unit per series row.
  if (ChartHasCategoryLines(chart) && chart.view.on) r.z = AxisRange{0, static_cast<double>(CategoryDepthRows(chart))};
  return r;
}

LegendLayout LayoutLegend(const ChartModel& chart, const ChartRect& area, const TextMeasurer& measure) {
  LegendLayout l;
  // A hidden legend comes back with shown false and no entries.
  if (!chart.legend.visible) return l;
  const FontSpec& font = chart.left.titleFont;
  const double h = measure.LineHeight(font);
  l.lineHeight = h;
  std::vector<double> widths;
  for (size_t i = 0; i < chart.series.size(); ++i) {
    if (!chart.series[i].visible) continue;
    l.series.push_back(i);
    // An entry's width is a colour box as wide as the line height, a gap of 6, then the title.
    widths.push_back(h + 6 + measure.Width(font, chart.series[i].title));
  }
  if (l.series.empty()) return l;
  l.shown = true;
  const int position = std::clamp(chart.legend.position, 0, 100);
  const bool stacked = chart.legend.alignment == LegendAlignment::Left || chart.legend.alignment == LegendAlignment::Right;
  if (stacked) {
    // A stacked legend is as wide as its widest entry plus 8, at most a third of the area, and as
    // tall as all entries plus 6, at most the area's height less 8.
    const double w = std::min(*std::max_element(widths.begin(), widths.end()) + 8, area.width / 3);
    const double height = std::min(h * static_cast<double>(widths.size()) + 6, area.height - 8);
    const double x = chart.legend.alignment == LegendAlignment::Left ? area.left + 4 : area.Right() - w - 4;
    // The position moves the box down by that percent of the area's height, but no further than
    // keeps it inside: height 400, box 100, position 50 gives min(200, 292) = 200.
    const double y = area.top + 4 + std::min(area.height * position / 100.0, std::max(0.0, area.height - height - 8));
    l.box = {x, y, w, height};
    // Only entries that fit inside the box are kept; series is cut to the same count below, so
    // entries and series stay parallel.
    for (size_t k = 0; k < widths.size() && h * static_cast<double>(k + 1) + 6 <= height; ++k)
      l.entries.push_back({x + 4, y + 3 + h * static_cast<double>(k), w - 8, h});
    l.series.resize(l.entries.size());
    return l;
  }
  // Rows across the width; as many rows as the entries need, at most a
  // third of the height.
  const double room = std::max(1.0, area.width - 16);
  // x runs along the current row, widest keeps the longest finished row, rowsUsed counts rows from
  // 1.
  double x = 0, rowsUsed = 1, widest = 0;
  std::vector<ChartRect> flow;
  for (double w : widths) {
    // A cell is capped at the row's room, so an overlong title fills a row of its own.
    const double cell = std::min(w + 8, room);
    // A row breaks only when it already holds a cell, so no row is ever left empty.
    if (x > 0 && x + cell > room) {
      widest = std::max(widest, x);
      x = 0;
      ++rowsUsed;
    }
    // Flow rectangles are relative to the box's inner corner; their width leaves out the cell's
    // padding of 8.
    flow.push_back({x, (rowsUsed - 1) * h, cell - 8, h});
    x += cell;
  }
  widest = std::max(widest, x);
  // The height fits every row plus 6, capped at a third of the area but never below one row, so at
  // least one entry always fits.
  const double height = std::min(rowsUsed * h + 6, std::max(h + 6, area.height / 3));
  // Position 0 centres the box; otherwise it starts that percent along, pulled back to stay
  // inside: width 600, widest row 200, position 80 gives min(480, 392) = 392.
  const double left = position == 0 ? area.CenterX() - (widest + 8) / 2
                                    : area.left + std::min(area.width * position / 100.0, area.width - widest - 8);
  const double top = chart.legend.alignment == LegendAlignment::Top ? area.top + 4 : area.Bottom() - height - 4;
  // The box never starts left of the area nor is wider than it.
  l.box = {std::max(area.left, left), top, std::min(widest + 8, area.width), height};
  for (const ChartRect& r : flow)
    if (r.top + h <= height) l.entries.push_back({l.box.left + 4 + r.left, top + 3 + r.top, r.width, h});
  l.series.resize(l.entries.size());
  return l;
}

ChartLayout LayoutChart(const ChartModel& chart, const ChartRanges& ranges, double width, double height,
                        const TextMeasurer& measure) {
  ChartLayout l;
  l.chart = {0, 0, width, height};
  // The margin is 3% of the smaller side, at least 4: a 400 by 300 picture gets 9 on each side.
  const double margin = std::max(4.0, std::min(width, height) * 0.03);
  double top = margin, bottom = margin, left = margin, right = margin;
  if (chart.title.visible && !chart.title.lines.empty())
    top += measure.LineHeight(chart.title.font) * static_cast<double>(chart.title.lines.size());
  // The legend takes its side's room from the plot.
  l.legend = LayoutLegend(chart, {0, top, width, std::max(1.0, height - top)}, measure);
  if (l.legend.shown) {
    switch (chart.legend.alignment) {
      case LegendAlignment::Left: left += l.legend.box.width + 4; break;
      case LegendAlignment::Right: right += l.legend.box.width + 4; break;
      case LegendAlignment::Top: top += l.legend.box.height + 4; break;
      case LegendAlignment::Bottom: bottom += l.legend.box.height + 4; break;
    }
  }
  {
    // Tick labels and axis titles of the left and bottom axes (in 3-D
    // beside the box).
    const FontSpec& labelFont = chart.left.titleFont;
    const double labelHeight = measure.LineHeight(labelFont);
    // The bottom holds one row of tick labels plus one line height per title line of the bottom
    // axis.
    bottom += labelHeight + measure.LineHeight(chart.bottom.titleFont) * static_cast<double>(chart.bottom.titleLines.size());
    double widest = 0;
    bool horizontal = false;
    // Horizontal bars put the category labels on the left axis, so its width comes from the
    // points' labels; otherwise from the formatted ends of the y range.
    if (ChartHasBars(chart, horizontal) && horizontal) {
      for (const ChartSeries& s : chart.series)
        for (const ChartPoint& p : s.points) widest = std::max(widest, measure.Width(labelFont, p.label));
    } else {
      for (double v : {ranges.y.minimum, ranges.y.maximum})
        widest = std::max(widest, measure.Width(labelFont, FormatAxisValue(chart.left.labelFormat, v)));
    }
    // The left side holds the widest label, a gap of 4, and one line height per title line of the
    // left axis.
    left += widest + 4 + measure.LineHeight(chart.left.titleFont) * static_cast<double>(chart.left.titleLines.size());
    // Half a label height on top keeps the topmost tick label inside the picture.
    top += labelHeight / 2;
  }
  l.plot = {left, top, std::max(1.0, width - left - right), std::max(1.0, height - top - bottom)};
  // A value axis that ends below the top leaves the rest of the height free.
  if (!chart.view.on && chart.left.endPercent < 100) {
    // The plot's bottom stays put and its top moves down: height 200 at 75 percent keeps 150 and
    // moves the top down by 50.
    const double kept = l.plot.height * std::clamp(chart.left.endPercent, 1, 100) / 100.0;
    l.plot.top += l.plot.height - kept;
    l.plot.height = kept;
  }
  return l;
}

// A linear map; a non-positive range length counts as 1, so it never divides by zero: 5 in [0, 10]
// onto [100, 300] gives 200.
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
  // Perspective becomes a factor from 0 to 1; 0 (orthogonal) makes the shrink factor in
  // ProjectUnit always 1.
  perspective_ = view.orthogonal ? 0 : std::clamp(view.perspective, 0, 100) / 100.0;
}

ProjectedPoint Projection3D::ProjectUnit(double u, double v, double w) const {
  // The depth is stretched before rotating, so the scale lengthens the box's own depth axis rather
  // than the screen's.
  w *= depthScale_;
  // First a turn about the vertical axis by the rotation, then below a tilt about the horizontal
  // axis by the elevation.
  const double x1 = u * cosR_ + w * sinR_;
  const double z1 = -u * sinR_ + w * cosR_;
  const double y2 = v * cosE_ + z1 * sinE_;
  const double z2 = -v * sinE_ + z1 * cosE_;
  // Points with larger depth are drawn smaller: at perspective 0.15 a depth of 0.5 scales by 1 /
  // 1.075.
  const double f = 1 / (1 + z2 * perspective_);
  // Screen y grows downwards, so the tilted height is subtracted from the centre.
  return {cx_ + x1 * scale_ * f, cy_ - y2 * scale_ * f, z2};
}

ProjectedPoint Projection3D::Project(double x, double y, double z) const {
  // Each value is mapped so that its range's minimum lands at -0.5 and its maximum at 0.5.
  auto unit = [](double value, const AxisRange& r) { return (value - r.minimum) / r.Length() - 0.5; };
  return ProjectUnit(unit(x, ranges_.x), unit(y, ranges_.y), unit(z, ranges_.z));
}

}  // namespace lexi
