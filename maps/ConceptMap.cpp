/*
 * Builds the scaling maps' geometry and chart contents. It formats the tolerance text and keeps
 * the seed history, turns a configuration matrix (1-based rows, one column per dimension) by the
 * knob angle for the 2-D and 3-D charts, and can flip axes by baking that turn into the matrix.
 * Data flows configuration → Turn2D/Turn3D → FillScalingSeries, with colours from
 * ClustersOfMapItems. The 2-D radius from Turn2D then feeds RescaleScalingChart.
 */
#include "maps/ConceptMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "maps/ChartGeometry.h"
#include "maps/DendrogramLayout.h"

namespace lexi {

namespace conceptmap_impl {

double Radians(int degrees) { return degrees * std::numbers::pi / 180.0; }

// A column past the matrix's width reads 0: a two-column configuration gives z = 0 in Turn3D. Only
// the upper bound is checked.
double Cell(const T2dMatrix& m, int row, int col) { return col <= m.Cols() ? m.Get(row, col) : 0.0; }

ChartSeries MapSeries(SeriesKind kind) {
  ChartSeries s;
  s.kind = kind;
  s.title = "Items";
  s.color = 0x00FF0000;
  s.marker.style = MarkerStyle::Circle;
  s.marker.size = 4;
  return s;
}

}  // namespace conceptmap_impl

std::string ToleranceText(int setting) {
  // 6 gives "0." plus five zeros plus "1" = "0.000001". 1 is clamped to 2 and gives "0.01"; 12 is
  // clamped to 9.
  setting = std::clamp(setting, kToleranceMin, kToleranceMax);
  // 10^-setting written out: no rounding of a double is involved.
  return "0." + std::string(static_cast<size_t>(setting - 1), '0') + "1";
}

bool AddSeedHistoryLine(std::vector<std::string>& history, const std::string& line) {
  // lower_bound requires history to be sorted already. Inserting at that position keeps it sorted,
  // and an equal line found there is a duplicate.
  const auto at = std::lower_bound(history.begin(), history.end(), line);
  if (at != history.end() && *at == line) return false;
  history.insert(at, line);
  return true;
}

std::string SeedOfHistoryLine(const std::string& line) {
  const size_t at = line.find("Seed:");
  if (at == std::string::npos) return {};
  // 5 is the length of "Seed:". Only the first occurrence counts, and only spaces and tabs are
  // trimmed: "Run Seed:  1234 " gives "1234".
  std::string seed = line.substr(at + 5);
  const size_t first = seed.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = seed.find_last_not_of(" \t");
  return seed.substr(first, last - first + 1);
}

std::vector<MapPoint> Turn2D(const T2dMatrix& configuration, int knobDegrees, double& radius) {
  using namespace conceptmap_impl;
  // At the default knob of 180, c = -1 and s ≈ 0, so each point becomes (-x, -y).
  const double c = std::cos(Radians(knobDegrees)), s = std::sin(Radians(knobDegrees));
  std::vector<MapPoint> points;
  points.reserve(static_cast<size_t>(configuration.Rows()));
  // Reset so an empty configuration reports 0, which RescaleScalingChart treats as automatic.
  radius = 0;
  for (int i = 1; i <= configuration.Rows(); ++i) {
    const double x = Cell(configuration, i, 1), y = Cell(configuration, i, 2);
    const MapPoint p{c * x + s * y, c * y - s * x, 0};
    radius = std::max(radius, std::sqrt(p.x * p.x + p.y * p.y));
    points.push_back(p);
  }
  return points;
}

std::vector<MapPoint> Turn3D(const T2dMatrix& configuration, int knobDegrees) {
  using namespace conceptmap_impl;
  const double c = std::cos(Radians(knobDegrees)), s = std::sin(Radians(knobDegrees));
  std::vector<MapPoint> points;
  points.reserve(static_cast<size_t>(configuration.Rows()));
  for (int i = 1; i <= configuration.Rows(); ++i) {
    const double x = Cell(configuration, i, 1), y = Cell(configuration, i, 2), z = Cell(configuration, i, 3);
    // Scaled by 100: x = 0.123 with no turn gives 12.3, rounded to 12.
    points.push_back({std::round(100 * (c * x + s * y)), 100 * (c * y - s * x), std::round(100 * z)});
  }
  return points;
}

void FlipAxes(T2dMatrix& configuration, int knobDegrees) {
  using namespace conceptmap_impl;
  // With fewer than three columns the matrix is left unchanged.
  if (configuration.Cols() < 3) return;
  const double c = std::cos(Radians(knobDegrees)), s = std::sin(Radians(knobDegrees));
  for (int i = 1; i <= configuration.Rows(); ++i) {
    const double x = configuration.Get(i, 1), y = configuration.Get(i, 2), z = configuration.Get(i, 3);
    // Knob 90 and point (1, 0, 2): tx = 0, ty = -1, so the point is stored as (-1, 2, 0). The turn
    // is now part of the data.
    const double tx = c * x + s * y, ty = c * y - s * x;
    configuration.Put(i, 1, ty);
    configuration.Put(i, 2, z);
    configuration.Put(i, 3, tx);
  }
}

ChartModel ScalingChart2D() {
  ChartModel c;
  c.title.visible = false;
  c.walls.visible = false;
  c.series.push_back(conceptmap_impl::MapSeries(SeriesKind::Points2D));
  return c;
}

ChartModel ScalingChart3D() {
  ChartModel c;
  c.title.visible = false;
  c.view.on = true;
  ChartSeries s = conceptmap_impl::MapSeries(SeriesKind::Points3D);
  // The 3-D chart gets a view and marker depth 3. The 2-D chart instead hides its walls.
  s.marker.depth = 3;
  c.series.push_back(std::move(s));
  return c;
}

void FillScalingSeries(ChartModel& chart, const std::vector<MapPoint>& points, const std::vector<std::string>& names,
                       const std::vector<int>& clusters) {
  if (chart.series.empty()) return;
  ChartSeries& s = chart.series.front();
  s.points.clear();
  s.points.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // A cluster number below 1 or past the list takes cluster 1. A missing name gives an empty
    // label.
    const int cluster = i < clusters.size() && clusters[i] >= 1 ? clusters[i] : 1;
    ChartPoint p;
    p.x = points[i].x;
    p.y = points[i].y;
    p.z = points[i].z;
    p.label = i < names.size() ? names[i] : std::string();
    p.color = ValueOfRgb(ClusterColor(cluster));
    s.points.push_back(std::move(p));
  }
}

