// The dendrogram window's Qt-free rules: invalidation, the items it may
// cluster, the proximity matrix, cluster membership and the clusters
// written as a dictionary.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/CategoryTree.h"
#include "engine/DictionaryFiles.h"
#include "maps/DendrogramLayout.h"
#include "maps/DendrogramState.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

TEST(DendrogramState, EachChangeClearsItsFlags) {
  struct Case {
    DendrogramChange change;
    bool recount, clustering, matrix, maps;  // after the change
  };
  const Case cases[] = {
      {DendrogramChange::Occurrence, true, false, false, false},
      {DendrogramChange::Coefficient, false, false, false, false},
      {DendrogramChange::Probabilistic, false, false, false, false},
      {DendrogramChange::ClusterOrder, false, false, false, false},
      {DendrogramChange::ClusterWhat, false, false, false, false},
      {DendrogramChange::CaseLabel, false, false, false, false},
      {DendrogramChange::Width, false, false, true, true},
      // A new number of words needs a new clustering but no recount.
      {DendrogramChange::WindowWord, false, false, false, false},
      {DendrogramChange::MapOptions, false, true, true, false},
  };
  for (const Case& c : cases) {
    test::ScriptedUiServices ui;
    RunState state(ui);
    bool recountButton = false;
    state.EnableRecount = [&] { recountButton = true; };
    state.ClusteringDone = true;
    DendrogramFlags flags{true, true, true};
    ApplyDendrogramChange(c.change, state, flags);
    SCOPED_TRACE(static_cast<int>(c.change));
    EXPECT_EQ(state.RecountNeeded, c.recount);
    EXPECT_FALSE(recountButton);  // the main window's Recount button is never enabled from here
    EXPECT_EQ(state.ClusteringDone, c.clustering);
    EXPECT_EQ(flags.MatrixRead, c.matrix);
    EXPECT_EQ(flags.Map2DComputed, c.maps);
    EXPECT_EQ(flags.Map3DComputed, c.maps);
  }
}

TEST(DendrogramState, VariantAndTitleFollowTheShownBoxes) {
  struct Case {
    bool clusterWord;
    int coefficient, leaves;
    bool probabilistic;
    int variant;
    std::string title;
  };
  const Case cases[] = {
      {true, 0, 0, true, 2, "AGGLOMERATION ORDER: Jaccard's coefficient (occurrence) Probabilistic"},
      {true, 1, 1, false, 1, "SIMILARITY INDEX: Sorensen's coefficient (occurrence)"},
      // Hidden for the other coefficients and for cases, even when ticked.
      {true, 2, 0, true, 1, "AGGLOMERATION ORDER: Adjusted Phi coefficient (occurrence)"},
      {true, 4, 1, true, 1, "SIMILARITY INDEX: Inclusion index (occurrence)"},
      {false, 0, 0, true, 1, "AGGLOMERATION ORDER: COSINE"},
  };
  for (const Case& c : cases) {
    AnalysisOptions o;
    o.ClusterWord = c.clusterWord;
    o.Coefficient = c.coefficient;
    o.Leaves = c.leaves;
    o.isProbabilistic = c.probabilistic;
    EXPECT_EQ(ClusterVariantOf(o), c.variant) << c.title;
    EXPECT_EQ(DendrogramTitle(o), c.title);
  }
}

