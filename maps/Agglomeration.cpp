#include "maps/Agglomeration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/NumberFormat.h"
#include "maps/HugePageBlock.h"

namespace lexi {

namespace agglomeration_detail {

// The start value of a step's search.
double StartValue(MergeOrder order) { return order == MergeOrder::LargestFirst ? -10000.0 : 100000.0; }

// A cell that takes the best's place: greater than or equal (largest
// first), less than or equal (smallest first).
template <MergeOrder order>
inline bool AtLeastAsGood(double cell, double best) {
  if constexpr (order == MergeOrder::LargestFirst)
    return cell >= best;
  else
    return cell <= best;
}

void ReportProgress(const ClusterProgress& progress, int t, int n) {
  if (progress && t % 2 == 1) progress(static_cast<double>(t) / (n - 1) * 100.0);
}

// The fast version. Row i and column i stay item i's for the whole run; a
// cluster lives in the row of its label, and the live labels in increasing
// order are the order of the literal version's shrinking matrix. Only the
// cells above the diagonal are kept, row after row. The cells of a label
// that was merged away become NaN, which no comparison takes, so a row's
// search runs over its cells without looking up which labels live.
template <MergeOrder order>
class RowBestAgglomeration {
 public:
  RowBestAgglomeration(SingleMatrix& similarity, int n) : n_(n) {
    rowStart_.resize(static_cast<std::size_t>(n) + 1);
    int64_t base = 0;
    for (int i = 1; i <= n; ++i) {
      rowStart_[static_cast<std::size_t>(i)] = base - (i + 1);
      base += n - i;
    }
    cells_ = MakeHugePageArray<float>(static_cast<std::size_t>(base));
    for (int i = 1; i < n; ++i) {
      const float* row = similarity.RowCells(i);
      std::copy(row + i, row + n, cells_.get() + (rowStart_[static_cast<std::size_t>(i)] + i + 1));
    }
    next_.resize(static_cast<std::size_t>(n) + 2);
    prev_.resize(static_cast<std::size_t>(n) + 2);
    for (int i = 0; i <= n + 1; ++i) {
      next_[static_cast<std::size_t>(i)] = i + 1;
      prev_[static_cast<std::size_t>(i)] = i - 1;
    }
    sizes_.assign(static_cast<std::size_t>(n) + 1, 1);
    partner_.assign(static_cast<std::size_t>(n) + 1, 0);
    partnerValue_.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    for (int i = 1; i <= n; ++i) SearchRow(i);
  }

  ClusterSteps Run(const ClusterProgress& progress) {
    ClusterSteps steps;
    steps.Merges.reserve(static_cast<std::size_t>(n_ - 1));
    steps.MergeValues.reserve(static_cast<std::size_t>(n_ - 1));
    for (int t = 1; t <= n_ - 1; ++t) {
      ReportProgress(progress, t, n_);
      auto [a, b, value] = BestPair();
      steps.Merges.push_back({a, b});
      steps.MergeValues.push_back(value);
      Merge(a, b);
    }
    return steps;
  }

 private:
  float& Cell(int i, int j) {  // i < j
    return cells_[static_cast<std::size_t>(rowStart_[static_cast<std::size_t>(i)] + j)];
  }
  int Next(int i) const { return next_[static_cast<std::size_t>(i)]; }

  // Row i's best partner among the live labels above it: the last one in
  // increasing order whose cell is at least as good (0 when none is). The
  // row is read from its end, so the first of equal cells found is the one
  // to keep. When no cell of the row can be better than bound (the row's
  // best before a merge that took its partner or made that cell worse:
  // a group average never leaves the range of its two cells), the first
  // cell equal to bound ends the search; on rows full of equal values that
  // comes after a few cells.
  void SearchRow(int i, float bound = std::numeric_limits<float>::quiet_NaN()) {
    double best = StartValue(order);
    int partner = 0;
    const float* row = cells_.get() + (rowStart_[static_cast<std::size_t>(i)] + i + 1);
    for (int k = n_ - i - 1; k >= 0; --k) {
      const float c = row[k];
      if (partner == 0 ? AtLeastAsGood<order>(c, best) : c != best && AtLeastAsGood<order>(c, best)) {
        best = c;
        partner = i + 1 + k;
        if (c == bound) break;
      }
    }
    partner_[static_cast<std::size_t>(i)] = partner;
    partnerValue_[static_cast<std::size_t>(i)] = partner ? static_cast<float>(best) : 0.0f;
  }

