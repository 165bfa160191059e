// The heat map's table, colours, legend, similarities, clusterings, cuts,
// row orders and statistics rows.
#include "maps/HeatMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/NumberFormat.h"
#include "tests/maps/MapsFixtures.h"

namespace lexi {
namespace {

// A table of rows x cols counts with the given totals.
HeatMapInput Table(int rows, int cols, std::vector<double> counts, std::vector<double> totals) {
  // Counts are read row by row, cell (r, c) at r * cols + c, and totals hold one value per column;
  // the cell checks below trace this.
  HeatMapInput in;
  in.rows = rows;
  in.cols = cols;
  in.counts = std::move(counts);
  in.totals = std::move(totals);
  for (int r = 0; r < rows; ++r) {
    in.keywords.push_back("K" + std::to_string(r + 1));
    // Every slot starts as three zeros, so the sort orders tie on them unless a test sets its own
    // slots.
    in.keywordSlots.push_back({0, 0, 0});
  }
  for (int c = 0; c < cols; ++c) {
    // Headings and group names start out equal; a test that wants repeated labels overwrites
    // groupNames alone.
    in.headings.push_back("G" + std::to_string(c + 1));
    in.groupNames.push_back("G" + std::to_string(c + 1));
  }
  return in;
}

HeatAxisClustering Cluster(const HeatMapInput& in, bool rows) {
  // Rows are clustered by their keyword profiles and named by the keywords; columns by group
  // profiles and named by the group names.
  return ClusterHeatAxis(NormalisedProfiles(in, rows), rows ? in.keywords : in.groupNames);
}

// The cophenetic distance of every pair: 1 - the similarity of the merge
// that first joins them.
std::vector<std::vector<double>> Cophenetic(const HeatAxisClustering& axis) {
  const int n = axis.Count();
  std::vector<std::vector<double>> d(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0));
  // members[k] lists the items in the cluster that item k stands for; slot 0 stays unused because
  // merges number items from 1.
  std::vector<std::vector<int>> members(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) members[static_cast<size_t>(i)] = {i};
  // Each merge (a, b) sets 1 minus its similarity for every pair across the two clusters; those
  // pairs sat in different clusters until now, so each pair is set once, at the merge that first
  // joins it.
  for (size_t t = 0; t < axis.steps.Merges.size(); ++t) {
    auto& a = members[static_cast<size_t>(axis.steps.Merges[t].a)];
    auto& b = members[static_cast<size_t>(axis.steps.Merges[t].b)];
    for (int i : a)
      for (int j : b)
        d[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)] = d[static_cast<size_t>(j - 1)][static_cast<size_t>(i - 1)] =
            1 - axis.steps.MergeValues[t];
    // b's items move into a, so a later merge naming a covers the joined cluster, and b is left
    // empty.
    a.insert(a.end(), b.begin(), b.end());
    b.clear();
  }
  return d;
}

TEST(HeatMapColors, EachSchemeAtTheTableHeats) {
  struct Case {
    int scheme;
    double heat;
    Rgb rgb;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 0}},       {0, 25, {64, 64, 0}},      {0, 50, {128, 128, 0}},     {0, 50.01, {128, 128, 0}},
      {0, 75, {191, 191, 0}},  {0, 100, {255, 255, 0}},   {1, 0, {0, 0, 0}},          {1, 25, {128, 128, 0}},
      {1, 50, {255, 255, 0}},  {1, 50.01, {255, 255, 0}}, {1, 75, {255, 255, 128}},   {1, 100, {255, 255, 255}},
      {2, 0, {0, 0, 0}},       {2, 25, {0, 0, 255}},      {2, 50, {255, 255, 255}},   {2, 50.01, {255, 255, 255}},
      {2, 75, {255, 255, 0}},  {2, 100, {255, 0, 0}},     {3, 0, {0, 0, 255}},        {3, 25, {0, 128, 127}},
      {3, 50, {255, 255, 0}},  {3, 50.01, {255, 255, 0}}, {3, 75, {255, 127, 0}},     {3, 100, {255, 0, 0}},
      {4, 0, {0, 255, 0}},     {4, 25, {0, 127, 0}},      {4, 50, {0, 0, 0}},         {4, 50.01, {0, 0, 0}},
      {4, 75, {128, 0, 0}},    {4, 100, {255, 0, 0}},     {5, 0, {0, 0, 0}},          {5, 25, {64, 64, 64}},
      {5, 50, {128, 128, 128}}, {5, 50.01, {128, 128, 128}}, {5, 75, {191, 191, 191}}, {5, 100, {255, 255, 255}},
  };
  // Heat runs from 0 to 100; 50.01 gives the same colour as 50 in every scheme, so the bands round
  // to whole colour steps.
  for (const Case& c : cases) {
    const Rgb got = GetHeatColor(c.scheme, c.heat);
    EXPECT_EQ(got, c.rgb) << "scheme " << c.scheme << " heat " << c.heat << ": " << int(got.r) << "," << int(got.g)
                          << "," << int(got.b);
  }
  // A heat just past a boundary takes the next band's formula.
  EXPECT_EQ(GetHeatColor(2, 25.01), (Rgb{0, 0, 255}));
  // Just below 50, scheme 3 is still in its lower band and reaches pure green; at 50 it is already
  // yellow, so the colour jumps at the band edge.
  EXPECT_EQ(GetHeatColor(3, 49.99), (Rgb{0, 255, 0}));
  EXPECT_STREQ(HeatColorSchemes()[1], "Monochrome (2)");
}

