/*
 * Turns a keyword-by-group crosstab into the percentages the heat map shows, maps them through a
 * scale to heats 0..100 and then to RGB colours, and builds the legend texts. For clustering,
 * NormalisedProfiles divides each column by its total, CosineSimilarities turns the profiles into
 * a cosine matrix block by block with Eigen, and ClusterHeatAxis agglomerates that matrix, orders
 * the leaves and writes the step and tree lines. SetClusterColor, HeatClusterList,
 * ClusterSearchWords, LeafPermutation and HeatStatisticsRows all read a HeatAxisClustering, so
 * ClusterHeatAxis must run first. HeatRowOrder orders rows that are not clustered.
 */
#include "maps/HeatMap.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/NumberFormat.h"
#include "engine/WordLists.h"
#include "maps/ClusterStatistics.h"

namespace lexi {

namespace heatmap_impl {

// std::lround rounds halves away from zero, so 127.5 becomes 128.
int Round(double v) { return static_cast<int>(std::lround(v)); }

// Wraps any int into 0..255, negatives included: -1 gives 255 and 256 gives 0.
uint8_t Byte(int v) { return static_cast<uint8_t>(((v % 256) + 256) % 256); }

Rgb Color(int r, int g, int b) { return Rgb{Byte(r), Byte(g), Byte(b)}; }

// Rows of the profile matrix multiplied in blocks, so the product never
// needs more than a block of double cells beside the single-precision
// result.
constexpr int kCosineBlock = 512;

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// One axis's part of the statistics page.
void AppendStatistics(std::vector<std::array<std::string, 4>>& out, const char* heading,
                      const HeatAxisClustering& axis) {
  out.push_back({heading, "", "", ""});
  out.push_back({"", "", "", ""});
  out.push_back({"Node", "Group 1", "Group 2", "Similarity"});
  std::vector<std::string> first, second;
  // StepMemberTexts fills one text per merge into each list, indexed like Merges; the table
  // numbers its nodes from 1.
  StepMemberTexts(axis.names, axis.steps.Merges, first, second);
  for (size_t t = 0; t < axis.steps.Merges.size(); ++t)
    out.push_back({std::to_string(t + 1), first[t], second[t], FormatFixed(axis.steps.MergeValues[t], 3)});
}

}  // namespace heatmap_impl

using namespace heatmap_impl;

// ---- The table ----

double RaiseHeatMaximum(double largest) {
  // Raised when its whole part is above 5: 5.2 stays (a rounded-up 6 would
  // waste a sixth of a small scale), 7.2 becomes 8.
  if (std::floor(largest) > 5 && largest != std::floor(largest)) return std::floor(largest) + 1;
  return largest;
}

// Each cell is its count as a percent of its column's total: a count of 3 in a group totalling 12
// gives 25. The largest cell, raised by RaiseHeatMaximum, becomes the maximum.
HeatValues ComputeHeatValues(const HeatMapInput& input) {
  HeatValues v;
  v.rows = input.rows;
  v.cols = input.cols;
  v.cells.assign(static_cast<size_t>(input.rows) * static_cast<size_t>(input.cols), 0.0);
  // Starting at 0 keeps the maximum at 0 or above, even when every group's total is 0.
  double largest = 0;
  for (int c = 0; c < input.cols; ++c) {
    const double total = input.totals[static_cast<size_t>(c)];
    // A group without cases or words has no share to show.
    if (total == 0) continue;
    for (int r = 0; r < input.rows; ++r) {
      const double x = input.Count(r, c) / total * 100;
      v.cells[static_cast<size_t>(r) * static_cast<size_t>(input.cols) + c] = x;
      largest = std::max(largest, x);
    }
  }
  v.maximum = RaiseHeatMaximum(largest);
  return v;
}

std::string HeatMapCaption(bool caseOccurrence) {
  return caseOccurrence ? "Heatmap on case occurrence" : "Heatmap on keyword frequency";
}

// ---- Scale, colours and legend ----

HeatScale ComputeHeatScale(double minimum, double maximum, int minVal, int maxVal) {
  // low and high cut the range by percents. For minimum 0, maximum 8, minVal 10 and maxVal 60: low
  // = 0.8, high = 0.8 + 8 x 50 / 100 = 4.8, factor = 100 / 4 = 25.
  HeatScale s;
  s.minimum = minimum;
  s.maximum = maximum;
  s.low = (maximum - minimum) * minVal / 100 + minimum;
  s.high = s.low + (maximum - minimum) * (maxVal - minVal) / 100;
  // factor stays 0 for an empty range; HeatOf tests for that case and does not use it.
  s.factor = s.high > s.low ? 100 / (s.high - s.low) : 0;
  return s;
}

double HeatOf(double value, const HeatScale& scale) {
  // The negated test also catches NaN bounds. With the scale of the example above, a value of 2.8
  // gives (2.8 - 0.8) x 25 = 50, values under 0.8 give 0 and values over 4.8 give 100.
  if (!(scale.high > scale.low)) return value > scale.low ? 100 : 0;
  return std::clamp((value - scale.low) * scale.factor, 0.0, 100.0);
}

const std::array<const char*, 6>& HeatColorSchemes() {
  static const std::array<const char*, 6> items{"Monochrome (1)", "Monochrome (2)", "Multicolor (1)",
                                                "Multicolor (2)", "Multicolor (3)", "Gray scale"};
  return items;
}

// The factors 10.2 and 5.1 are applied as 102 / 10 and 51 / 10, so that a
// product that is exactly half-way (25 x 5.1) rounds as it should.
Rgb GetHeatColor(int scheme, double h) {
  switch (scheme) {
    // The scheme number is the index in HeatColorSchemes. Here red and green rise together up to h
    // = 50, then blue rises to 255 at h = 100.
    case 1:
      if (h <= 50) {
        const int v = Round(h / 50 * 255);
        return Color(v, v, 0);
      }
      return Color(255, 255, Round((h - 50) / 50 * 255));
    case 2:
      // For h = 12.5: 12.5 x 102 = 1275, / 10 = 127.5, rounded to 128. Each quarter of the heat
      // range moves one component across 0..255.
      if (h <= 25) return Color(0, 0, Round(h * 102 / 10));
      if (h <= 50) {
        const int g = Round((h - 25) * 102 / 10);
        return Color(g, g, 255);
      }
      if (h <= 75) return Color(255, 255, 255 - Round((h - 50) * 102 / 10));
      return Color(255, 255 - Round((h - 75) * 102 / 10), 0);
    case 3:
      // The test is strict here, so h = 50 already takes the second branch. For h = 25: 25 x 51 /
      // 10 = 127.5, giving green 128 and blue 127.
      if (h < 50) {
        const int g = Round(h * 51 / 10);
        return Color(0, g, 255 - g);
      }
      return Color(255, 255 - Round((h - 50) * 51 / 10), 0);
    case 4:
      // Green fades to 0 at h = 50, then red rises to 255 at h = 100.
      if (h <= 50) return Color(0, 255 - Round(h / 50 * 255), 0);
      return Color(Round((h - 50) / 50 * 255), 0, 0);
    case 5: {
      const int v = Round(h / 100 * 255);
      return Color(v, v, v);
    }
    // Index 0, and any number outside 1..5, takes this ramp.
    default: {
      const int v = Round(h / 100 * 255);
      return Color(v, v, 0);
    }
  }
}

std::array<std::string, 11> HeatLegendTexts(const HeatScale& scale, int minVal, int maxVal) {
  const double span = scale.maximum - scale.minimum;
  // Uses the maximum, not the span. For maximum 8, minVal 10 and maxVal 60: 8 x 50 / 1000 = 0.4 <
  // 0.6, so the texts get 2 decimals.
  const int decimals = scale.maximum * (maxVal - minVal) / 10.0 / 100.0 < 0.6 ? 2 : 1;
  std::array<std::string, 11> texts;
  for (int i = 1; i <= 11; ++i) {
    // Text i is low + (i - 1) tenths of the coloured part. With span 8, minVal 10 and maxVal 60
    // the step is 0.4, so the texts run from "0.80%" at i = 1 to "4.80%" at i = 11, which is high.
    const double v = span * (i - 1) * (maxVal - minVal) / 10.0 / 100.0 + scale.low;
    texts[static_cast<size_t>(i - 1)] = FormatFixed(v, decimals) + "%";
  }
  return texts;
}

// ---- Clustering ----

HeatProfiles NormalisedProfiles(const HeatMapInput& input, bool rows) {
  HeatProfiles p;
  p.n = rows ? input.rows : input.cols;
  p.m = rows ? input.cols : input.rows;
  p.values.assign(static_cast<size_t>(p.n) * static_cast<size_t>(p.m), 0.0);
  // With rows set, item r's profile runs over the groups. Otherwise the table is transposed and
  // item c is a group whose profile runs over the keywords. Columns with a total of 0 stay zero.
  for (int c = 0; c < input.cols; ++c) {
    const double total = input.totals[static_cast<size_t>(c)];
    if (total == 0) continue;
    for (int r = 0; r < input.rows; ++r) {
      const double x = input.Count(r, c) / total;
      const size_t at = rows ? static_cast<size_t>(r) * static_cast<size_t>(p.m) + c
                             : static_cast<size_t>(c) * static_cast<size_t>(p.m) + r;
      p.values[at] = x;
    }
  }
  return p;
}

SingleMatrix CosineSimilarities(const HeatProfiles& profiles, const HeatProgress& progress) {
  const int n = profiles.n, m = profiles.m;
  SingleMatrix s(n, n);
  if (n == 0) return s;
  // Reads the profile values in place as an n x m row-major matrix, without copying them.
  const Eigen::Map<const RowMatrix> x(profiles.values.data(), n, m);
  const Eigen::VectorXd norms = x.rowwise().norm();
  for (int top = 0; top < n; top += kCosineBlock) {
    const int count = std::min(kCosineBlock, n - top);
    // The block's rows against themselves and every later row (one
    // product); the cells below the diagonal are the mirror image.
    const RowMatrix g = x.middleRows(top, count) * x.middleRows(top, n - top).transpose();
    for (int i = 0; i < count; ++i) {
      const int row = top + i;
      float* cells = s.RowCells(row + 1);
      const double ni = norms[row];
      for (int j = row + 1; j < n; ++j) {
        const double d = ni * norms[j];
        // A zero norm on either side gives 0 instead of dividing by 0.
        const float v = d > 0 ? static_cast<float>(g(i, j - top) / d) : 0.0f;
        cells[j] = v;
        // RowCells takes a 1-based row and gives its cells 0-based, while Put takes 1-based row
        // and column.
        s.Put(j + 1, row + 1, v);
      }
      // The diagonal is set to 1 even for a profile of zeros.
      cells[row] = 1.0f;
    }
    // Progress is reported once per block. For n = 1200 the reports are about 42.7, 85.3 and 100.
    if (progress) progress(100.0 * (top + count) / n);
  }
  return s;
}

SingleMatrix CosineSimilarities(const HeatProfiles& profiles) { return CosineSimilarities(profiles, {}); }

HeatAxisClustering ClusterHeatAxis(const HeatProfiles& profiles, std::vector<std::string> names,
                                   const HeatProgress& similarityProgress, const HeatProgress& mergeProgress) {
  HeatAxisClustering axis;
  axis.names = std::move(names);
  const int n = profiles.n;
  // An axis this large keeps only its names: clustered stays false, and steps and leafOrder stay
  // empty.
  if (n > kMaxHeatClusterItems) return axis;
  axis.clustered = true;
  axis.similarity = CosineSimilarities(profiles, similarityProgress);
  axis.steps = AgglomerateClusters(axis.similarity, n, MergeOrder::LargestFirst, mergeProgress);
  axis.leafOrder = OrderDendrogramLeaves(axis.steps.Merges, n);
  axis.stepLines.reserve(axis.steps.Merges.size());
  for (size_t t = 0; t < axis.steps.Merges.size(); ++t) {
    const ClusterMerge& mg = axis.steps.Merges[t];
    // mg.a and mg.b are used here as 1-based indices into names.
    axis.stepLines.push_back(axis.names[static_cast<size_t>(mg.a - 1)] + '\t' +
                             axis.names[static_cast<size_t>(mg.b - 1)] + '\t' +
                             FormatFixed(axis.steps.MergeValues[t], 3, 10));
  }
  axis.treeLines = ClusterFileLinesOf(axis.names, axis.steps, axis.leafOrder);
  return axis;
}

std::vector<int> SetClusterColor(const HeatAxisClustering& axis, int k) {
  return ClusterMembership(axis.Count(), axis.steps.Merges, axis.leafOrder, k);
}

std::vector<ClusterListEntry> HeatClusterList(const HeatAxisClustering& axis, const std::vector<int>& clusters) {
  std::vector<ClusterListEntry> list;
  list.reserve(axis.names.size());
  for (size_t i = 0; i < axis.names.size(); ++i)
    list.push_back({axis.names[i], i < clusters.size() ? static_cast<double>(clusters[i]) : 1.0});
  return list;
}

std::string ClusterSearchWords(const HeatAxisClustering& axis, const std::vector<int>& clusters, int item) {
  return ClusterMembersAsSearchWords(axis.names, axis.leafOrder, clusters, item);
}

// ---- Orders ----

const std::array<const char*, 4>& HeatSortOrders() {
  static const std::array<const char*, 4> items{"Keyword", "Frequency", "Case occurrence", "Dictionary order"};
  return items;
}

std::vector<int> HeatRowOrder(const HeatMapInput& input, int sortOrder) {
  std::vector<int> order(static_cast<size_t>(input.rows));
  std::iota(order.begin(), order.end(), 0);
  // A row without slots sorts as if all of its slots were 0.
  auto slot = [&](int r, int which) {
    return static_cast<size_t>(r) < input.keywordSlots.size() ? input.keywordSlots[static_cast<size_t>(r)][which]
                                                                : 0.0;
  };
  // Case 1 uses slot index 0 and case 2 slot index 1, both descending. Case 3 uses slot index 2
  // ascending. Any other number sorts by keyword with CompareUserLocale. stable_sort keeps ties in
  // the table's order.
  switch (sortOrder) {
    case 1:
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return slot(a, 0) > slot(b, 0); });
      break;
    case 2:
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return slot(a, 1) > slot(b, 1); });
      break;
    case 3:
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return slot(a, 2) < slot(b, 2); });
      break;
    default:
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareUserLocale(input.keywords[static_cast<size_t>(a)], input.keywords[static_cast<size_t>(b)]) < 0;
      });
      break;
  }
  return order;
}

std::vector<int> LeafPermutation(const HeatAxisClustering& axis) {
  std::vector<int> order;
  // An unclustered axis has an empty leafOrder and gets the identity order.
  if (axis.leafOrder.empty()) {
    order.resize(axis.names.size());
    std::iota(order.begin(), order.end(), 0);
    return order;
  }
  order.reserve(axis.leafOrder.size());
  // Item numbers become 0-based: a leafOrder of {3, 1, 2} gives {2, 0, 1}.
  for (int item : axis.leafOrder) order.push_back(item - 1);
  return order;
}

// ---- Statistics page ----

std::vector<std::array<std::string, 4>> HeatStatisticsRows(const HeatAxisClustering& rows,
                                                           const HeatAxisClustering& cols) {
  // The rows section comes first and the columns section second, with one blank row between them.
  std::vector<std::array<std::string, 4>> out;
  AppendStatistics(out, "Clustering progress of rows", rows);
  out.push_back({"", "", "", ""});
  AppendStatistics(out, "Clustering progress of columns", cols);
  return out;
}

}  // namespace lexi
