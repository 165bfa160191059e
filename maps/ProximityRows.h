#pragma once
// The proximity views of the dendrogram window without the window: for one
// chosen item of the last clustering run, the other items it occurs with
// (the table's rows, most similar first), the plot's indented lines and its
// scale, the plot picture's size, and the record number a case name carries.
//
// Rows are made from the run's results in memory, cell by cell as the
// co-occurrence work file holds them: a first-order keyword run keeps the
// pair's count and coefficient; a second-order run marks every pair with
// the count 1; a case run marks a pair 1 when its cosine is not 0.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maps/KeywordClusters.h"

namespace lexi {

// How the run that made the results read its pairs.
struct ProximitySource {
  const KeywordClusterResult* run = nullptr;
  bool cases = false;        // a case run
  bool secondOrder = false;  // a second-order keyword run
  int coefficient = 1;       // `ClusterCoefficient` (1..5) of a keyword run
};

// One row of the table.
struct ProximityRow {
  std::string name;
  double count = 0;      // a: units holding both
  double others = 0;     // the row item's own count - a
  double absent = 0;     // the chosen item's own count - a
  double coefficient = 0;
};

// The cell of items i and j (1-based) as the co-occurrence file holds it:
// the count (an item's own count on the diagonal) and the similarity.
struct CrossCell {
  double count = 0;
  double similarity = 0;
};
CrossCell CrossCellOf(const ProximitySource& source, int i, int j);

// The last column's heading: the coefficient's first word cut before any
// "'" ("Jaccard"), or "Cosine" for cases.
std::string CoefficientHeading(const ProximitySource& source);
// The five headings of the table (then the bar column, unheaded).
std::vector<std::string> ProximityHeadings(const ProximitySource& source);
// The count columns are hidden for cases and for the frequency cosine.
bool ProximityCountsHidden(const ProximitySource& source);

// The rows for the chosen item (1-based item number): every other item
// whose count with it is above 0, by the coefficient as the table shows it
// (3 decimals) descending; equal values keep item order. Nothing when the
// item is outside the run.
std::vector<ProximityRow> ProximityRows(const ProximitySource& source, int item);

// A count with 3 decimals when it is not whole, else none.
std::string FormatProximityCount(double count);
// The coefficient with 3 decimals.
std::string FormatProximityCoefficient(double coefficient);
// round(coefficient x 50) characters 0x95 (cp1252 bullet); none below 0.
std::string ProximityBar(double coefficient);
// The cells of a row: name, the three counts, the coefficient, the bar.
std::vector<std::string> ProximityCells(const ProximityRow& row);

// ---- The plot ----
inline constexpr int kScaleMultiplierMin = 60;
inline constexpr int kScaleMultiplierMax = 300;
inline constexpr int kScaleMultiplierStep = 5;
inline constexpr int kScaleMultiplierDefault = 120;

// The spaces before a name: m - round(m x coefficient) + 2.
int ProximityIndent(int multiplier, double coefficient);
// The plot's lines: " " + the chosen item, then each row's name indented.
std::vector<std::string> ProximityPlotLines(const std::string& item, const std::vector<ProximityRow>& rows,
                                            int multiplier);

// One tick of the scale: its value (1.0 down to 0.0), its label ("0.7")
// and its x: the width of the indentation that value gets.
struct ScaleTick {
  double value = 0;
  std::string label;
  int x = 0;
};
// widthOf gives the width of a text in the plot's font.
std::vector<ScaleTick> ProximityScaleTicks(int multiplier, const std::function<int(const std::string&)>& widthOf);

// The plot picture: the scale panel's width + 2 wide; lines x line height
// + 3 x the scale's height + 2 high.
struct PlotPictureSize {
  int width = 0;
  int height = 0;
};
PlotPictureSize ProximityPictureSize(int scaleWidth, int scaleHeight, int lines, int lineHeight);

// The items of a run in the user-locale order (`TheWordList`).
std::vector<std::string> ProximityWordList(const KeywordClusterResult& run);

}  // namespace lexi