TEST(DendrogramState, ClusterChoiceByTheCountsLimits) {
  struct Case {
    int64_t keywords, cases;
    bool clusterWord;
    bool keywordsOn, casesOn, chosenWord;
  };
  const Case cases[] = {
      {100, 100, false, true, true, false},     // both allowed: the stored choice stays
      {5001, 100, true, false, true, false},    // too many keywords: cases
      {1, 100, true, false, true, false},       // one keyword
      {100, 1, false, true, false, true},       // one valid case: keywords
      {100, 5001, false, true, false, true},
      {5000, 5000, true, true, true, true},     // the limits themselves are allowed
      {50000, 9000, true, false, false, true},  // neither: refused
  };
  for (const Case& c : cases) {
    const ClusterChoice choice = ChooseClusterItems(c.keywords, c.cases, c.clusterWord);
    SCOPED_TRACE(std::to_string(c.keywords) + " x " + std::to_string(c.cases));
    EXPECT_EQ(choice.KeywordsEnabled, c.keywordsOn);
    EXPECT_EQ(choice.CasesEnabled, c.casesOn);
    EXPECT_EQ(choice.ClusterWord, c.chosenWord);
    EXPECT_EQ(choice.Refused(), !c.keywordsOn && !c.casesOn);
    // A choice that is off says why; one that is on says nothing.
    EXPECT_EQ(choice.KeywordsWhy.empty(), c.keywordsOn);
    EXPECT_EQ(choice.CasesWhy.empty(), c.casesOn);
  }
  const ClusterChoice off = ChooseClusterItems(5001, 1, true);
  EXPECT_EQ(off.KeywordsWhy,
            "At most 5,000 keywords can be clustered; the last count has 5,001 keywords. Reduce them and count again.");
  EXPECT_EQ(off.CasesWhy, "Clustering needs at least 2 valid cases; the last count has 1.");
  EXPECT_EQ(ClusterRefusalText(50000, 9000),
            "Clustering needs 2 to 5,000 keywords or 2 to 5,000 cases; the last count has 50,000 keywords and "
            "9,000 cases.");
}

TEST(DendrogramState, RetrievalUnitOfEachOccurrence) {
  const int expected[6] = {0, 0, 1, 2, 0, 2};
  for (int occ = 0; occ < 6; ++occ) EXPECT_EQ(RetrievalUnitOf(occ), expected[occ]) << OccurrenceItems()[occ];
}

// Five items whose tree joins B-D, then A-C, then (A C)-E, then the two;
// its leaf order is A C E B D.
std::shared_ptr<KeywordClusterResult> FiveItemRun() {
  auto run = std::make_shared<KeywordClusterResult>();
  run->ItemNames = {"A", "B", "C", "D", "E"};
  run->Steps.Merges = {{2, 4}, {1, 3}, {1, 5}, {1, 2}};
  run->Steps.MergeValues = {0.9, 0.8, 0.5, 0.1};
  run->LeafOrder = {1, 3, 5, 2, 4};
  run->SimilarityMatrix = SingleMatrix(5, 5);
  return run;
}

TEST(DendrogramState, SetMDSColorNumbersClustersByLeafOrder) {
  auto run = FiveItemRun();
  ASSERT_EQ(OrderDendrogramLeaves(run->Steps.Merges, 5), run->LeafOrder);
  struct Case {
    int k;
    std::vector<int> clusters;  // in item order A..E
  };
  const Case cases[] = {
      {1, {1, 1, 1, 1, 1}},
      {2, {1, 2, 1, 2, 1}},
      {3, {1, 3, 1, 3, 2}},  // {A C} first, then E, then {B D}
      {5, {1, 4, 2, 5, 3}},  // each its own, numbered along A C E B D
  };
  for (const Case& c : cases) EXPECT_EQ(SetMDSColor(*run, c.k), c.clusters) << "k = " << c.k;
}

