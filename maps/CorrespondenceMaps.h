#pragma once
// The maps of the correspondence-analysis window as chart models: the 2-D
// map of two chosen axes (keywords and groups, red guides through the
// origin), its fixed bounds, and the 3-D map of the first three axes with
// its axis lines.
#include <string>
#include <vector>

#include "maps/ChartModel.h"
#include "maps/Correspondence.h"

namespace lexi {

// What the maps are drawn from: the analysis and the points' labels.
struct CorrespondenceMapData {
  const CorrespondenceResult* result = nullptr;  // null or not ok: nothing is plotted
  std::vector<std::string> keywordLabels;
  std::vector<std::string> groupLabels;
};

// The analysis copies the table into dense matrices of keywords x groups
// doubles (and the engine its residuals); a table beyond this many cells is
// refused with a message instead of allocating gigabytes.
inline constexpr long long kCorrespondenceMaxCells = 5'000'000;
// Empty when a table of this size may be analysed, else the message.
std::string CorrespondenceSizeMessage(long long keywords, long long groups);

// Items of "Plot:".
inline constexpr const char* kPlotAxisItems[3] = {"Axis 1 vs Axis 2", "Axis 1 vs Axis 3", "Axis 2 vs Axis 3"};

struct Map2DChoice {
  int whichAxis = 0;     // item of "Plot:"
  bool keywords = true;  // "Keywords"
  bool groups = true;    // "Groups"
  int groupMult = 100;   // the track bar, -100 .. 200
};

struct Map3DChoice {
  bool keywords = true;
  bool groups = true;
  int groupMult = 100;
  bool baseLine = false;  // "Show base line"
};

// The extent of the 2-D map's points, starting from the origin.
struct MapBounds {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The factor of the groups' coordinates: (200 - position) / 100.
inline double GroupScale(int groupMult) { return (200 - groupMult) / 100.0; }

// Empty charts with the series of each map: 2-D (0 keywords, 1 groups) and
// 3-D (0 keywords, 1 groups, 2 axis lines).
ChartModel CorrespondenceChart2D();
ChartModel CorrespondenceChart3D();

// The (x, y) axes of a "Plot:" item, 1-based.
void PlotAxes(int whichAxis, int& xAxis, int& yAxis);

// Fills series 0 and 1 of the 2-D chart and returns the points' bounds.
MapBounds Redraw2D(ChartModel& chart, const CorrespondenceMapData& data, const Map2DChoice& choice);
// Fixes both axes 10 % of their extent beyond the bounds.
void Rescale2D(ChartModel& chart, const MapBounds& bounds);
// Fills the three series of the 3-D chart.
void Redraw3D(ChartModel& chart, const CorrespondenceMapData& data, const Map3DChoice& choice);

}  // namespace lexi
