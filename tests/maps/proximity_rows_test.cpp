// The proximity rows, the plot and its scale, the statistics grid and the
// record numbers of case names, over a four-item run made by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maps/ClusterStatistics.h"
#include "maps/ProximityRows.h"

namespace lexi {
namespace {

// apple 5, bread 4, cherry 3, dough 2 units; pairs apple-bread 3,
// apple-cherry 1, bread-cherry 2, bread-dough 1 (apple-dough and
// cherry-dough never meet). Cells: Jaccard a / (own(i) + own(j) - a).
std::shared_ptr<KeywordClusterResult> FourItems() {
  // The counts diagonal holds each item's own count and the other cells hold pair counts. The
  // similarity matrix keeps the own counts on its diagonal and the coefficients above it, for
  // example apple-bread 3 / (5 + 4 - 3) = 0.5, bread-cherry 2 / (4 + 3 - 2) = 0.4 and bread-dough
  // 1 / (4 + 2 - 1) = 0.2.
  auto run = std::make_shared<KeywordClusterResult>();
  run->outcome = KeywordClusterResult::Outcome::Completed;
  run->ItemNames = {"apple", "bread", "cherry", "dough"};
  const int own[] = {5, 4, 3, 2};
  const int pair[4][4] = {{0, 3, 1, 0}, {3, 0, 2, 1}, {1, 2, 0, 0}, {0, 1, 0, 0}};
  run->Counts = PairCounts(4);
  run->Rule = {1, 1, 10};
  run->SimilarityMatrix = SingleMatrix(4, 4);
  for (int i = 1; i <= 4; ++i) {
    run->Counts.Add(i, i, own[i - 1]);
    run->SimilarityMatrix.Put(i, i, static_cast<float>(own[i - 1]));
    for (int j = i + 1; j <= 4; ++j) {
      const int a = pair[i - 1][j - 1];
      run->Counts.Add(i, j, a);
      run->SimilarityMatrix.Put(i, j, static_cast<float>(double(a) / (own[i - 1] + own[j - 1] - a)));
    }
  }
  // apple+bread at 0.5, then with cherry, then with dough.
  run->Steps.Merges = {{1, 2}, {1, 3}, {1, 4}};
  run->Steps.MergeValues = {0.5, 0.25, 0.07};
  run->LeafOrder = {1, 2, 3, 4};
  return run;
}

// The cells are name, pair count, the other item's own count minus the pair count, the chosen
// item's own count minus the pair count, the coefficient, and a bar of round(50 × coefficient)
// bullets. For bread and apple that gives 3, 5 - 3 = 2 and 4 - 3 = 1. Rows run by coefficient,
// highest first. Pairs with a zero count are left out.
TEST(ProximityRows, RowsOfAKeywordRunByCoefficientDescending) {
  const auto run = FourItems();
  const ProximitySource s{run.get(), false, false, 1};
  struct Expected {
    std::vector<std::string> cells;
  };
  const struct {
    int item;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {2, {{"apple", "3", "2", "1", "0.500", std::string(25, '\x95')},
           {"cherry", "2", "1", "2", "0.400", std::string(20, '\x95')},
           {"dough", "1", "1", "3", "0.200", std::string(10, '\x95')}}},
      // 1/7 = 0.143, 7.14 bullets round to 7; dough never meets apple.
      {1, {{"bread", "3", "1", "2", "0.500", std::string(25, '\x95')},
           {"cherry", "1", "2", "4", "0.143", std::string(7, '\x95')}}},
      {4, {{"bread", "1", "3", "1", "0.200", std::string(10, '\x95')}}},
  };
  for (const auto& c : cases) {
    const std::vector<ProximityRow> rows = ProximityRows(s, c.item);
    ASSERT_EQ(rows.size(), c.rows.size()) << "item " << c.item;
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(ProximityCells(rows[r]), c.rows[r]) << "item " << c.item;
  }
  // Item numbers are 1-based, so 0 and one past the last item give no rows.
  EXPECT_TRUE(ProximityRows(s, 0).empty());
  EXPECT_TRUE(ProximityRows(s, 5).empty());
}

// Coefficients whose bars end on a half: 1/100 x 50 = 0.5 and 3/100 x 50
// = 1.5 round up; their single-precision cells fall just below the half.
TEST(ProximityRows, BarsOfCoefficientsOnAHalfRoundUp) {
  KeywordClusterResult run;
  run.ItemNames = {"x", "y", "z"};
  run.Counts = PairCounts(3);
  run.Rule = {1, 1, 200};
  run.SimilarityMatrix = SingleMatrix(3, 3);
  const int own[] = {50, 51, 53};
  for (int i = 1; i <= 3; ++i) run.Counts.Add(i, i, own[i - 1]);
  run.Counts.Add(1, 2, 1);  // 1 / (50 + 51 - 1)
  run.Counts.Add(1, 3, 3);  // 3 / (50 + 53 - 3)
  run.SimilarityMatrix.Put(1, 2, 0.01f);
  run.SimilarityMatrix.Put(1, 3, 0.03f);
  // z comes first because 0.03 > 0.01. Its counts are 3, then 53 - 3 = 50, then 50 - 3 = 47.
  const std::vector<ProximityRow> rows = ProximityRows({&run, false, false, 1}, 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(ProximityCells(rows[0]),
            (std::vector<std::string>{"z", "3", "50", "47", "0.030", std::string(2, '\x95')}));
  EXPECT_EQ(ProximityCells(rows[1]),
            (std::vector<std::string>{"y", "1", "50", "49", "0.010", std::string(1, '\x95')}));
}

// The last field picks the coefficient: 1 to 5 give Jaccard, Sorensen, Adjusted, Cosine and
// Inclusion. Only Cosine hides the counts. A case run shows Cosine and hidden counts even with
// index 1. The first four headings never change.
TEST(ProximityRows, HeadingsAndHiddenCounts) {
  const auto run = FourItems();
  const struct {
    ProximitySource s;
    std::string heading;
    bool hidden;
  } cases[] = {
      {{run.get(), false, false, 1}, "Jaccard", false},
      {{run.get(), false, false, 2}, "Sorensen", false},
      {{run.get(), false, false, 3}, "Adjusted", false},
      {{run.get(), false, false, 4}, "Cosine", true},
      {{run.get(), false, false, 5}, "Inclusion", false},
      {{run.get(), true, false, 1}, "Cosine", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CoefficientHeading(c.s), c.heading);
    EXPECT_EQ(ProximityCountsHidden(c.s), c.hidden) << c.heading;
    const std::vector<std::string> h = ProximityHeadings(c.s);
    ASSERT_EQ(h.size(), 6u);
    EXPECT_EQ(h[0], "KEYWORD");
    EXPECT_EQ(h[1], "CO-OCCURS");
    EXPECT_EQ(h[2], "DO NOT");
    EXPECT_EQ(h[3], "IS ABSENT");
    EXPECT_EQ(h[4], c.heading);
  }
}

TEST(ProximityRows, CaseAndSecondOrderRunsMarkPairsAsTheWorkFileDoes) {
  const auto run = FourItems();
  // Cases: a pair counts 1 when its cell is not 0; every own count is 1.
  const std::vector<ProximityRow> cases = ProximityRows({run.get(), true, false, 1}, 1);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].name, "bread");
  EXPECT_EQ(cases[0].count, 1);
  EXPECT_EQ(cases[0].others, 0);
  EXPECT_EQ(cases[0].absent, 0);
  // Second order: every other item is listed with the count 1.
  const std::vector<ProximityRow> second = ProximityRows({run.get(), false, true, 1}, 1);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second.back().name, "dough");
  EXPECT_EQ(second.back().coefficient, 0);
}

