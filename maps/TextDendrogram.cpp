/*
 * Draws an agglomeration run as text. A column is first fixed wide enough for the names. Each
 * merge step then gets a tree column from its step number or merge value, and dashes, plus signs
 * and bars are drawn on the rows of the two merged clusters. Last comes a scale line.
 */
#include "maps/TextDendrogram.h"

#include <algorithm>
#include <cmath>

namespace lexi {

namespace text_dendrogram_detail {

constexpr int kLineWidth = 132;
constexpr int kMaxNameWidth = 30;

// The tree column of step t (0-based) before it is kept right of its parts.
int StepColumn(const ClusterSteps& steps, std::size_t t, int treeWidth, DendrogramColumns columns) {
  // W - 2 spans columns 1 to W - 1, leaving column 0 for the leaves.
  const double span = treeWidth - 2;
  if (columns == DendrogramColumns::ByStep) {
    // At least 1 so a single merge does not divide by zero; with W = 101 and 50 merges, step t =
    // 49 lands at 1 + round(49 × 99 / 49) = 100 = W - 1.
    const double last = std::max<double>(static_cast<double>(steps.Merges.size()) - 1, 1);
    return 1 + static_cast<int>(std::lround(static_cast<double>(t) * span / last));
  }
  const double v = std::clamp(steps.MergeValues[t], 0.0, 1.0);
  return 1 + static_cast<int>(std::lround((1.0 - v) * span));
}

// The scale line: left under tree column 1, right ending at the last one.
std::string ScaleLine(int nameWidth, int treeWidth, const std::string& left, const std::string& right) {
  std::string line(static_cast<std::size_t>(nameWidth + 1 + treeWidth), ' ');
  const std::size_t treeStart = static_cast<std::size_t>(nameWidth + 1);
  // The right label is written last, so it covers the left label where the two overlap.
  line.replace(treeStart + 1, left.size(), left);
  const std::size_t rightStart = line.size() - right.size();
  line.replace(rightStart, right.size(), right);
  return line;
}

}  // namespace text_dendrogram_detail

std::vector<std::string> TextDendrogramLines(const std::vector<std::string>& names, const ClusterSteps& steps,
                                             const std::vector<int>& leafOrder, DendrogramColumns columns) {
  using namespace text_dendrogram_detail;
  const int n = static_cast<int>(leafOrder.size());
  std::size_t longest = 0;
  for (const std::string& name : names) longest = std::max(longest, name.size());
  const int nameWidth = static_cast<int>(std::min<std::size_t>(longest, kMaxNameWidth));
  const int treeWidth = kLineWidth - nameWidth - 1;

  // The tree, one row per leaf; a cluster's row is that of its first leaf,
  // which is the leaf of its label.
  std::vector<std::string> tree(static_cast<std::size_t>(n), std::string(static_cast<std::size_t>(treeWidth), ' '));
  // Indexed by 1-based item number: the row where that leaf stands in leaf order.
  std::vector<int> rowOf(static_cast<std::size_t>(n) + 1, 0);
  for (int r = 0; r < n; ++r) rowOf[static_cast<std::size_t>(leafOrder[static_cast<std::size_t>(r)])] = r;
  // -1 makes a leaf's dashes start at tree column 0.
  std::vector<int> end(static_cast<std::size_t>(n) + 1, -1);  // where each cluster's line stops
  for (std::size_t t = 0; t < steps.Merges.size(); ++t) {
    const auto a = static_cast<std::size_t>(steps.Merges[t].a);
    const auto b = static_cast<std::size_t>(steps.Merges[t].b);
    // The step stands at its own column, or further right at the end of either part, but never
    // past the last tree column.
    const int x = std::min(std::max({StepColumn(steps, t, treeWidth, columns), end[a], end[b]}), treeWidth - 1);
    const auto ra = static_cast<std::size_t>(rowOf[a]);
    const auto rb = static_cast<std::size_t>(rowOf[b]);
    for (std::size_t part : {a, b}) {
      std::string& row = tree[static_cast<std::size_t>(rowOf[part])];
      for (int c = end[part] + 1; c < x; ++c) row[static_cast<std::size_t>(c)] = '-';
      row[static_cast<std::size_t>(x)] = '+';
    }
    for (std::size_t r = std::min(ra, rb) + 1; r < std::max(ra, rb); ++r)
      if (tree[r][static_cast<std::size_t>(x)] == ' ') tree[r][static_cast<std::size_t>(x)] = '|';
    // The merged cluster carries on under a's number and row.
    end[a] = x;
  }

  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(n) + 1);
  for (int r = 0; r < n; ++r) {
    std::string name = names[static_cast<std::size_t>(leafOrder[static_cast<std::size_t>(r)] - 1)];
    // Pads short names and cuts longer ones to the name column.
    name.resize(static_cast<std::size_t>(nameWidth), ' ');
    std::string line = name + ' ' + tree[static_cast<std::size_t>(r)];
    // Trailing spaces are dropped; a line never ends in blanks.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
  }
  // A single leaf has no steps and gets no scale line.
  if (n >= 2) {
    const bool bySteps = columns == DendrogramColumns::ByStep;
    lines.push_back(ScaleLine(nameWidth, treeWidth, bySteps ? "1" : "1.0",
                              bySteps ? std::to_string(steps.Merges.size()) : "0.0"));
  }
  return lines;
}

}  // namespace lexi
