// Group-average agglomeration: the worked examples and their ties in both
// orders, the fast version step for step against the literal scan, the
// tree and leaf order against scipy (tools/make_agglomeration_reference.py),
// the leaf-order property, the default number of clusters, the step lines
// and the text dendrograms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Sampling.h"
#include "maps/Agglomeration.h"
#include "maps/TextDendrogram.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace agglomeration_test {

// A symmetric n x n matrix from the cells above the diagonal, row by row.
SingleMatrix Symmetric(int n, const std::vector<float>& upper) {
  // The diagonal is set to 1 and `upper` is read in row order, so for n = 3 it holds s(1,2),
  // s(1,3), s(2,3). It must have n(n - 1) / 2 entries.
  SingleMatrix s(n, n);
  std::size_t k = 0;
  for (int i = 1; i <= n; ++i) {
    s.Put(i, i, 1.0f);
    for (int j = i + 1; j <= n; ++j) {
      s.Put(i, j, upper[k]);
      s.Put(j, i, upper[k]);
      ++k;
    }
  }
  return s;
}

// Builds a separate cell-by-cell copy, so the scan version can be given its own matrix while the
// fast version works from the original.
SingleMatrix Copy(SingleMatrix& s, int n) {
  SingleMatrix c(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) c.Put(i, j, s.Get(i, j));
  return c;
}

// n items with random cells: uniform, or tie-heavy (k / 10, k = 0..10).
SingleMatrix RandomMatrix(SplitMix64& rng, int n, bool ties) {
  std::vector<float> upper;
  // There are n(n - 1) / 2 cells above the diagonal. In the tie-heavy mode Next() % 11 gives
  // 0..10, so every cell is one of eleven values and equal pairs are common.
  for (int k = 0; k < n * (n - 1) / 2; ++k)
    upper.push_back(ties ? static_cast<float>(static_cast<int>(rng.Next() % 11) / 10.0)
                         : static_cast<float>(rng.Uniform()));
  return Symmetric(n, upper);
}

// The mean of two single-precision cells, rounded to a cell.
float Mean(float x, float y) { return static_cast<float>((static_cast<double>(x) + static_cast<double>(y)) / 2); }

// One hand-worked 3-item run: the merge order, the pairs merged, the value of each merge and the
// expected leaf order.
struct WorkedCase {
  const char* what;
  MergeOrder order;
  std::vector<float> upper;  // s(1,2), s(1,3), s(2,3)
  std::vector<ClusterMerge> merges;
  std::vector<float> values;
  std::vector<int> leaves;
};

TEST(Agglomeration, WorkedExamplesAndTiesInBothOrdersAndVersions) {
  using M = MergeOrder;
  const std::vector<WorkedCase> table = {
      {"largest first", M::LargestFirst, {0.8f, 0.2f, 0.4f}, {{1, 2}, {1, 3}}, {0.8f, Mean(0.2f, 0.4f)}, {1, 2, 3}},
      {"largest tie goes to the last pair", M::LargestFirst, {0.8f, 0.2f, 0.8f}, {{2, 3}, {1, 2}},
       {0.8f, Mean(0.8f, 0.2f)}, {1, 2, 3}},
      {"smallest first", M::SmallestFirst, {0.2f, 0.8f, 0.6f}, {{1, 2}, {1, 3}}, {0.2f, Mean(0.8f, 0.6f)}, {1, 2, 3}},
      {"smallest tie goes to the last pair", M::SmallestFirst, {0.1f, 0.5f, 0.1f}, {{2, 3}, {1, 2}},
       {0.1f, Mean(0.1f, 0.5f)}, {1, 2, 3}},
      {"b's block moves next to a", M::LargestFirst, {0.3f, 0.9f, 0.1f}, {{1, 3}, {1, 2}}, {0.9f, Mean(0.3f, 0.1f)},
       {1, 3, 2}},
  };
  for (const WorkedCase& c : table) {
    for (bool fast : {true, false}) {
      SingleMatrix s = Symmetric(3, c.upper);
      // The fast version takes the matrix by reference; the scan version is handed the matrix
      // itself by move, so each loop builds a fresh one.
      const ClusterSteps steps = fast ? AgglomerateClusters(s, 3, c.order) : AgglomerateClustersByScan(std::move(s), 3, c.order);
      const std::string what = std::string(c.what) + (fast ? " (fast)" : " (scan)");
      EXPECT_EQ(steps.Merges, c.merges) << what;
      ASSERT_EQ(steps.MergeValues.size(), c.values.size()) << what;
      for (std::size_t t = 0; t < c.values.size(); ++t)
        EXPECT_EQ(steps.MergeValues[t], static_cast<double>(c.values[t])) << what << " step " << t + 1;
      EXPECT_EQ(OrderDendrogramLeaves(steps.Merges, 3), c.leaves) << what;
    }
  }
  // (0.8f + 0.6f) / 2 lies half-way between two cells: the rounding goes
  // to the even one, above 0.7f.
  EXPECT_GT(Mean(0.8f, 0.6f), 0.7f);
  // A fresh matrix is used here because the loop's matrices were moved into the scan version.
  SingleMatrix s = Symmetric(3, {0.8f, 0.2f, 0.4f});
  AgglomerateClusters(s, 3, MergeOrder::LargestFirst);
  // The matrix handed in is left as it was.
  EXPECT_EQ(s.Get(1, 3), 0.2f);
  // Nothing for fewer than two items.
  SingleMatrix one = Symmetric(1, {});
  // With one item there is nothing to merge, and the leaf order is that single item.
  EXPECT_TRUE(AgglomerateClusters(one, 1, MergeOrder::LargestFirst).Merges.empty());
  EXPECT_EQ(OrderDendrogramLeaves({}, 1), std::vector<int>{1});
}