TEST(HeatMapTable, CellsMaximumAndCaption) {
  // Two groups of 200 and 50 words and one of none.
  const HeatMapInput in = Table(2, 3, {10, 1, 0, 4, 3, 0}, {200, 50, 0});
  // Each cell is count / column total * 100.
  const HeatValues v = ComputeHeatValues(in);
  // 10 of 200 words is 5 %.
  EXPECT_DOUBLE_EQ(v.At(0, 0), 5.0);
  // 3 of 50 words is 6 %, the table's largest cell.
  EXPECT_DOUBLE_EQ(v.At(1, 1), 6.0);
  EXPECT_DOUBLE_EQ(v.At(0, 2), 0.0);  // total 0: no infinity, no NaN
  EXPECT_DOUBLE_EQ(v.maximum, 6.0);   // whole: stays
  for (double x : v.cells) EXPECT_TRUE(std::isfinite(x));

  // The maximum stays as it is up to 6 and when it is whole; above 6 a fraction is raised to the
  // next whole number: 7.2 gives 8, 6.01 gives 7, while 5.9 and 5.2 stay.
  EXPECT_DOUBLE_EQ(RaiseHeatMaximum(5.2), 5.2);
  EXPECT_DOUBLE_EQ(RaiseHeatMaximum(7.2), 8.0);
  EXPECT_DOUBLE_EQ(RaiseHeatMaximum(7.0), 7.0);
  EXPECT_DOUBLE_EQ(RaiseHeatMaximum(5.0), 5.0);
  EXPECT_DOUBLE_EQ(RaiseHeatMaximum(5.9), 5.9);
  EXPECT_DOUBLE_EQ(RaiseHeatMaximum(6.01), 7.0);
  EXPECT_DOUBLE_EQ(RaiseHeatMaximum(0.4), 0.4);
  // The flag picks the caption: false for keyword frequency, true for case occurrence.
  EXPECT_EQ(HeatMapCaption(false), "Heatmap on keyword frequency");
  EXPECT_EQ(HeatMapCaption(true), "Heatmap on case occurrence");
}

