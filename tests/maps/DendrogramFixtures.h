#pragma once
// Small clusterings in the line formats of the clustering work files, and
// a fixed text measurer, for the dendrogram layout and its painter.
#include <algorithm>
#include <string>
#include <vector>

#include "maps/DendrogramLayout.h"
#include "maps/FontString.h"

namespace lexi::dendrogram_fixtures {

// 6 pixels a character (7 in bold); a text height of the font's pixel height
// (12 at 9 points), never below `minHeight`.
class FakeMeasurer : public TextMeasurer {
 public:
  explicit FakeMeasurer(double minHeight = 0) : minHeight_(minHeight) {}
  double Width(const FontSpec& font, std::string_view text) const override {
    return static_cast<double>(text.size()) * (font.bold ? 7 : 6);
  }
  double LineHeight(const FontSpec& font) const override { return std::max(minHeight_, -static_cast<double>(font.height)); }

 private:
  double minHeight_;
};

struct Clustering {
  std::vector<std::string> clusterFile, steps;
  std::vector<ClusterListEntry> clusters;
};

// s(1,2) = 0.8, s(1,3) = 0.2, s(2,3) = 0.4: (1, 2) at 0.8, then (1, 3) at
// 0.3; leaf order 1, 2, 3.
inline Clustering ThreeItems(const std::string& firstValue = "0.800") {
  return {{"3", "alpha", "beta", "gamma", "1 2", "1 3"},
          {"alpha\tbeta\t" + firstValue, "alpha\tgamma\t0.300"},
          {{"alpha", 1}, {"beta", 1}, {"gamma", 2}}};
}

// Twelve items cut into three clusters: P = {1,3,5,7,9,11} numbered 3,
// Q = {4,6,8,10,12} numbered 1, and item 2 alone, numbered 2. Leaf order
// (moving each second block after the first): 1 3 5 7 9 11 4 6 8 10 12 2.
inline Clustering TwelveItems() {
  const std::vector<std::string> names = {"apple", "bread", "cherry", "dough", "elder", "flour",
                                          "grape", "honey", "iris",  "jam",   "kiwi",  "zest"};
  const int leafOrder[] = {1, 3, 5, 7, 9, 11, 4, 6, 8, 10, 12, 2};
  const struct {
    int a, b;
    const char* value;
  } merges[] = {{1, 3, "0.950"}, {4, 6, "0.900"},  {5, 7, "0.850"}, {1, 5, "0.800"}, {8, 10, "0.750"}, {4, 8, "0.700"},
                {9, 11, "0.650"}, {1, 9, "0.600"}, {4, 12, "0.550"}, {1, 4, "0.300"}, {1, 2, "0.100"}};
  Clustering c;
  c.clusterFile.push_back("12");
  for (int item : leafOrder) c.clusterFile.push_back(names[static_cast<size_t>(item - 1)]);
  for (const auto& m : merges) {
    c.clusterFile.push_back(std::to_string(m.a) + " " + std::to_string(m.b));
    c.steps.push_back(names[static_cast<size_t>(m.a - 1)] + "\t" + names[static_cast<size_t>(m.b - 1)] + "\t" + m.value);
  }
  for (int i = 1; i <= 12; ++i) c.clusters.push_back({names[static_cast<size_t>(i - 1)], i == 2 ? 2.0 : (i % 2 ? 3.0 : 1.0)});
  return c;
}

// n leaves in a row, step t joining leaves t and t + 1 (a caterpillar of
// the leaf order, cheap to lay out at any size).
inline Clustering Row(int n) {
  Clustering c;
  c.clusterFile.push_back(std::to_string(n));
  for (int i = 1; i <= n; ++i) c.clusterFile.push_back("w" + std::to_string(i));
  for (int t = 1; t < n; ++t) {
    c.clusterFile.push_back(std::to_string(t) + " " + std::to_string(t + 1));
    c.steps.push_back("w" + std::to_string(t) + "\tw" + std::to_string(t + 1) + "\t" +
                      std::to_string(1.0 - static_cast<double>(t) / n).substr(0, 5));
  }
  for (int i = 1; i <= n; ++i) c.clusters.push_back({"w" + std::to_string(i), 1});
  return c;
}

inline std::optional<DendrogramLayout> Layout(const Clustering& c, const DendrogramOptions& o,
                                              const TextMeasurer& m, std::string& error) {
  return LayoutDendrogram(c.clusterFile, c.steps, c.clusters, o, m, error);
}

}  // namespace lexi::dendrogram_fixtures