TEST(DendrogramState, ReadMatrixShiftsEveryOffDiagonalCell) {
  auto run = std::make_shared<KeywordClusterResult>();
  run->ItemNames = {"A", "B", "C"};
  run->Steps.Merges = {{1, 2}, {1, 3}};
  run->LeafOrder = {1, 2, 3};
  run->SimilarityMatrix = SingleMatrix(3, 3);
  // d = |1 - s|: 0.25, 0.75 and 1.5 (a negative similarity); the largest
  // tenth, 0.15, is added to each.
  run->SimilarityMatrix.Put(1, 2, 0.75f);
  run->SimilarityMatrix.Put(1, 3, 0.25f);
  run->SimilarityMatrix.Put(2, 3, -0.5f);
  for (int i = 1; i <= 3; ++i) run->SimilarityMatrix.Put(i, i, 7.0f);  // an item's own count: never read

  const MatrixReading r = ReadMatrix(run, 2);
  EXPECT_EQ(r.MapItemCount, 3);
  EXPECT_EQ(r.ClusterCount, 2);
  EXPECT_EQ(r.MapItemLines, (std::vector<std::string>{"A", "B", "C", "1 2", "1 3"}));
  EXPECT_EQ(r.Names, (std::vector<std::string>{"A", "B", "C"}));
  const double expected[3][3] = {{0, 0.40, 0.90}, {0.40, 0, 1.65}, {0.90, 1.65, 0}};
  const T2dMatrix m = r.Proximity.ToMatrix();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(r.Proximity.At(i, j), expected[i - 1][j - 1], 1e-12) << i << "," << j;
      EXPECT_EQ(m.Get(i, j), r.Proximity.At(i, j));
    }

  // The reduced matrix keeps A and C: its own shift, a tenth of 0.75.
  const MatrixReading reduced = ReadReducedMatrix(run, {"2", "A", "C", "1 2"}, {}, 1);
  EXPECT_EQ(reduced.MapItemCount, 2);
  EXPECT_EQ(reduced.Names, (std::vector<std::string>{"A", "C"}));
  EXPECT_NEAR(reduced.Proximity.At(1, 2), 0.825, 1e-12);
  EXPECT_EQ(reduced.MapItemLines, r.MapItemLines);
}