TEST(Agglomeration, FastVersionTakesTheStepsOfTheLiteralScan) {
  SplitMix64 rng(32);
  for (int k = 0; k < 100; ++k) {
    const bool ties = k >= 50;
    // Uniform matrices have 2..300 items; tie-heavy ones have 2..151, so the slow literal scan
    // stays cheap.
    const int n = 2 + static_cast<int>(rng.Next() % (ties ? 150 : 299));
    // Every fourth matrix uses the smallest-first order; the rest use largest-first.
    const MergeOrder order = k % 4 == 3 ? MergeOrder::SmallestFirst : MergeOrder::LargestFirst;
    SingleMatrix s = RandomMatrix(rng, n, ties);
    std::vector<double> progress;
    const ClusterSteps fast = AgglomerateClusters(s, n, order, [&](double p) { progress.push_back(p); });
    const ClusterSteps scan = AgglomerateClustersByScan(Copy(s, n), n, order);
    // Each run has exactly n - 1 merges. The fast merges and values must match the scan at every
    // step, which includes how ties are broken.
    ASSERT_EQ(fast.Merges.size(), static_cast<std::size_t>(n - 1));
    for (std::size_t t = 0; t < fast.Merges.size(); ++t) {
      ASSERT_EQ(fast.Merges[t], scan.Merges[t]) << "matrix " << k << " n " << n << " step " << t + 1;
      ASSERT_EQ(fast.MergeValues[t], scan.MergeValues[t]) << "matrix " << k << " step " << t + 1;
    }
    // Progress on the odd steps.
    ASSERT_EQ(progress.size(), static_cast<std::size_t>(n / 2));
    EXPECT_DOUBLE_EQ(progress.front(), 100.0 / (n - 1));
  }
}