TEST(ProximityRows, OneItemGivesNoRows) {
  KeywordClusterResult run;
  run.ItemNames = {"alone"};
  run.Counts = PairCounts(1);
  run.Counts.Add(1, 1, 4);
  run.SimilarityMatrix = SingleMatrix(1, 1);
  // An item alone has no partner, so even item 1 gives an empty list.
  EXPECT_TRUE(ProximityRows({&run, false, false, 1}, 1).empty());
}

TEST(ProximityRows, CountsShowDecimalsOnlyWhenNotWhole) {
  EXPECT_EQ(FormatProximityCount(12), "12");
  EXPECT_EQ(FormatProximityCount(2.5), "2.500");
  EXPECT_EQ(FormatProximityCount(0), "0");
  // The bar is 50 × value rounded: 0.009 gives 0.45, which rounds to 0 bullets, and 0.011 gives
  // 0.55, which rounds to 1. A negative value gives an empty bar.
  EXPECT_EQ(ProximityBar(-0.2), "");
  EXPECT_EQ(ProximityBar(1.0).size(), 50u);
  EXPECT_EQ(ProximityBar(0.009).size(), 0u);
  EXPECT_EQ(ProximityBar(0.011).size(), 1u);
}

TEST(ProximityPlot, IndentationsForThreeMultipliers) {
  const auto run = FourItems();
  const std::vector<ProximityRow> rows = ProximityRows({run.get(), false, false, 1}, 1);
  // bread 0.5, cherry 1/7: m - round(m x c) + 2.
  const struct {
    int m;
    int bread, cherry;
  } cases[] = {{60, 32, 53}, {120, 62, 105}, {300, 152, 259}};
  for (const auto& c : cases) {
    // The chosen item's own line always has a single leading space, whatever m is.
    const std::vector<std::string> lines = ProximityPlotLines("apple", rows, c.m);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " apple");
    EXPECT_EQ(lines[1], std::string(static_cast<size_t>(c.bread), ' ') + "bread") << c.m;
    EXPECT_EQ(lines[2], std::string(static_cast<size_t>(c.cherry), ' ') + "cherry") << c.m;
  }
}