TEST(HeatMapScale, LegendTextsAndTheCutOfTheRange) {
  // Maximum 8: a tenth is 0.8, so one decimal.
  HeatScale s = ComputeHeatScale(0, 8, 0, 100);
  // The legend has eleven texts, one at each tenth of the range from 0 to 10 tenths.
  auto texts = HeatLegendTexts(s, 0, 100);
  EXPECT_EQ(texts[0], "0.0%");
  EXPECT_EQ(texts[1], "0.8%");
  EXPECT_EQ(texts[10], "8.0%");
  // Maximum 5.2: a tenth is 0.52 < 0.6, two decimals.
  s = ComputeHeatScale(0, 5.2, 0, 100);
  texts = HeatLegendTexts(s, 0, 100);
  EXPECT_EQ(texts[0], "0.00%");
  EXPECT_EQ(texts[10], "5.20%");
  // MinVal 50 MaxVal 100 on 0..8: the legend runs from 4 to 8.
  s = ComputeHeatScale(0, 8, 50, 100);
  texts = HeatLegendTexts(s, 50, 100);
  // The range 4..8 has a tenth of 0.4, under 0.6, so two decimals as with 5.2.
  EXPECT_EQ(texts[0], "4.00%");
  EXPECT_EQ(texts[10], "8.00%");

  // MinVal 99, MaxVal 100: only the top 1 % is coloured.
  s = ComputeHeatScale(0, 100, 99, 100);
  // low and high are the cut of the table's range: 99 % and 100 % of 0..100.
  EXPECT_DOUBLE_EQ(s.low, 99);
  EXPECT_DOUBLE_EQ(s.high, 100);
  // Values under low get heat 0 and values over high get 100; between them heat rises linearly, so
  // 99.5 is (99.5 - 99) / (100 - 99) * 100 = 50.
  EXPECT_DOUBLE_EQ(HeatOf(50, s), 0);
  EXPECT_DOUBLE_EQ(HeatOf(98.99, s), 0);
  EXPECT_NEAR(HeatOf(99.5, s), 50, 1e-9);
  EXPECT_DOUBLE_EQ(HeatOf(100, s), 100);
  EXPECT_DOUBLE_EQ(HeatOf(120, s), 100);
  // Limits 0 and 50 (as "Set limits..." stores them): 50 and above are top.
  s = ComputeHeatScale(0, 50, 0, 100);
  EXPECT_DOUBLE_EQ(HeatOf(50, s), 100);
  EXPECT_DOUBLE_EQ(HeatOf(75, s), 100);
  // 25 is half of 0..50, so heat 50.
  EXPECT_DOUBLE_EQ(HeatOf(25, s), 50);
  // A value above the top limit takes the same colour as the top itself.
  EXPECT_EQ(GetHeatColor(0, HeatOf(60, s)), GetHeatColor(0, 100));
  // An empty range (an all-zero table) gives no NaN.
  s = ComputeHeatScale(0, 0, 0, 100);
  EXPECT_DOUBLE_EQ(HeatOf(0, s), 0);
  // With low and high both 0, any value above 0 counts as full heat.
  EXPECT_DOUBLE_EQ(HeatOf(1, s), 100);
  // Every tenth of an empty range is 0, and 0 is under 0.6, so each text has two decimals.
  for (const std::string& t : HeatLegendTexts(s, 0, 100)) EXPECT_EQ(t, "0.00%");
}

TEST(HeatMapClustering, CosinesAndCopheneticDistancesMatchScipyAndSklearn) {
  auto m = maps_fixtures::ReadMatrices("heatmap.csv");
  const T2dMatrix& counts = m.at("counts");
  const T2dMatrix& totals = m.at("totals");
  std::vector<double> cells, tot;
  // The reference matrices are 1-based; the cells are flattened row by row to match Table.
  for (int r = 1; r <= counts.Rows(); ++r)
    for (int c = 1; c <= counts.Cols(); ++c) cells.push_back(counts.Get(r, c));
  for (int c = 1; c <= totals.Cols(); ++c) tot.push_back(totals.Get(1, c));
  const HeatMapInput in = Table(counts.Rows(), counts.Cols(), cells, tot);
  for (bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "rows" : "columns");
    const HeatAxisClustering axis = Cluster(in, rows);
    ASSERT_TRUE(axis.clustered);
    const T2dMatrix& cos = m.at(rows ? "rowcos" : "colcos");
    const T2dMatrix& coph = m.at(rows ? "rowcoph" : "colcoph");
    ASSERT_EQ(axis.Count(), cos.Rows());
    const auto d = Cophenetic(axis);
    double worstCos = 0, worstCoph = 0;
    for (int i = 1; i <= axis.Count(); ++i) {
      for (int j = 1; j <= axis.Count(); ++j) {
        // The worst absolute difference over all pairs is kept for each matrix and checked against
        // 1e-6 once the loops end.
        worstCos = std::max(worstCos, std::fabs(axis.similarity.Get(i, j) - cos.Get(i, j)));
        worstCoph = std::max(worstCoph, std::fabs(d[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)] -
                                                  coph.Get(i, j)));
      }
    }
    EXPECT_LT(worstCos, 1e-6);
    EXPECT_LT(worstCoph, 1e-6);
    // The lines the dendrogram reads.
    EXPECT_EQ(axis.treeLines.front(), std::to_string(axis.Count()));
    EXPECT_EQ(axis.treeLines.size(), static_cast<size_t>(2 * axis.Count()));
    // One step line per merge, and n items take n - 1 merges.
    EXPECT_EQ(axis.stepLines.size(), static_cast<size_t>(axis.Count() - 1));
    const ClusterMerge& first = axis.steps.Merges.front();
    // A step line is the two merged names and the merge similarity in fixed notation with 3
    // decimals, tab-separated.
    EXPECT_EQ(axis.stepLines.front(), axis.names[static_cast<size_t>(first.a - 1)] + "\t" +
                                          axis.names[static_cast<size_t>(first.b - 1)] + "\t" +
                                          FormatFixed(axis.steps.MergeValues.front(), 3, 10));
    // The similarity field is padded to a width of 10 characters.
    EXPECT_EQ(axis.stepLines.front().size() - axis.stepLines.front().rfind('\t') - 1, 10u);
  }
}