void RescaleScalingChart(ChartModel& chart, double radius) {
  for (ChartAxis* axis : {&chart.bottom, &chart.left}) {
    // Zero, negative, NaN or infinite radii leave both axes automatic. R = 2 fixes them to
    // -2.2..2.2.
    if (!(radius > 0) || !std::isfinite(radius)) {
      axis->automatic = true;
      continue;
    }
    axis->automatic = false;
    axis->minimum = -1.1 * radius;
    axis->maximum = 1.1 * radius;
  }
}

double ScalingStepBase3D(const ChartModel& chart) {
  const ChartRanges r = RangesOf(chart);
  // Axis ranges of 400, 300 and 100 give 2.
  return std::max({r.x.Length(), r.y.Length(), r.z.Length()}) / 200.0;
}

std::vector<int> ClustersOfMapItems(const std::vector<std::string>& mapNames,
                                    const std::vector<std::string>& itemNames, const std::vector<int>& membership) {
  std::unordered_map<std::string, int> byName;
  // Only as many items as both lists hold are paired. A repeated name keeps its first membership,
  // since emplace does not overwrite.
  for (size_t i = 0; i < itemNames.size() && i < membership.size(); ++i) byName.emplace(itemNames[i], membership[i]);
  std::vector<int> clusters;
  clusters.reserve(mapNames.size());
  for (const std::string& name : mapNames) {
    const auto it = byName.find(name);
    // A map name absent from the item list takes cluster 1, matching FillScalingSeries' fallback.
    clusters.push_back(it == byName.end() ? 1 : it->second);
  }
  return clusters;
}

}  // namespace lexi
