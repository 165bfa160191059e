#pragma once
// The heat map without the window: the keyword-by-group table as the
// percentages of each group's total, the colour scale and its legend, the
// six colour schemes, the cosine similarities of the keywords' and of the
// groups' profiles with their group-average clusterings (the agglomeration
// of maps/Agglomeration), the cluster numbers for a cut, the orders of the
// rows when they are not clustered, and the rows of the statistics page.
//
// Rows and columns are kept by their index everywhere: two groups with the
// same label, or a keyword that is a prefix of another, are never confused.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Matrices.h"
#include "maps/Agglomeration.h"
#include "maps/DendrogramLayout.h"
#include "platform/PlatformColor.h"

namespace lexi {

// An axis of more items than this is not clustered: its similarity matrix
// would take n x n cells (the dendrogram window's limit).
inline constexpr int kMaxHeatClusterItems = 5000;

// ---- The table ----

// What the heat map shows: the crosstab's counts (rows x cols, row by row),
// each group's total (its cases or its words), the keywords, the crosstab's
// headings, the groups' names for their dendrogram, and per keyword the
// slots 1, 2 and 5 of the keyword list (the orders of unclustered rows).
struct HeatMapInput {
  int rows = 0, cols = 0;
  std::vector<double> counts;
  std::vector<double> totals;
  std::vector<std::string> keywords;
  std::vector<std::string> headings;
  std::vector<std::string> groupNames;
  std::vector<std::array<double, 3>> keywordSlots;  // slots 1, 2, 5
  bool caseOccurrence = false;
  double Count(int r, int c) const { return counts[static_cast<size_t>(r) * static_cast<size_t>(cols) + c]; }
};

// The cells as the map shows them: count / total x 100 (0 for a group
// whose total is 0), and the largest cell raised by RaiseHeatMaximum.
struct HeatValues {
  int rows = 0, cols = 0;
  std::vector<double> cells;  // row by row
  double maximum = 0;
  double At(int r, int c) const { return cells[static_cast<size_t>(r) * static_cast<size_t>(cols) + c]; }
};
HeatValues ComputeHeatValues(const HeatMapInput& input);

// A largest value whose whole part is above 5 and that is not whole
// becomes the next whole number (5.2 stays, 7.2 becomes 8).
double RaiseHeatMaximum(double largest);

// "Heatmap on case occurrence" or "Heatmap on keyword frequency".
std::string HeatMapCaption(bool caseOccurrence);

// ---- Scale, colours and legend ----

// The coloured part of the range: low and high from the track bars' MinVal
// (0..99) and MaxVal (1..100); factor = 100 / (high - low).
struct HeatScale {
  double minimum = 0, maximum = 0;
  double low = 0, high = 0, factor = 0;
};
HeatScale ComputeHeatScale(double minimum, double maximum, int minVal, int maxVal);
// (value - low) x factor, held to 0..100. An empty range (high = low)
// colours what lies above it with 100 and the rest with 0.
double HeatOf(double value, const HeatScale& scale);

// The items of the colour-scheme box, in index order.
const std::array<const char*, 6>& HeatColorSchemes();
// The colour of a heat (0..100) in a scheme (index of HeatColorSchemes);
// components are taken modulo 256. An unknown scheme gives scheme 0.
Rgb GetHeatColor(int scheme, double heat);

// The eleven legend texts "R1".."R11": the value of each tenth of the
// coloured range with 2 decimals when a tenth of it is below 0.6, else 1,
// followed by "%".
std::array<std::string, 11> HeatLegendTexts(const HeatScale& scale, int minVal, int maxVal);

// ---- Clustering ----

// The profiles of one axis from the table: every column divided by its
// total (0 for a total of 0), without the factor 100; rows = the keywords'
// profiles, columns = the groups'. Row by row, n x m.
struct HeatProfiles {
  int n = 0, m = 0;
  std::vector<double> values;
};
HeatProfiles NormalisedProfiles(const HeatMapInput& input, bool rows);

// The cosine of every pair of profiles in single-precision cells, computed
// as one matrix product. A profile of zeros has cosine 0 to every other
// item and 1 to itself.
using HeatProgress = std::function<void(double percent)>;
SingleMatrix CosineSimilarities(const HeatProfiles& profiles);
SingleMatrix CosineSimilarities(const HeatProfiles& profiles, const HeatProgress& progress);

// One axis after clustering.
struct HeatAxisClustering {
  bool clustered = false;           // false: more than kMaxHeatClusterItems items
  std::vector<std::string> names;   // item k at index k - 1
  SingleMatrix similarity;          // the cosines (kept for the similarity page)
  ClusterSteps steps;
  std::vector<int> leafOrder;       // item numbers, left to right
  std::vector<std::string> stepLines;  // a TAB b TAB value ("%10.3f")
  std::vector<std::string> treeLines;  // n, names in leaf order, "a b" per merge
  int Count() const { return static_cast<int>(names.size()); }
};
// The similarities, the agglomeration (largest first), the leaf order and
// the lines the dendrogram reads.
HeatAxisClustering ClusterHeatAxis(const HeatProfiles& profiles, std::vector<std::string> names,
                                   const HeatProgress& similarityProgress = {},
                                   const HeatProgress& mergeProgress = {});

// The cluster number (1..k) of every item (index k - 1 for item k) for k
// clusters: the first n - k merges joined, numbered 1, 2, ... as the
// clusters first appear along the leaf order. Every item 1 when k <= 1;
// each its own cluster when k >= n.
std::vector<int> SetClusterColor(const HeatAxisClustering& axis, int k);

// The cluster list of the dendrogram drawing: the names in item order with
// their cluster numbers.
std::vector<ClusterListEntry> HeatClusterList(const HeatAxisClustering& axis, const std::vector<int>& clusters);

// The members of one cluster along the leaf order, as search words: ";"
// then every name followed by ";". Empty when item is 0.
std::string ClusterSearchWords(const HeatAxisClustering& axis, const std::vector<int>& clusters, int item);

// ---- Orders ----

// `THeatMapDlg.SortOrder` items.
const std::array<const char*, 4>& HeatSortOrders();
// The row order (0-based rows) when rows are not clustered: 0 by keyword,
// 1 slot 1 descending, 2 slot 2 descending, 3 slot 5 ascending; equal
// values keep the table's order. The keyword list itself is never sorted.
std::vector<int> HeatRowOrder(const HeatMapInput& input, int sortOrder);
// The 0-based order of an axis by its leaf order.
std::vector<int> LeafPermutation(const HeatAxisClustering& axis);

// ---- Statistics page ----

// The rows of the statistics grid (4 columns): "Clustering progress of
// rows", a blank row, "Node" "Group 1" "Group 2" "Similarity", one row per
// merge, a blank row, then the same for the columns. A member that an
// earlier step k merged is written " Node k" (the latest such step), else
// " " + its name.
std::vector<std::array<std::string, 4>> HeatStatisticsRows(const HeatAxisClustering& rows,
                                                           const HeatAxisClustering& cols);

}  // namespace lexi