TEST(HeatMapClustering, TiesProportionalProfilesAndOneGroup) {
  // Tie-heavy: rows built from three patterns, many equal cosines.
  std::vector<double> cells;
  const int rows = 24, cols = 4;
  const double patterns[4][4] = {{1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}, {2, 0, 0, 2}};
  // Row r takes pattern r % 4 scaled by 1 + r % 3; the fourth pattern is twice the first, so all
  // rows of those two patterns have cosine 1 and many pairs tie.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back(patterns[r % 4][c] * (1 + r % 3));
  const HeatMapInput tied = Table(rows, cols, cells, {10, 10, 10, 10});
  const HeatAxisClustering axis = Cluster(tied, true);
  const HeatProfiles profiles = NormalisedProfiles(tied, true);
  SingleMatrix s = CosineSimilarities(profiles);
  // The scanning agglomeration with the largest similarity first serves as the reference: the axis
  // must give the same merges and values at every step, ties included.
  const ClusterSteps scan = AgglomerateClustersByScan(std::move(s), rows, MergeOrder::LargestFirst);
  ASSERT_EQ(axis.steps.Merges.size(), scan.Merges.size());
  for (size_t t = 0; t < scan.Merges.size(); ++t) {
    EXPECT_EQ(axis.steps.Merges[t], scan.Merges[t]) << "step " << t + 1;
    EXPECT_EQ(axis.steps.MergeValues[t], scan.MergeValues[t]) << "step " << t + 1;
  }

  // Proportional rows 1 and 3 (1:2) merge first at similarity 1; row 2 is
  // different.
  const HeatMapInput prop = Table(3, 3, {1, 2, 3, 5, 1, 0, 2, 4, 6}, {7, 9, 11});
  // Dividing each column by its total scales rows 1 and 3 alike, so row 3 stays twice row 1 and
  // their cosine is 1.
  const HeatAxisClustering p = Cluster(prop, true);
  EXPECT_EQ(p.steps.Merges.front(), (ClusterMerge{1, 3}));
  EXPECT_NEAR(p.steps.MergeValues.front(), 1.0, 1e-6);

  // One group: no column merge, one cluster.
  const HeatMapInput one = Table(3, 1, {1, 2, 3}, {6});
  const HeatAxisClustering c = Cluster(one, false);
  EXPECT_TRUE(c.steps.Merges.empty());
  EXPECT_EQ(c.leafOrder, std::vector<int>{1});
  // Cutting a single item into one cluster gives it cluster 1.
  EXPECT_EQ(SetClusterColor(c, 1), std::vector<int>{1});
  EXPECT_EQ(c.treeLines, (std::vector<std::string>{"1", "G1"}));
}

TEST(HeatMapClustering, ZeroTotalsAndZeroProfilesGiveNoNaN) {
  // Group 2 has total 0; keyword 3 never occurs.
  const HeatMapInput in = Table(3, 3, {1, 4, 2, 3, 2, 1, 0, 0, 0}, {10, 0, 20});
  for (bool rows : {true, false}) {
    const HeatAxisClustering axis = Cluster(in, rows);
    const int n = axis.Count();
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        const float v = axis.similarity.Get(i, j);
        ASSERT_TRUE(std::isfinite(v));
        // A diagonal entry is at least 1, even for the all-zero keyword row; off-diagonal entries
        // are not negative beyond float noise.
        EXPECT_GE(v, i == j ? 1.0f : -1e-6f);
      }
    }
    for (double v : axis.steps.MergeValues) EXPECT_TRUE(std::isfinite(v));
  }
  const HeatAxisClustering rows = Cluster(in, true);
  // The zero row's self-similarity is 1 rather than the 0 / 0 of a cosine.
  EXPECT_EQ(rows.similarity.Get(3, 3), 1.0f);
  // A zero row has similarity 0 with every other row.
  EXPECT_EQ(rows.similarity.Get(1, 3), 0.0f);
  // The zero row merges last, at 0 by the group average of zeros.
  EXPECT_EQ(rows.steps.Merges.back(), (ClusterMerge{1, 3}));
  EXPECT_DOUBLE_EQ(rows.steps.MergeValues.back(), 0.0);
}