// The reference tree: the cophenetic distance of two items is 1 - the
// merge value of the step that first puts them together.
TEST(Agglomeration, TreeAndLeafOrderMatchScipyAverageLinkage) {
  const int n = 150;
  SingleMatrix s(n, n);
  std::map<std::pair<int, int>, double> coph;
  std::vector<int> leaves(n);
  for (const auto& row : test::ReadFixtureCsv("maps/agglomeration.csv")) {
    const int i = std::stoi(row[1]), j = std::stoi(row[2]);
    if (row[0] == "S") {
      // The fixture stores each similarity as an integer over 8388608 (2^23), which is divided
      // back down to a float cell.
      const float v = static_cast<float>(std::stod(row[3]) / 8388608.0);
      s.Put(i, j, v);
      s.Put(j, i, v);
    } else if (row[0] == "coph") {
      coph[{i, j}] = std::stod(row[3]);
    } else {
      leaves[static_cast<std::size_t>(i - 1)] = j;
    }
  }
  ASSERT_EQ(coph.size(), static_cast<std::size_t>(n * (n - 1) / 2));
  const ClusterSteps steps = AgglomerateClusters(s, n, MergeOrder::LargestFirst);
  std::vector<int> clusterOf(n + 1);
  std::map<int, std::vector<int>> members;
  for (int i = 1; i <= n; ++i) members[i] = {i};
  int checked = 0;
  // `members` is keyed by cluster label. A merge keeps a's label and drops b's, so each item pair
  // across a and b is checked exactly once, giving n(n - 1) / 2 checks in all.
  for (std::size_t t = 0; t < steps.Merges.size(); ++t) {
    auto& a = members[steps.Merges[t].a];
    auto& b = members[steps.Merges[t].b];
    for (int x : a)
      for (int y : b) {
        EXPECT_NEAR(1.0 - steps.MergeValues[t], coph.at({std::min(x, y), std::max(x, y)}), 1e-6);
        ++checked;
      }
    a.insert(a.end(), b.begin(), b.end());
    members.erase(steps.Merges[t].b);
  }
  EXPECT_EQ(checked, n * (n - 1) / 2);
  // The leaf order must equal the fixture's order item for item, not just in the shape of the
  // tree.
  EXPECT_EQ(OrderDendrogramLeaves(steps.Merges, n), leaves);
}

TEST(Agglomeration, EveryClusterIsContiguousWithItsFirstPartFirst) {
  SplitMix64 rng(7);
  for (int k = 0; k < 40; ++k) {
    const int n = 2 + static_cast<int>(rng.Next() % 120);
    // A random tree: any two live labels, the smaller first.
    std::vector<int> live(n);
    for (int i = 0; i < n; ++i) live[i] = i + 1;
    std::vector<ClusterMerge> merges;
    while (live.size() > 1) {
      // y is drawn from the other live.size() - 1 indices and shifted past x, so the two picks
      // always differ.
      const std::size_t x = rng.Next() % live.size();
      std::size_t y = rng.Next() % (live.size() - 1);
      if (y >= x) ++y;
      const int a = std::min(live[x], live[y]), b = std::max(live[x], live[y]);
      merges.push_back({a, b});
      // Only the larger label is retired, matching the rule that a merge keeps the label of its
      // first part.
      live.erase(std::find(live.begin(), live.end(), b));
    }
    const std::vector<int> order = OrderDendrogramLeaves(merges, n);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // The leaf order must be a permutation of 1..n.
    for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i + 1);
    std::vector<int> position(n + 1);
    // `position` maps each item to its place in the leaf order.
    for (int p = 0; p < n; ++p) position[order[p]] = p;
    std::map<int, std::vector<int>> members;
    for (int i = 1; i <= n; ++i) members[i] = {i};
    for (const ClusterMerge& m : merges) {
      auto span = [&](const std::vector<int>& c) {
        int lo = n, hi = -1;
        for (int x : c) lo = std::min(lo, position[x]), hi = std::max(hi, position[x]);
        return std::pair{lo, hi};
      };
      const auto [aLo, aHi] = span(members[m.a]);
      const auto [bLo, bHi] = span(members[m.b]);
      // Before each merge, both parts must fill a run of positions as long as the part, with b's
      // run starting just after a's.
      ASSERT_EQ(aHi - aLo + 1, static_cast<int>(members[m.a].size())) << "tree " << k;
      ASSERT_EQ(bLo, aHi + 1) << "tree " << k;  // b's block right after a's
      ASSERT_EQ(bHi - bLo + 1, static_cast<int>(members[m.b].size())) << "tree " << k;
      members[m.a].insert(members[m.a].end(), members[m.b].begin(), members[m.b].end());
      members.erase(m.b);
    }
  }
}

TEST(Agglomeration, DefaultClusterCount) {
  struct Case {
    const char* what;
    int n;
    std::vector<double> values;
    int expected;
  };
  // This makes 19 merge values for n = 20: sixteen at 0.9, then 0.5, 0.3 and 0.1.
  std::vector<double> several(16, 0.9);
  several.insert(several.end(), {0.5, 0.3, 0.1});  // threshold 0.32: 0.3 and 0.1
  const std::vector<Case> table = {
      {"three items give one cluster, not 0", 3, {0.8, 0.3}, 1},
      {"no step below the threshold", 10, std::vector<double>(9, 0.5), 1},
      {"several clusters below the threshold", 20, several, 2},
      {"at most n div 4", 8, {0.9, 0.1, 0.1, 0.1, 0.1, 0.1, 0.0}, 2},
      {"smallest first: the distance of F and L", 9, {0.1, 0.2, 0.3, 0.3, 0.35, 0.8, 0.9, 1.1}, 2},
      {"no step at all", 1, {}, 1},
  };
  // Each case pairs a list of merge values and an item count with the cluster count
  // DefaultClusterCount must return for them.
  for (const Case& c : table) EXPECT_EQ(DefaultClusterCount(c.values, c.n), c.expected) << c.what;
}