TEST(ProximityPlot, ScaleTicksAtTheIndentationWidths) {
  // A fixed font: 7 pixels a character.
  const auto width = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
  const struct {
    int m;
    // The same indentation rule applies to each tick value v, m - round(m × v) + 2, so 0.9 at m =
    // 60 gives 60 - 54 + 2 = 8.
    std::vector<int> spaces;  // for 1.0, 0.9, ..., 0.0
  } cases[] = {
      {60, {2, 8, 14, 20, 26, 32, 38, 44, 50, 56, 62}},
      {120, {2, 14, 26, 38, 50, 62, 74, 86, 98, 110, 122}},
      {300, {2, 32, 62, 92, 122, 152, 182, 212, 242, 272, 302}},
  };
  for (const auto& c : cases) {
    const std::vector<ScaleTick> ticks = ProximityScaleTicks(c.m, width);
    ASSERT_EQ(ticks.size(), 11u);
    for (size_t t = 0; t < ticks.size(); ++t) {
      EXPECT_EQ(ticks[t].x, c.spaces[t] * 7) << "m " << c.m << " tick " << t;
      EXPECT_DOUBLE_EQ(ticks[t].value, (10 - static_cast<int>(t)) / 10.0);
    }
    EXPECT_EQ(ticks.front().label, "1.0");
    EXPECT_EQ(ticks[3].label, "0.7");
    EXPECT_EQ(ticks.back().label, "0.0");
  }
}

