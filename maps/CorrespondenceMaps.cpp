/*
 * Builds the chart models of the correspondence maps and fills them from a CorrespondenceResult
 * and its labels. The factory functions fix the order of the series: keywords at 0, groups at 1,
 * and in 3-D the axis lines at 2. Redraw2D and Redraw3D rely on these indices. Each redraw clears
 * every series, then plots the standard coordinates, with the groups scaled by GroupScale.
 * Rescale2D fixes the 2-D axis ranges from the bounds that Redraw2D returns, so it runs after each
 * 2-D redraw.
 */
#include "maps/CorrespondenceMaps.h"

#include <algorithm>
#include <cmath>

namespace lexi {

namespace correspondencemaps_impl {

// Axis k of an item; 0 beyond the axes the analysis found.
double Coordinate(const T2dMatrix& m, int item, int axis) {
  // The analysis finds at most 3 axes; asking for an axis beyond them gives 0 (axis 3 of a
  // two-axis result, for example).
  return axis >= 1 && axis <= m.Cols() && item <= m.Rows() ? m.Get(item, axis) : 0;
}

std::string LabelOf(const std::vector<std::string>& labels, int item) {
  // Items are 1-based; an item beyond the label list gets an empty label.
  return static_cast<size_t>(item) <= labels.size() ? labels[static_cast<size_t>(item - 1)] : std::string();
}

ChartSeries PointSeries(SeriesKind kind, const char* title, PlatformColor color, MarkerStyle style) {
  ChartSeries s;
  s.kind = kind;
  s.title = title;
  s.color = color;
  s.marker.style = style;
  s.marker.size = 4;
  return s;
}

// A missing result, a refused result or one with no axis leaves the charts empty.
bool Plottable(const CorrespondenceMapData& data) { return data.result && data.result->ok && data.result->axes > 0; }

}  // namespace correspondencemaps_impl

std::string CorrespondenceSizeMessage(long long keywords, long long groups) {
  // The product is taken in long long. Example: 5,000 keywords by 1,000 groups is exactly
  // 5,000,000 and is allowed; 1,001 groups are refused.
  if (keywords * groups <= kCorrespondenceMaxCells) return {};
  return "The crosstab is too large for a correspondence analysis: " + std::to_string(keywords) + " keywords by " +
         std::to_string(groups) + " groups (at most 5,000,000 cells).";
}

ChartModel CorrespondenceChart2D() {
  using namespace correspondencemaps_impl;
  ChartModel c;
  c.walls.visible = false;
  c.title.visible = false;
  // The order matters: Redraw2D writes keywords to series 0 and groups to series 1.
  c.series.push_back(PointSeries(SeriesKind::Points2D, "Keywords", 0x00FF0000, MarkerStyle::Square));
  c.series.push_back(PointSeries(SeriesKind::Points2D, "Groups", 0x000000FF, MarkerStyle::Circle));
  return c;
}

ChartModel CorrespondenceChart3D() {
  using namespace correspondencemaps_impl;
  ChartModel c;
  c.title.visible = false;
  c.view.on = true;
  c.series.push_back(PointSeries(SeriesKind::Points3D, "Keywords", 0x00FF0000, MarkerStyle::Square));
  c.series.push_back(PointSeries(SeriesKind::Points3D, "Groups", 0x000000FF, MarkerStyle::Circle));
  // The third series draws the axis segments, with markers and labels hidden.
  ChartSeries lines = PointSeries(SeriesKind::Lines, "Axes", kBlack, MarkerStyle::SmallDot);
  lines.marker.visible = false;
  lines.labels.visible = false;
  c.series.push_back(std::move(lines));
  for (ChartSeries& s : c.series) s.marker.depth = 3;
  return c;
}

// Item 0 (and any other value) maps to axes (1, 2), item 1 to (1, 3), item 2 to (2, 3), matching
// kPlotAxisItems.
void PlotAxes(int whichAxis, int& xAxis, int& yAxis) {
  switch (whichAxis) {
    case 1: xAxis = 1; yAxis = 3; break;
    case 2: xAxis = 2; yAxis = 3; break;
    default: xAxis = 1; yAxis = 2; break;
  }
}

MapBounds Redraw2D(ChartModel& chart, const CorrespondenceMapData& data, const Map2DChoice& choice) {
  using namespace correspondencemaps_impl;
  MapBounds b;
  // Every series is cleared before the plottable test, so a result that cannot be plotted leaves
  // empty series and bounds at the origin.
  for (ChartSeries& s : chart.series) s.points.clear();
  if (!Plottable(data) || chart.series.size() < 2) return b;
  const CorrespondenceResult& r = *data.result;
  int xAxis = 1, yAxis = 2;
  PlotAxes(choice.whichAxis, xAxis, yAxis);
  // With a single axis, Coordinate gives 0 for axis 2; y = x puts the points on the diagonal
  // instead of a flat line.
  const bool oneAxis = r.axes == 1;
  auto add = [&](ChartSeries& s, double x, double y, std::string label) {
    if (oneAxis) y = x;
    s.points.push_back({x, y, 0, std::move(label), kSeriesColor});
    // The bounds start at 0, so the origin is always inside: x values in [0.2, 0.9] give xmin 0.
    b.xmin = std::min(b.xmin, x);
    b.xmax = std::max(b.xmax, x);
    b.ymin = std::min(b.ymin, y);
    b.ymax = std::max(b.ymax, y);
  };
  if (choice.keywords)
    for (int i = 1; i <= r.rowCoordinates.Rows(); ++i)
      add(chart.series[0], Coordinate(r.rowCoordinates, i, xAxis), Coordinate(r.rowCoordinates, i, yAxis),
          LabelOf(data.keywordLabels, i));
  if (choice.groups) {
    // Track position 100 gives factor 1, -100 gives 3, and 200 gives 0, which collapses the groups
    // onto the origin.
    const double scale = GroupScale(choice.groupMult);
    for (int j = 1; j <= r.columnCoordinates.Rows(); ++j)
      add(chart.series[1], Coordinate(r.columnCoordinates, j, xAxis) * scale,
          Coordinate(r.columnCoordinates, j, yAxis) * scale, LabelOf(data.groupLabels, j));
  }
  return b;
}

void Rescale2D(ChartModel& chart, const MapBounds& b) {
  // When every point lies at the origin the extent is 0, so both axes run from 0 to 0.
  const double dx = std::fabs(b.xmax - b.xmin) / 10, dy = std::fabs(b.ymax - b.ymin) / 10;
  chart.bottom.automatic = chart.left.automatic = false;
  chart.bottom.minimum = b.xmin - dx;
  chart.bottom.maximum = b.xmax + dx;
  chart.left.minimum = b.ymin - dy;
  chart.left.maximum = b.ymax + dy;
}

void Redraw3D(ChartModel& chart, const CorrespondenceMapData& data, const Map3DChoice& choice) {
  using namespace correspondencemaps_impl;
  for (ChartSeries& s : chart.series) s.points.clear();
  if (!Plottable(data) || chart.series.size() < 3) return;
  const CorrespondenceResult& r = *data.result;
  // lo and hi start at 0, so each axis segment reaches the origin.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  auto add = [&](ChartSeries& s, const T2dMatrix& m, int item, double scale, std::string label) {
    double v[3];
    for (int k = 0; k < 3; ++k) {
      // Coordinates are multiplied by 100 and rounded to whole numbers: 0.1234 becomes 12.
      v[k] = std::round(Coordinate(m, item, k + 1) * scale * 100);
      lo[k] = std::min(lo[k], v[k]);
      hi[k] = std::max(hi[k], v[k]);
    }
    s.points.push_back({v[0], v[1], v[2], std::move(label), kSeriesColor});
  };
  // Unchecked "Keywords" keeps the points with blank labels.
  for (int i = 1; i <= r.rowCoordinates.Rows(); ++i)
    add(chart.series[0], r.rowCoordinates, i, 1.0, choice.keywords ? LabelOf(data.keywordLabels, i) : " ");
  if (choice.groups)
    for (int j = 1; j <= r.columnCoordinates.Rows(); ++j)
      add(chart.series[1], r.columnCoordinates, j, GroupScale(choice.groupMult), LabelOf(data.groupLabels, j));
  // The axis lines: one segment per axis through the origin.
  ChartSeries& axes = chart.series[2];
  // Six points in all, one pair per axis; each pair runs along axis k from lo[k] to hi[k], with
  // the other two coordinates at 0.
  for (int k = 0; k < 3; ++k) {
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    a[k] = lo[k];
    b[k] = hi[k];
    axes.points.push_back({a[0], a[1], a[2], "", kSeriesColor});
    axes.points.push_back({b[0], b[1], b[2], "", kSeriesColor});
  }
  // A base line is drawn only for a series that is shown with its labels checked.
  chart.series[0].baseLine = choice.baseLine && choice.keywords;
  chart.series[1].baseLine = choice.baseLine && choice.groups;
}

}  // namespace lexi