TEST(Agglomeration, StepLinesNameTheItemsWithThreeDecimals) {
  ClusterSteps steps;
  steps.Merges = {{1, 2}, {1, 3}, {1, 4}, {1, 5}};
  steps.MergeValues = {1.25, 1.0 / 3, static_cast<double>(0.8f), -0.25};
  const std::vector<std::string> names = {"apple", "pear", "plum", "fig", "kiwi"};
  // With the flag false, 1.25 prints as 1.000 while -0.25 prints as is. With true, 1.25 prints as
  // 1.250. Every value gets three decimals.
  EXPECT_EQ(ClusterStepTexts(steps, names, false),
            (std::vector<std::string>{"apple\tpear\t1.000", "apple\tplum\t0.333", "apple\tfig\t0.800",
                                      "apple\tkiwi\t-0.250"}));
  EXPECT_EQ(ClusterStepTexts(steps, names, true)[0], "apple\tpear\t1.250");
}

// The text dendrograms of a small tree, compared with committed goldens
// that were checked by eye; the structural rules are checked on their own.
TEST(Agglomeration, TextDendrogramsMatchTheirGoldens) {
  struct Case {
    int n;
    std::vector<std::string> names;
    std::vector<float> upper;
    const char* golden;
  };
  SplitMix64 rng(12);
  std::vector<float> twelve;
  // There are 66 = 12 * 11 / 2 cells, each rounded to three decimals so the golden text is stable.
  for (int k = 0; k < 66; ++k) twelve.push_back(static_cast<float>(std::round(rng.Uniform() * 1000) / 1000));
  const std::vector<Case> table = {
      {3, {"alpha", "beta", "gamma"}, {0.8f, 0.2f, 0.4f}, "dendrogram3"},
      {12,
       {"economy", "election", "inflation", "jobs", "market", "minister", "parliament", "prices", "strike",
        "taxes", "a keyword longer than thirty characters", "vote"},
       twelve,
       "dendrogram12"},
  };
  for (const Case& c : table) {
    SingleMatrix s = Symmetric(c.n, c.upper);
    const ClusterSteps steps = AgglomerateClusters(s, c.n, MergeOrder::LargestFirst);
    const std::vector<int> leaves = OrderDendrogramLeaves(steps.Merges, c.n);
    for (const auto& [columns, suffix] :
         {std::pair{DendrogramColumns::ByStep, ".cl1"}, std::pair{DendrogramColumns::BySimilarity, ".cl2"}}) {
      const std::vector<std::string> lines = TextDendrogramLines(c.names, steps, leaves, columns);
      std::string text;
      for (const std::string& l : lines) text += l + "\n";
      EXPECT_EQ(text, test::ReadBytes(test::Fixture(std::string("maps/") + c.golden + suffix))) << c.golden << suffix << "\n" << text;
      // Each layout has one line per leaf plus one more line.
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.n) + 1);
      for (std::size_t r = 0; r < lines.size(); ++r) {
        EXPECT_LE(lines[r].size(), 132u);
        if (r < leaves.size()) {
          const std::string& name = c.names[static_cast<std::size_t>(leaves[r] - 1)];
          // Each leaf line starts with its item's name, cut to 30 characters. That is why the
          // longer keyword only has its first 30 characters checked.
          EXPECT_EQ(lines[r].substr(0, std::min<std::size_t>(name.size(), 30)), name.substr(0, 30));
        }
      }
      // One "+" per part of each step: two per step.
      std::size_t plus = 0;
      for (const std::string& l : lines) plus += static_cast<std::size_t>(std::count(l.begin(), l.end(), '+'));
      // The count is an upper bound, since a "+" may be shared or hidden where lines cross.
      EXPECT_LE(plus, 2 * steps.Merges.size());
    }
  }
}

}  // namespace agglomeration_test
}  // namespace lexi