TEST(HeatMapClustering, SetClusterColorCutsAndNumbersAlongTheLeaves) {
  // Rows 1, 3 alike (A), rows 2, 4 alike (B), row 5 in between.
  const HeatMapInput in = Table(5, 3, {5, 0, 1, 0, 5, 1, 6, 0, 1, 0, 6, 1, 3, 3, 3}, {20, 20, 20});
  const HeatAxisClustering axis = Cluster(in, true);
  // One cluster puts every row in cluster 1.
  EXPECT_EQ(SetClusterColor(axis, 1), (std::vector<int>(5, 1)));
  // k = n: every leaf its own cluster, numbered along the leaf order.
  const std::vector<int> all = SetClusterColor(axis, 5);
  // leafOrder holds 1-based item numbers; with k = n each item's cluster number is its position in
  // the leaf order plus one.
  for (size_t pos = 0; pos < axis.leafOrder.size(); ++pos)
    EXPECT_EQ(all[static_cast<size_t>(axis.leafOrder[pos] - 1)], static_cast<int>(pos) + 1);
  // k = 2: 1 and 3 together, 2 and 4 together, the first leaf's cluster is 1.
  const std::vector<int> two = SetClusterColor(axis, 2);
  EXPECT_EQ(two[0], two[2]);
  EXPECT_EQ(two[1], two[3]);
  EXPECT_NE(two[0], two[1]);
  // Cluster numbers start with the cluster of the first leaf.
  EXPECT_EQ(two[static_cast<size_t>(axis.leafOrder.front() - 1)], 1);
  EXPECT_EQ(std::set<int>(two.begin(), two.end()), (std::set<int>{1, 2}));
  // The search words of a cluster follow the leaf order.
  const std::string words = ClusterSearchWords(axis, SetClusterColor(axis, 3), 1);
  // Search words are joined with ';' before and after each word; either order is accepted because
  // the leaf order may put K3 first.
  EXPECT_TRUE(words == ";K1;K3;" || words == ";K3;K1;") << words;
  // Cluster 0 matches no item, so the text is empty.
  EXPECT_EQ(ClusterSearchWords(axis, two, 0), "");
}

TEST(HeatMapClustering, SameLabelsKeepTheirOwnColumns) {
  // Two groups with the same label and different profiles.
  HeatMapInput in = Table(3, 3, {5, 0, 5, 0, 5, 0, 1, 1, 1}, {10, 10, 10});
  // Two different columns share a label, so clustering must keep them apart by position, not by
  // name.
  in.groupNames = {"North", "North", "South"};
  const HeatAxisClustering cols = Cluster(in, false);
  // Columns 1 and 3 are identical: they merge first; the second "North"
  // is its own item.
  EXPECT_EQ(cols.steps.Merges.front(), (ClusterMerge{1, 3}));
  const std::vector<int> perm = LeafPermutation(cols);
  // LeafPermutation gives 0-based column positions, each column once, duplicates in label
  // notwithstanding.
  EXPECT_EQ(std::set<int>(perm.begin(), perm.end()), (std::set<int>{0, 1, 2}));
  const std::vector<int> two = SetClusterColor(cols, 2);
  EXPECT_EQ(two[0], two[2]);
  EXPECT_NE(two[0], two[1]);
}