TEST(ProximityPlot, PictureSize) {
  const struct {
    int scaleWidth, scaleHeight, lines, lineHeight, width, height;
  } cases[] = {{400, 30, 5, 14, 402, 162}, {0, 0, 0, 10, 2, 2}, {850, 41, 1200, 16, 852, 19325}};
  for (const auto& c : cases) {
    const PlotPictureSize size = ProximityPictureSize(c.scaleWidth, c.scaleHeight, c.lines, c.lineHeight);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

TEST(ProximityWordList, UserLocaleOrder) {
  KeywordClusterResult run;
  run.ItemNames = {"zebra", "Eve", "\xE9" "clair", "apple", "Banana", "Apple"};
  // Lower case before upper case, accents after the letter they carry:
  // not the byte order (upper case first, accented letters last).
  EXPECT_EQ(ProximityWordList(run),
            (std::vector<std::string>{"apple", "Apple", "Banana", "\xE9" "clair", "Eve", "zebra"}));
}

TEST(ClusterStatistics, RowCountsAndAnchorCellsForBoth) {
  const auto run = FourItems();
  StatisticsInput in;
  in.source = {run.get(), false, false, 1};
  in.matrix = StatisticsMatrix::Both;
  in.occurrence = 5;
  in.windowWords = 7;
  const ClusterStatistics g(in);
  const int n = 4;
  // With both blocks the grid has 3n + 14 rows. That is n + 3 more than the 2n + 11 of a single
  // block. There is one name column plus one column for each item.
  EXPECT_EQ(g.RowCount(), 3 * n + 14);
  EXPECT_EQ(g.ColCount(), n + 1);
  EXPECT_EQ(g.CellText(0, 0), "CLUSTER ANALYSIS");
  EXPECT_EQ(g.CellText(1, 0), "   Cooccurrence : Window of 7 words");
  EXPECT_EQ(g.CellText(2, 0), "   Jaccard's coefficient ");
  EXPECT_EQ(g.CellText(4, 0), "Cooccurrence matrix");
  EXPECT_EQ(g.CellText(5, 1), "apple");
  EXPECT_EQ(g.CellText(5, 4), "dough");
  EXPECT_EQ(g.CellText(6, 0), "apple");
  // The counts block is a lower triangle. Its diagonal holds the own counts, so apple reads 5.
  // Cells above the diagonal are empty.
  EXPECT_EQ(g.CellText(6, 1), "5");
  EXPECT_EQ(g.CellText(6, 2), "");  // above the diagonal
  EXPECT_EQ(g.CellText(7, 1), "3");
  EXPECT_EQ(g.CellText(8, 2), "2");
  EXPECT_EQ(g.CellText(9, 3), "0");
  // The similarity block: its names on grid row n + 9.
  EXPECT_EQ(g.CellText(n + 7, 0), "Similarity matrix : Jaccard's coefficient");
  // The similarity block's column names are on row n + 8. Apple's row comes next, so bread's row,
  // n + 10, holds the apple-bread coefficient.
  EXPECT_EQ(g.CellText(n + 8, 2), "bread");
  EXPECT_EQ(g.CellText(n + 10, 1), "0.500");
  EXPECT_EQ(g.CellText(n + 11, 1), "0.143");
  EXPECT_EQ(g.CellText(n + 11, 2), "0.400");
  EXPECT_EQ(g.CellText(n + 11, 4), "");
  const int p = g.ProgressTitleRow();
  EXPECT_EQ(g.CellText(p, 0), "Clustering progress");
  EXPECT_EQ(g.CellText(p + 2, 3), "Similarity");
  // Each progress step shows its number, the two merged members with a leading space, and the
  // merge value with three decimals.
  EXPECT_EQ(g.CellText(p + 3, 0), "1");
  EXPECT_EQ(g.CellText(p + 3, 1), " apple");
  EXPECT_EQ(g.CellText(p + 3, 2), " bread");
  EXPECT_EQ(g.CellText(p + 3, 3), "0.500");
  // Step 2 merges the cluster of step 1 with an item.
  EXPECT_EQ(g.CellText(p + 4, 1), " Node 1");
  EXPECT_EQ(g.CellText(p + 4, 2), " cherry");
  EXPECT_EQ(g.CellText(p + 5, 1), " Node 2");
  EXPECT_EQ(g.CellText(p + 5, 3), "0.070");
  EXPECT_LT(p + 5, g.RowCount());
  EXPECT_TRUE(g.IsBold(3));
  EXPECT_TRUE(g.IsBold(p));
  EXPECT_TRUE(g.IsBold(n + 7));
  EXPECT_FALSE(g.IsBold(6));
  // Reading one past the last row gives an empty cell.
  EXPECT_EQ(g.CellText(g.RowCount(), 0), "");
}

// A case run with both matrices shows only a similarity block. Its title has no coefficient name
// and rows 1 and 2 are empty. The non-case input here sets no windowWords and has row 1 read "Same
// case".
TEST(ClusterStatistics, OneBlock) {
  const auto run = FourItems();
  const struct {
    bool cases;
    StatisticsMatrix matrix;
    const char* title;
  } variants[] = {{false, StatisticsMatrix::Cooccurrence, "Cooccurrence matrix"},
                  {false, StatisticsMatrix::Similarity, "Similarity matrix : Jaccard's coefficient"},
                  {true, StatisticsMatrix::Both, "Similarity matrix : "}};
  for (const auto& v : variants) {
    StatisticsInput in;
    in.source = {run.get(), v.cases, false, 1};
    in.matrix = v.matrix;
    const ClusterStatistics g(in);
    EXPECT_EQ(g.RowCount(), 2 * 4 + 11) << v.title;
    EXPECT_EQ(g.CellText(4, 0), v.title);
    EXPECT_EQ(g.CellText(5, 3), "cherry");
    EXPECT_EQ(g.CellText(1, 0), v.cases ? "" : "   Cooccurrence : Same case");
    EXPECT_EQ(g.CellText(2, 0), v.cases ? "" : "   Jaccard's coefficient ");
    // Merge step 3 (progress row + 5) names the cluster from step 2 as Node 2, whichever block is
    // shown.
    EXPECT_EQ(g.CellText(g.ProgressTitleRow() + 3 + 2, 1), " Node 2") << v.title;
  }
}

}  // namespace
}  // namespace lexi
