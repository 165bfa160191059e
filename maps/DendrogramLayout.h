#pragma once
// The dendrogram as geometry, without Qt: item labels right-aligned in a
// column at the left, coloured by cluster along the leaf order, one bracket
// a step to the right of them (placed by step number or by similarity), the
// similarity axis, the title and the note on removed items. The painter in
// maps/ui draws any band of it, so a tall tree is never held as one bitmap.
//
// Input: the cluster file lines and the step lines of a clustering (their
// layout in maps/ClusterLines.h) and the cluster list: the n item names in
// item order, each with its cluster number (1..k). Text is measured through
// a TextMeasurer: the window passes the metrics of "Arial", tests a fake.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "maps/ChartGeometry.h"
#include "platform/PlatformColor.h"

namespace lexi {

struct ClusterListEntry {
  std::string name;
  double cluster = 0;
};

struct DendrogramOptions {
  int clusterCount = 0;    // k: the tree is cut into k clusters
  int fontSize = 9;        // points; made smaller for very tall trees
  bool bySimilarity = false;
  std::string title;
  std::string searchWords;  // ";word;word;": each word preceded by ";", one ";" at the end
  bool reduce = false;      // leave out the merges above the cut and the items left single
  int controlWidth = 0, controlHeight = 0;
  char decimalSeparator = '.';  // of the axis labels
  // The item (1-based, in cluster-list order) of each leaf of the cluster
  // file, in leaf order, when the caller knows it: rows are then matched
  // with their items, not with their labels (two items may share a label),
  // and the layout tells the item of each drawn row.
  std::vector<int> leafItems;
};

struct DendrogramPoint {
  int x = 0, y = 0;
  friend bool operator==(const DendrogramPoint&, const DendrogramPoint&) = default;
};

struct DendrogramLabel {
  std::string text;
  int left = 0, top = 0, width = 0, height = 0;  // the text right-aligned to left + width
  Rgb color;
  bool bold = false;
};

// A bracket: from a's link end across to x, down to b's row, back to b's
// link end.
struct DendrogramLink {
  std::array<DendrogramPoint, 4> points;
  Rgb color;
  int penWidth = 1;
  bool dotted = false;
  int Top() const { return std::min(points[0].y, points[3].y); }
  int Bottom() const { return std::max(points[0].y, points[3].y); }
};

struct DendrogramText {
  std::string text;
  int left = 0, top = 0, width = 0, height = 0;
  bool bold = false;
};

struct DendrogramAxis {
  int y = 0, left = 0, right = 0;
  int tickLength = 0;
  std::array<int, 6> tickX{};
  std::array<DendrogramText, 6> tickLabels;
};

struct DendrogramLayout {
  int width = 0, height = 0;   // the picture
  int fontSize = 0;            // after the shrink for tall trees
  int lineHeight = 0;          // h: one label row
  int labelWidth = 0;          // where the links start (returned to the window)
  std::vector<DendrogramLabel> labels;  // in leaf order, row i + 1 at y = (i + 1) x h
  std::vector<DendrogramLink> links;    // in step order
  std::optional<DendrogramText> title;
  std::optional<DendrogramAxis> axis;   // by similarity only
  std::optional<DendrogramText> note;   // "<n> SINGLE WORD CLUSTERS REMOVED"
  int removedItems = 0;
  // The cluster file lines as drawn: reduced and renumbered when items
  // were removed. The click handlers read the names from here.
  std::vector<std::string> drawnClusterLines;
  // With DendrogramOptions::leafItems: the item of each drawn row, in row
  // order (row i is drawnItems[i - 1]); empty otherwise.
  std::vector<int> drawnItems;
};

// The layout, or nullopt with `error` naming the line at fault; the lists
// passed in are not changed.
std::optional<DendrogramLayout> LayoutDendrogram(const std::vector<std::string>& clusterFileLines,
                                                 const std::vector<std::string>& stepLines,
                                                 const std::vector<ClusterListEntry>& clusterList,
                                                 const DendrogramOptions& options, const TextMeasurer& measurer,
                                                 std::string& error);

// The 20 cluster colours by number mod 20; the number is truncated first
// and a negative number takes the colour of 0.
Rgb ClusterColor(double clusterNumber);

// The leaf row (1-based, as drawn) nearest to a picture row: rows sit at
// y = row x lineHeight. The caller checks the row against the leaves.
int DendrogramRowAt(int pictureY, int lineHeight);

// The index of the item equal to s (case counts), -1 when absent.
int IndexOfExactString(const std::vector<std::string>& list, const std::string& s);

// The merge lines "a b" of cluster file lines rewritten from item numbers
// of the full cluster list to 1-based positions in the reduced one
// (kept[i] = the position of item i + 1, 0 when removed). False with the
// error when a merge names a removed item.
bool RemapClusterSteps(std::vector<std::string>& clusterFileLines, size_t firstMergeLine,
                       const std::vector<int>& kept, std::string& error);

}  // namespace lexi