// Two items of one label, X (items 1 and 3) in two clusters: {X Y} and
// {X Z} at k = 2. Rows are matched with their items: a click on the second
// X selects its own cluster, and the matrix of the reduced tree (k = 3:
// {X Y} drawn, the second X and Z left single) holds each drawn item once.
TEST(DendrogramState, RowsOfOneLabelAreMatchedByTheirItems) {
  auto run = std::make_shared<KeywordClusterResult>();
  run->ItemNames = {"X", "Y", "X", "Z"};
  run->Steps.Merges = {{1, 2}, {3, 4}, {1, 3}};
  run->LeafOrder = {1, 2, 3, 4};
  run->SimilarityMatrix = SingleMatrix(4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) run->SimilarityMatrix.Put(i, j, i == j ? 3.0f : 0.5f);
  const std::vector<std::string> clusterFile = {"4", "X", "Y", "X", "Z", "1 2", "3 4", "1 3"};
  const std::vector<std::string> steps = {"X\tY\t0.900", "X\tZ\t0.800", "X\tX\t0.100"};
  struct FixedWidth : TextMeasurer {
    double Width(const FontSpec&, std::string_view text) const override { return 6.0 * static_cast<double>(text.size()); }
    double LineHeight(const FontSpec&) const override { return 12; }
  } measurer;
  const auto layoutFor = [&](int k, bool reduce) {
    const std::vector<int> membership = SetMDSColor(*run, k);
    std::vector<ClusterListEntry> list;
    for (size_t i = 0; i < run->ItemNames.size(); ++i) list.push_back({run->ItemNames[i], double(membership[i])});
    DendrogramOptions o;
    o.clusterCount = k;
    o.reduce = reduce;
    o.controlWidth = o.controlHeight = 400;
    o.leafItems = run->LeafOrder;
    std::string error;
    auto layout = LayoutDendrogram(clusterFile, steps, list, o, measurer, error);
    EXPECT_TRUE(layout.has_value()) << error;
    return std::make_pair(*layout, membership);
  };

  const auto [tree, membership] = layoutFor(2, false);
  EXPECT_EQ(tree.drawnItems, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ClickedClusterWords(*run, membership, tree.drawnClusterLines, tree.drawnItems, 1, 4), ";X;Y;");
  EXPECT_EQ(ClickedClusterWords(*run, membership, tree.drawnClusterLines, tree.drawnItems, 3, 4), ";X;Z;");
  EXPECT_EQ(ClickedClusterWords(*run, membership, tree.drawnClusterLines, tree.drawnItems, 5, 4), "");

  const auto [reduced, reducedMembership] = layoutFor(3, true);
  EXPECT_EQ(reduced.drawnItems, (std::vector<int>{1, 2}));
  EXPECT_EQ(reduced.removedItems, 2);
  const MatrixReading r = ReadReducedMatrix(run, reduced.drawnClusterLines, reduced.drawnItems, 3);
  EXPECT_EQ(r.MapItemCount, 2);
  EXPECT_EQ(r.Names, (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(r.Proximity.ToMatrix().Rows(), 2);
}

// Line breaks and tabs in labels would start lines or levels of their own;
// a blank label has no line.
TEST(DendrogramState, LabelsKeepTheirDictionaryLine) {
  const std::vector<std::string> lines =
      ClusterDictionaryLines({"a\tb", "", "c\r\nd", " "}, {1, 1, 1, 1}, 1, 1, FastStringList{});
  EXPECT_EQ(lines, (std::vector<std::string>{"CLUSTER1", "\ta b (1)", "\tc  d (1)"}));
}

TEST(DendrogramState, TwelveClustersSavedAsADictionaryReadBack) {
  std::vector<std::string> names;
  std::vector<int> clusters;
  for (int i = 1; i <= 12; ++i) {
    names.push_back(i == 1 ? "ANIMALS" : i == 2 ? "free word" : i == 3 ? "case (a) = #3" : "W" + std::to_string(i));
    clusters.push_back(13 - i);  // item 1 in cluster 12, item 12 in cluster 1
  }
  FastStringList inclusion;
  auto entry = [&](const std::string& text, const std::string& key, double weight) {
    const int i = inclusion.Add(text);
    inclusion.SetItemText(i, key);
    inclusion.SetValue(i, 1, weight);
  };
  entry("dog", "ANIMALS", 1);
  entry("cat*", "ANIMALS", 2.6);
  entry("tree", "PLANTS", 1);

  const std::vector<std::string> lines = ClusterDictionaryLines(names, clusters, 12, 2, inclusion);
  std::vector<std::string> expected;
  for (int c = 1; c <= 12; ++c) {
    char head[16];
    std::snprintf(head, sizeof head, "CLUSTER%02d", c);
    expected.push_back(head);
    const int item = 13 - c;
    if (item == 1) {
      expected.insert(expected.end(), {"\tANIMALS", "\t\tdog (1)", "\t\tcat* (3)"});
    } else if (item == 3) {
      expected.push_back("\tcase  a    #3 (1)");
    } else {
      expected.push_back("\t" + names[static_cast<size_t>(item - 1)] + " (1)");
    }
  }
  EXPECT_EQ(lines, expected);

  test::TestFolders folders;
  const auto file = folders.folders.tempFolder / "clusters.CAT";
  SaveClusterDictionary(file, lines);
  EXPECT_EQ(ReadFileBytes(file), JoinLinesCrlf(expected));
  CategoryTree tree;
  LoadCategoryTree(tree, file);
  ASSERT_EQ(tree.TopCount(), 12u);
  EXPECT_EQ(tree.Top(0)->Text(), "CLUSTER01");
  EXPECT_EQ(tree.Top(11)->Text(), "CLUSTER12");
  const CategoryItem* animals = tree.Top(11)->Child(0);
  EXPECT_EQ(animals->Text(), "ANIMALS");
  ASSERT_EQ(animals->ChildCount(), 2u);
  EXPECT_EQ(animals->Child(1)->Text(), "cat* (3)");
  EXPECT_EQ(tree.Top(10)->Child(0)->Text(), "free word (1)");

  // A file that cannot be written names itself.
  try {
    SaveClusterDictionary(folders.folders.tempFolder / "missing" / "x.CAT", lines);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("x.CAT"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace lexi
