#pragma once
// The scaling maps of the dendrogram window without the window: the texts
// of the scaling options, the seed history, the turning of a configuration
// by the knobs, the points as the two charts draw them, and the 3-D step
// base of the RSQ sweeps.
#include <string>
#include <vector>

#include "maps/ChartModel.h"
#include "maps/HugeArrays.h"

namespace lexi {

// ---- The scaling options ----

inline constexpr int kToleranceMin = 2, kToleranceMax = 9, kToleranceDefault = 6;
inline constexpr int kMaxIterationsMax = 10000, kMaxIterationsStep = 50, kMaxIterationsDefault = 500;
inline constexpr int kKnobDefault = 180;

// `ToleranceV`: 10^-setting in fixed notation without trailing zeros
// (6 gives "0.000001").
std::string ToleranceText(int setting);

// The seed controls and the "New random location" buttons are usable only
// with "Randomized location".
inline bool SeedControlsUsable(bool classical) { return !classical; }

// `SeedHistory`: adds a run's line unless it is there already; the list
// stays sorted (byte order). True when the line was added.
bool AddSeedHistoryLine(std::vector<std::string>& history, const std::string& line);
// The text after "Seed:" of a history line, trimmed; empty when the line has
// none.
std::string SeedOfHistoryLine(const std::string& line);

// ---- Turning and drawing the maps ----

// A point of a map as its chart holds it.
struct MapPoint {
  double x = 0, y = 0, z = 0;
};

// The 2-D map turned by the knob's angle (degrees): (cos t x + sin t y,
// cos t y - sin t x). radius receives R, the largest distance of a point
// from the origin.
std::vector<MapPoint> Turn2D(const T2dMatrix& configuration, int knobDegrees, double& radius);
// The 3-D map turned by its knob in the x-y plane and scaled by 100:
// X = round(100 (cos t x + sin t y)), Y = 100 (cos t y - sin t x),
// Z = round(100 z).
std::vector<MapPoint> Turn3D(const T2dMatrix& configuration, int knobDegrees);

// "Flip axes": every point turned by the knob's angle as the display turns
// it, then (x, y, z) := (y, z, x). The knob then shows kFlippedKnob.
inline constexpr int kFlippedKnob = 181;
void FlipAxes(T2dMatrix& configuration, int knobDegrees);

// The charts of the two map pages, empty: series 0 the items' points.
ChartModel ScalingChart2D();
ChartModel ScalingChart3D();

// Series 0 := the points labelled with the names, coloured by `ClusterColor`
// of the clusters (1-based; a missing cluster number takes cluster 1).
void FillScalingSeries(ChartModel& chart, const std::vector<MapPoint>& points, const std::vector<std::string>& names,
                       const std::vector<int>& clusters);
// `RescaleMDS`: both axes of the 2-D chart fixed to -1.1 R .. 1.1 R (a
// radius of 0 leaves them automatic).
void RescaleScalingChart(ChartModel& chart, double radius);

// C, the 3-D RSQ step base: the largest range of the chart's three axes as
// drawn, divided by 200.
double ScalingStepBase3D(const ChartModel& chart);

// The clusters of the map's items: the membership of the full item list
// (item order) looked up by name, so a reduced map keeps the colours.
std::vector<int> ClustersOfMapItems(const std::vector<std::string>& mapNames,
                                    const std::vector<std::string>& itemNames, const std::vector<int>& membership);

}  // namespace lexi