TEST(HeatMapStatistics, NodesByWholeItemsAndLayout) {
  // Names that are prefixes of others: "CAT" inside "CATALOG".
  HeatMapInput in = Table(4, 3, {5, 1, 0, 5, 1, 0, 0, 2, 7, 1, 1, 1}, {20, 20, 20});
  // CAT and CATALOG have identical rows, and CA is a prefix of both.
  in.keywords = {"CAT", "CATALOG", "DOG", "CA"};
  const HeatAxisClustering rows = Cluster(in, true);
  const HeatAxisClustering cols = Cluster(in, false);
  const auto table = HeatStatisticsRows(rows, cols);
  // Three heading rows and three merges for the four keywords, a blank row, then three heading
  // rows and two merges for the three groups.
  ASSERT_GE(table.size(), 3u + 3u + 1u + 3u + 2u);
  EXPECT_EQ(table[0][0], "Clustering progress of rows");
  EXPECT_EQ(table[2], (std::array<std::string, 4>{"Node", "Group 1", "Group 2", "Similarity"}));
  // Step 1 joins CAT and CATALOG (identical rows).
  EXPECT_EQ(table[3], (std::array<std::string, 4>{"1", " CAT", " CATALOG", "1.000"}));
  // Every later member is " Node k" only when step k merged that very item.
  std::vector<int> last(5, 0);
  // last[k] is the step that last merged item k, 0 while it has not been merged; slots 1..4 are
  // used.
  for (size_t t = 0; t < rows.steps.Merges.size(); ++t) {
    const auto& row = table[3 + t];
    const ClusterMerge& m = rows.steps.Merges[t];
    for (int side = 0; side < 2; ++side) {
      const int item = side == 0 ? m.a : m.b;
      const std::string expected = last[static_cast<size_t>(item)] ? " Node " + std::to_string(last[static_cast<size_t>(item)])
                                                                   : " " + in.keywords[static_cast<size_t>(item - 1)];
      EXPECT_EQ(row[static_cast<size_t>(1 + side)], expected) << "step " << t + 1;
    }
    // After step t + 1 both merged items stand for node t + 1.
    last[static_cast<size_t>(m.a)] = last[static_cast<size_t>(m.b)] = static_cast<int>(t + 1);
  }
  // "CA" is merged in a later step and never read as " Node 1".
  bool sawCa = false;
  for (size_t t = 0; t < rows.steps.Merges.size(); ++t)
    for (int side = 1; side <= 2; ++side) sawCa = sawCa || table[3 + t][static_cast<size_t>(side)] == " CA";
  EXPECT_TRUE(sawCa);
  // The column part starts after three heading rows, the row merges and one blank row.
  const size_t colStart = 3 + rows.steps.Merges.size() + 1;
  EXPECT_EQ(table[colStart - 1][0], "");
  EXPECT_EQ(table[colStart][0], "Clustering progress of columns");
  EXPECT_EQ(table.size(), colStart + 3 + cols.steps.Merges.size());
}

TEST(HeatMapOrders, SortOrdersReorderOnlyTheMap) {
  HeatMapInput in = Table(4, 1, {1, 2, 3, 4}, {10});
  in.keywords = {"pear", "Apple", "fig", "banana"};
  in.keywordSlots = {{5, 2, 3}, {9, 1, 1}, {5, 7, 4}, {1, 3, 2}};
  // Order 0 is by name without regard to case: Apple, banana, fig, pear.
  EXPECT_EQ(HeatRowOrder(in, 0), (std::vector<int>{1, 3, 2, 0}));
  // Order 1 is by the first slot value, largest first: 9, then the two 5s in table order, then 1.
  EXPECT_EQ(HeatRowOrder(in, 1), (std::vector<int>{1, 0, 2, 3}));  // ties keep the table's order
  // Order 2 is by the second slot value, largest first: 7, 3, 2, 1.
  EXPECT_EQ(HeatRowOrder(in, 2), (std::vector<int>{2, 3, 0, 1}));
  EXPECT_EQ(HeatRowOrder(in, 3), (std::vector<int>{1, 3, 0, 2}));
  EXPECT_STREQ(HeatSortOrders()[2], "Case occurrence");
}

TEST(HeatMapClustering, LargeAxisIsNotClustered) {
  HeatProfiles p;
  p.n = kMaxHeatClusterItems + 1;
  p.m = 1;
  // values holds n x m entries, here one per item.
  p.values.assign(static_cast<size_t>(p.n), 1.0);
  std::vector<std::string> names(static_cast<size_t>(p.n), "x");
  const HeatAxisClustering axis = ClusterHeatAxis(p, names);
  EXPECT_FALSE(axis.clustered);
  // No similarity matrix is built for an axis that is not clustered.
  EXPECT_EQ(axis.similarity.RowCount(), 0);
  // LeafPermutation still gives one position per item.
  EXPECT_EQ(LeafPermutation(axis).size(), static_cast<size_t>(p.n));
}

}  // namespace
}  // namespace lexi