  // The last row in increasing order whose best is at least as good as the
  // best so far: the literal scan's choice.
  ClusterPair BestPair() {
    double best = StartValue(order);
    int a = 0;
    for (int i = Next(0); i <= n_; i = Next(i)) {
      if (partner_[static_cast<std::size_t>(i)] == 0) continue;
      const double v = partnerValue_[static_cast<std::size_t>(i)];
      if (AtLeastAsGood<order>(v, best)) {
        best = v;
        a = i;
      }
    }
    if (a != 0) return {a, partner_[static_cast<std::size_t>(a)], best};
    // Nothing qualified: the last pair, as the scan takes it.
    const int b = prev_[static_cast<std::size_t>(n_) + 1];
    const int last = prev_[static_cast<std::size_t>(b)];
    return {last, b, Cell(last, b)};
  }

  // One pass over the live rows: the group averages go into row and column
  // a, column b dies, and each row above b takes its new best partner. All
  // a row's changed cells lie in columns a and b, which its own turn sets,
  // so its search sees them final. Row a, whose cells change along the
  // whole pass, is searched after it.
  void Merge(int a, int b) {
    const int sa = sizes_[static_cast<std::size_t>(a)];
    const int sb = sizes_[static_cast<std::size_t>(b)];
    for (int i = Next(0); i <= n_; i = Next(i)) {
      if (i == a || i == b) continue;
      float& ia = i < a ? Cell(i, a) : Cell(a, i);
      if (i > b) {
        ia = GroupAverage(ia, Cell(b, i), sa, sb);
        continue;
      }
      float& ib = Cell(i, b);
      ia = GroupAverage(ia, ib, sa, sb);
      ib = std::numeric_limits<float>::quiet_NaN();
      UpdateBest(i, a, b);
    }
    Cell(a, b) = std::numeric_limits<float>::quiet_NaN();
    sizes_[static_cast<std::size_t>(a)] = sa + sb;
    next_[static_cast<std::size_t>(prev_[static_cast<std::size_t>(b)])] = Next(b);
    prev_[static_cast<std::size_t>(Next(b))] = prev_[static_cast<std::size_t>(b)];
    partner_[static_cast<std::size_t>(b)] = 0;
    SearchRow(a);
  }

  // Row i (i < b, i <> a) after a and b merged: only a best partner that
  // was a or b, or the new cell against a, can change its best.
  void UpdateBest(int i, int a, int b) {
    int& partner = partner_[static_cast<std::size_t>(i)];
    float& value = partnerValue_[static_cast<std::size_t>(i)];
    if (partner == b) {
      SearchRow(i, value);
    } else if (i < a) {
      const float v = Cell(i, a);
      if (partner == a) {
        if (AtLeastAsGood<order>(v, value))
          value = v;
        else
          SearchRow(i, value);
      } else if (partner == 0 ? AtLeastAsGood<order>(v, StartValue(order))
                              : (v != value && AtLeastAsGood<order>(v, value)) || (v == value && a > partner)) {
        partner = a;
        value = v;
      }
    }
  }

  int n_;
  std::vector<int64_t> rowStart_;  // cell (i, j), i < j, is cells_[rowStart_[i] + j]
  HugePageArray<float> cells_;
  std::vector<int> next_, prev_;   // the live labels, 0 and n + 1 bounding them
  std::vector<int> sizes_;
  std::vector<int> partner_;       // each live row's best partner, 0 for none
  std::vector<float> partnerValue_;
};

template <MergeOrder order>
ClusterPair FindPair(ShrinkingClusters& c) {
  double best = StartValue(order);
  ClusterPair found;
  for (int a = 1; a <= c.m; ++a)
    for (int b = a + 1; b <= c.m; ++b) {
      const double cell = c.Similarity.Get(a, b);
      if (AtLeastAsGood<order>(cell, best)) {
        best = cell;
        found = {a, b, cell};
      }
    }
  if (found.a == 0 && c.m >= 2) found = {c.m - 1, c.m, c.Similarity.Get(c.m - 1, c.m)};
  return found;
}

}  // namespace agglomeration_detail

float GroupAverage(float sia, float sib, int sizeA, int sizeB) {
  const double sa = sizeA;
  const double sb = sizeB;
  return static_cast<float>((sa * sia + sb * sib) / (sa + sb));
}

ClusterSteps AgglomerateClusters(SingleMatrix& similarity, int n, MergeOrder order, const ClusterProgress& progress) {
  using namespace agglomeration_detail;
  if (n < 2) return {};
  if (order == MergeOrder::LargestFirst) return RowBestAgglomeration<MergeOrder::LargestFirst>(similarity, n).Run(progress);
  return RowBestAgglomeration<MergeOrder::SmallestFirst>(similarity, n).Run(progress);
}

ClusterPair FindMaxSimilarityPair(ShrinkingClusters& clusters) {
  return agglomeration_detail::FindPair<MergeOrder::LargestFirst>(clusters);
}

ClusterPair FindMinSimilarityPair(ShrinkingClusters& clusters) {
  return agglomeration_detail::FindPair<MergeOrder::SmallestFirst>(clusters);
}

void MergeClusterPair(ShrinkingClusters& c, const ClusterPair& pair) {
  const int a = pair.a;
  const int b = pair.b;
  const int sa = c.Sizes[static_cast<std::size_t>(a - 1)];
  const int sb = c.Sizes[static_cast<std::size_t>(b - 1)];
  SingleMatrix& s = c.Similarity;
  for (int i = 1; i <= c.m; ++i) {
    s.Put(i, a, GroupAverage(s.Get(i, a), s.Get(i, b), sa, sb));
    s.Put(a, i, s.Get(i, a));
  }
  s.DeleteColumn(b, c.m, c.m - 1);
  s.DeleteRow(b, c.m, c.m - 1);
  c.Sizes[static_cast<std::size_t>(a - 1)] = sa + sb;
  c.Sizes.erase(c.Sizes.begin() + (b - 1));
  c.Labels.erase(c.Labels.begin() + (b - 1));
  --c.m;
}

ClusterSteps AgglomerateClustersByScan(SingleMatrix similarity, int n, MergeOrder order,
                                       const ClusterProgress& progress) {
  ClusterSteps steps;
  if (n < 2) return steps;
  ShrinkingClusters c{std::move(similarity), {}, std::vector<int>(static_cast<std::size_t>(n), 1), n};
  for (int i = 1; i <= n; ++i) c.Labels.push_back(i);
  for (int t = 1; t <= n - 1; ++t) {
    agglomeration_detail::ReportProgress(progress, t, n);
    const ClusterPair p = order == MergeOrder::LargestFirst ? FindMaxSimilarityPair(c) : FindMinSimilarityPair(c);
    steps.Merges.push_back({c.Labels[static_cast<std::size_t>(p.a - 1)], c.Labels[static_cast<std::size_t>(p.b - 1)]});
    steps.MergeValues.push_back(p.value);
    MergeClusterPair(c, p);
  }
  return steps;
}

std::vector<int> OrderDendrogramLeaves(const std::vector<ClusterMerge>& merges, int n) {
  std::vector<int> order(static_cast<std::size_t>(std::max(n, 0)));
  std::vector<int> size(static_cast<std::size_t>(std::max(n, 0)) + 1, 1);
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  for (const ClusterMerge& m : merges) {
    const auto a = std::find(order.begin(), order.end(), m.a);
    const auto blockA = a + size[static_cast<std::size_t>(m.a)];
    const auto b = std::find(blockA, order.end(), m.b);
    const auto blockB = b + size[static_cast<std::size_t>(m.b)];
    std::rotate(blockA, b, blockB);
    size[static_cast<std::size_t>(m.a)] += size[static_cast<std::size_t>(m.b)];
  }
  return order;
}

int DefaultClusterCount(const std::vector<double>& mergeValues, int n) {
  if (mergeValues.empty()) return 1;
  const double threshold = std::fabs(mergeValues.front() - mergeValues.back()) / 2.5;
  const int below = static_cast<int>(
      std::count_if(mergeValues.begin(), mergeValues.end(), [&](double v) { return v < threshold; }));
  return std::max(std::min(below, n / 4), 1);
}

std::vector<std::string> ClusterStepTexts(const ClusterSteps& steps, const std::vector<std::string>& names,
                                          bool unclamped) {
  std::vector<std::string> lines;
  lines.reserve(steps.Merges.size());
  for (std::size_t t = 0; t < steps.Merges.size(); ++t) {
    double v = steps.MergeValues[t];
    if (!unclamped && v > 1.0) v = 1.0;
    const ClusterMerge& m = steps.Merges[t];
    lines.push_back(names[static_cast<std::size_t>(m.a - 1)] + '\t' + names[static_cast<std::size_t>(m.b - 1)] +
                    '\t' + FormatFixed(v, 3));
  }
  return lines;
}

namespace {
int MembershipRoot(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}
}  // namespace

std::vector<int> ClusterMembership(int n, const std::vector<ClusterMerge>& merges, const std::vector<int>& leafOrder,
                                   int k) {
  std::vector<int> cluster(static_cast<size_t>(std::max(n, 0)), 1);
  if (k <= 1 || n <= 0) return cluster;
  std::vector<int> parent(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) parent[static_cast<size_t>(i)] = i;
  const int joins = std::max(0, std::min(n - k, static_cast<int>(merges.size())));
  for (int t = 0; t < joins; ++t) {
    const ClusterMerge& m = merges[static_cast<size_t>(t)];
    const int a = MembershipRoot(parent, m.a), b = MembershipRoot(parent, m.b);
    parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
  }
  std::vector<int> numberOf(static_cast<size_t>(n) + 1, 0);
  int next = 0;
  auto number = [&](int item) {
    int& nr = numberOf[static_cast<size_t>(MembershipRoot(parent, item))];
    if (nr == 0) nr = ++next;
    cluster[static_cast<size_t>(item - 1)] = nr;
  };
  if (leafOrder.empty()) {
    for (int item = 1; item <= n; ++item) number(item);
  } else {
    for (int item : leafOrder) number(item);
  }
  return cluster;
}

std::string ClusterMembersAsSearchWords(const std::vector<std::string>& names, const std::vector<int>& leafOrder,
                                        const std::vector<int>& clusters, int item) {
  if (item < 1 || item > static_cast<int>(names.size()) || clusters.size() < names.size()) return {};
  const int cluster = clusters[static_cast<size_t>(item - 1)];
  std::string words = ";";
  for (int leaf : leafOrder)
    if (clusters[static_cast<size_t>(leaf - 1)] == cluster) words += names[static_cast<size_t>(leaf - 1)] + ";";
  return words;
}

std::vector<std::string> ClusterFileLinesOf(const std::vector<std::string>& names, const ClusterSteps& steps,
                                            const std::vector<int>& leafOrder) {
  std::vector<std::string> lines;
  lines.reserve(names.size() + steps.Merges.size() + 1);
  lines.push_back(std::to_string(names.size()));
  for (int item : leafOrder) lines.push_back(names[static_cast<size_t>(item - 1)]);
  for (const ClusterMerge& mg : steps.Merges) lines.push_back(std::to_string(mg.a) + " " + std::to_string(mg.b));
  return lines;
}

}  // namespace lexi
