// The dendrogram layout with a fixed text measurer (6 pixels a character,
// 7 in bold, 12-pixel text at 9 points, so a row is round(1.2 x 12) = 14):
// colours along the leaf order, the cut, the reduction with its renumbered
// lines, searched words, both placements, the axis, the font shrink for
// tall trees, click rows, the colour table and damaged input.
#include <gtest/gtest.h>

#include <limits>

#include "maps/DendrogramLayout.h"
#include "tests/maps/DendrogramFixtures.h"

namespace lexi {
namespace dendrogram_layout_test {

using dendrogram_fixtures::Clustering;
using dendrogram_fixtures::FakeMeasurer;
using dendrogram_fixtures::Layout;
using dendrogram_fixtures::Row;
using dendrogram_fixtures::ThreeItems;
using dendrogram_fixtures::TwelveItems;

// Red, blue and green are the first three cluster colours along the leaves. Black is for links and
// searched labels, and silver for the merges above the cut.
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 128, 0}, kBlack{0, 0, 0}, kSilver{192, 192, 192};

// Every layout uses a 500 x 100 control unless a test overrides it.
DendrogramOptions Options(int k, bool reduce = false, bool bySimilarity = false) {
  DendrogramOptions o;
  o.clusterCount = k;
  o.reduce = reduce;
  o.bySimilarity = bySimilarity;
  o.controlWidth = 500;
  o.controlHeight = 100;
  return o;
}

// A failed layout fails the test with its error and returns an empty layout, so the checks that
// follow still run without crashing.
DendrogramLayout MustLayout(const Clustering& c, const DendrogramOptions& o, const TextMeasurer& m = FakeMeasurer()) {
  std::string error;
  auto layout = Layout(c, o, m, error);
  EXPECT_TRUE(layout) << error;
  return layout ? *layout : DendrogramLayout{};
}

TEST(DendrogramLayout, ClustersAreRedBlueGreenAlongTheLeavesWhateverTheirNumbers) {
  const DendrogramLayout twelve = MustLayout(TwelveItems(), Options(3));
  ASSERT_EQ(twelve.labels.size(), 12u);
  const std::vector<std::string> leaves = {"apple", "cherry", "elder", "grape", "iris", "kiwi",
                                           "dough", "flour",  "honey", "jam",   "zest", "bread"};
  for (size_t i = 0; i < 12; ++i) {
    const DendrogramLabel& l = twelve.labels[i];
    EXPECT_EQ(l.text, leaves[i]);
    // Leaves 1 to 6 form the first cluster, leaves 7 to 11 the second and "bread" the third.
    // Colours follow leaf order, not the clusters' own numbers.
    EXPECT_EQ(l.color, i < 6 ? kRed : i < 11 ? kBlue : kGreen) << l.text;
    EXPECT_FALSE(l.bold);
    // Right-aligned to the widest bold name ("cherry", 42) + 5; the top
    // half a text height above the row.
    EXPECT_EQ(l.left + l.width, 47) << l.text;
    EXPECT_EQ(l.top, static_cast<int>(i + 1) * 14 - 6) << l.text;
  }
  EXPECT_EQ(twelve.lineHeight, 14);
  // The label column is the widest bold name, 42, plus 10.
  EXPECT_EQ(twelve.labelWidth, 52);
  const DendrogramLayout three = MustLayout(ThreeItems(), Options(2));
  ASSERT_EQ(three.labels.size(), 3u);
  EXPECT_EQ(three.labels[0].color, kRed);
  EXPECT_EQ(three.labels[1].color, kRed);
  EXPECT_EQ(three.labels[2].color, kBlue);
}

TEST(DendrogramLayout, TheMergesAboveTheCutAreSilverAndDottedUnlessReduced) {
  const DendrogramLayout cut = MustLayout(TwelveItems(), Options(3));
  ASSERT_EQ(cut.links.size(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    // Twelve leaves need 11 merges. Cutting into 3 clusters leaves the last 3 - 1 = 2 merges,
    // indices 9 and 10, above the cut.
    EXPECT_EQ(cut.links[i].dotted, i >= 9) << i;
    EXPECT_EQ(cut.links[i].color, i >= 9 ? kSilver : kBlack) << i;
  }
  EXPECT_FALSE(cut.note);
  // Without reduction, the drawn cluster lines are the cluster file as given.
  EXPECT_EQ(cut.drawnClusterLines, TwelveItems().clusterFile);

  // Reduction drops single-word clusters, here only "bread". That leaves 11 labels and the 9
  // merges below the cut.
  const DendrogramLayout reduced = MustLayout(TwelveItems(), Options(3, true));
  ASSERT_EQ(reduced.links.size(), 9u);
  for (const DendrogramLink& l : reduced.links) EXPECT_FALSE(l.dotted);
  ASSERT_EQ(reduced.labels.size(), 11u);
  for (const DendrogramLabel& l : reduced.labels) EXPECT_NE(l.text, "bread");
  EXPECT_EQ(reduced.removedItems, 1);
  ASSERT_TRUE(reduced.note);
  EXPECT_EQ(reduced.note->text, "1 SINGLE WORD CLUSTERS REMOVED");
  EXPECT_TRUE(reduced.note->bold);
  EXPECT_EQ(reduced.note->left, 10);
  // The note sits two rows below the last of the 11 labels.
  EXPECT_EQ(reduced.note->top, 14 * (11 + 2));
  // The items renumbered without "bread" (item 2), and only the nine merges
  // below the cut.
  const std::vector<std::string> drawn = {"11",   "apple", "cherry", "elder", "grape", "iris", "kiwi", "dough",
                                          "flour", "honey", "jam",   "zest",  "1 2",   "3 5",  "4 6",  "1 4",
                                          "7 9",  "3 7",   "8 10",   "1 8",   "3 11"};
  EXPECT_EQ(reduced.drawnClusterLines, drawn);
  // Tall: (|C| + 4) rows, one more by similarity so that the note shows.
  EXPECT_EQ(reduced.height, (11 + 4) * 14);
  const DendrogramLayout similar = MustLayout(TwelveItems(), Options(3, true, true));
  ASSERT_TRUE(similar.note);
  EXPECT_EQ(similar.note->top, 14 * (11 + 4));
  EXPECT_EQ(similar.height, (11 + 5) * 14);
  EXPECT_GE(similar.height, similar.note->top + similar.note->height);
}

TEST(DendrogramLayout, SearchedWordsAreBoldBlackAndTheirLinksBelowTheCutTwoPixels) {
  const struct {
    std::string search;
    int k;
    size_t step;  // 0-based
    int width;
  } cases[] = {
      {";apple;cherry;", 3, 0, 2},   // both searched, below the cut
      {";apple;", 3, 0, 1},          // one of the two
      {";apple;elder;", 3, 3, 2},    // step 4 joins apple and elder
      {";apple;bread;", 3, 10, 1},   // above the cut
      {";apple;bread;", 0, 10, 2},   // no cut
  };
  for (const auto& c : cases) {
    DendrogramOptions o = Options(c.k);
    // The searched words are written between semicolons.
    o.searchWords = c.search;
    const DendrogramLayout l = MustLayout(TwelveItems(), o);
    EXPECT_EQ(l.links.at(c.step).penWidth, c.width) << c.search << " k " << c.k;
  }
  DendrogramOptions o = Options(3);
  o.searchWords = ";cherry;dough;";
  const DendrogramLayout l = MustLayout(TwelveItems(), o);
  for (const DendrogramLabel& label : l.labels) {
    const bool searched = label.text == "cherry" || label.text == "dough";
    EXPECT_EQ(label.bold, searched) << label.text;
    if (searched) {
      EXPECT_EQ(label.color, kBlack) << label.text;
    }
  }
  // "apple", the first leaf, keeps its red. The searched leaves still advance the colour counter.
  EXPECT_EQ(l.labels[0].color, kRed);  // the counter runs on past the searched leaves
  EXPECT_EQ(l.labels[6].width, 35);    // "dough" measured in bold
}

TEST(DendrogramLayout, BracketsByStepNumberJoinTheLeavesAndTheirMiddles) {
  DendrogramOptions o = Options(2);
  // The widest name in ThreeItems has 5 characters, 5 x 7 bold = 35, and the label column is 35 +
  // 10 = 45.
  o.controlWidth = 400;  // label width 45 (5 x 7 + 10), A = 400 - 45 - 25 = 330
  const DendrogramLayout l = MustLayout(ThreeItems(), o);
  ASSERT_EQ(l.links.size(), 2u);
  EXPECT_EQ(l.labelWidth, 45);
  // Each bracket runs from one row out to the merge's x, down to the other row, and back to the
  // label edge. Step s of 2 sits at 45 + 330 x s / 2: 210 for the first step and 375 for the
  // second. The second bracket starts at row 21, the middle of the first merge's rows 14 and 28.
  const std::array<DendrogramPoint, 4> first = {{{45, 14}, {210, 14}, {210, 28}, {45, 28}}};
  const std::array<DendrogramPoint, 4> second = {{{210, 21}, {375, 21}, {375, 42}, {45, 42}}};
  EXPECT_EQ(l.links[0].points, first);
  EXPECT_EQ(l.links[1].points, second);
  EXPECT_FALSE(l.axis);
}

TEST(DendrogramLayout, BySimilarityTheTopStepSitsAtTheLabelsAndTheAxisReadsTheScale) {
  const struct {
    std::string first;
    int firstX;
    std::array<const char*, 6> ticks;
  } cases[] = {
      // top 1.0, bottom -0.02: 0.3 lands at round(330 x (1 - 0.32 / 1.02)) + 50
      {"1.000", 50, {"1,0", "0,8", "0,6", "0,4", "0,2", "0,0"}},
      {"0.800", 115, {"1,0", "0,8", "0,6", "0,4", "0,2", "0,0"}},
      {"1.500", 50, {"1,5", "1,2", "0,9", "0,6", "0,3", "0,0"}},
  };
  for (const auto& c : cases) {
    DendrogramOptions o = Options(2, false, true);
    o.controlWidth = 400;
    o.decimalSeparator = ',';
    o.title = "Tree";
    const DendrogramLayout l = MustLayout(ThreeItems(c.first), o);
    ASSERT_EQ(l.links.size(), 2u);
    EXPECT_EQ(l.links[0].points[1].x, c.firstX) << c.first;
    ASSERT_TRUE(l.axis);
    // The axis lies one row below the three leaves.
    EXPECT_EQ(l.axis->y, 4 * 14);
    EXPECT_EQ(l.axis->left, 45);
    EXPECT_EQ(l.axis->right, 375);
    EXPECT_EQ(l.axis->tickLength, 7);
    // Six ticks 66 pixels apart span the 330-pixel drawing width.
    const std::array<int, 6> tickX = {45, 111, 177, 243, 309, 375};
    EXPECT_EQ(l.axis->tickX, tickX);
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(l.axis->tickLabels[i].text, c.ticks[i]) << c.first;
      // A three-character tick label is 18 pixels wide, so centring it puts its left edge 9 pixels
      // before the tick.
      EXPECT_EQ(l.axis->tickLabels[i].left, tickX[i] - 9);  // three characters, centred
      EXPECT_EQ(l.axis->tickLabels[i].top, 56 + 7);
    }
    ASSERT_TRUE(l.title);
    EXPECT_TRUE(l.title->bold);
    EXPECT_EQ(l.title->top, 6 * 14);
    // "Tree" in bold is 4 x 7 = 28 pixels, centred within the 330 pixels that start at x 45.
    EXPECT_EQ(l.title->left, (330 - 28) / 2 + 45);
  }
  // 0.3 on the scale topped at 1.0: 330 x (1 - 0.32 / 1.02) = 226.47.
  DendrogramOptions o = Options(2, false, true);
  o.controlWidth = 400;
  EXPECT_EQ(MustLayout(ThreeItems("1.000"), o).links[1].points[1].x, 276);
}

TEST(DendrogramLayout, TallTreesShrinkTheFontUntilTheLinksFitAndStopAtOnePoint) {
  const Clustering tall = Row(6001);
  DendrogramOptions o = Options(0);
  const DendrogramLayout shrunk = MustLayout(tall, o);
  // Row(6001) has 6000 merges. The font shrinks until 6000 rows of lineHeight come to less than
  // 64000 pixels.
  EXPECT_LT(6000LL * shrunk.lineHeight, 64000);
  EXPECT_EQ(shrunk.fontSize, 6);  // 7 points give 11-pixel rows: 66,000
  EXPECT_EQ(shrunk.labels.size(), 6001u);
  // Text that is never below 11 pixels: 13-pixel rows at every size.
  const DendrogramLayout floor = MustLayout(tall, o, FakeMeasurer(11));
  EXPECT_EQ(floor.fontSize, 1);
  EXPECT_EQ(floor.lineHeight, 13);
  // A short tree keeps its size.
  EXPECT_EQ(MustLayout(TwelveItems(), o).fontSize, 9);
}

TEST(DendrogramLayout, AClickFindsTheNearestLabelRowAtSmallAndLargeFonts) {
  for (int points : {9, 20}) {
    DendrogramOptions o = Options(3);
    o.fontSize = points;
    const DendrogramLayout l = MustLayout(TwelveItems(), o);
    for (size_t i = 0; i < l.labels.size(); ++i) {
      const DendrogramLabel& label = l.labels[i];
      for (int y = label.top; y < label.top + label.height; ++y) {
        // Every pixel row inside a label maps to that label's 1-based row, at 9 and at 20 points.
        ASSERT_EQ(DendrogramRowAt(y, l.lineHeight), static_cast<int>(i) + 1) << points << " pt, y " << y;
      }
    }
  }
}

TEST(DendrogramLayout, ClusterColoursByNumberModTwenty) {
  const struct {
    double number;
    Rgb colour;
  } cases[] = {
      {-3, {0, 183, 183}}, {0, {0, 183, 183}},     {20.7, {0, 183, 183}}, {39, {0, 0, 0}}, {1, kRed},
      {21.9, kRed},        {14, {245, 105, 75}},   {18, {255, 128, 255}}, {3, kGreen},    {-0.5, {0, 183, 183}},
      {std::numeric_limits<double>::infinity(), {0, 183, 183}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClusterColor(c.number), c.colour) << c.number;
}

TEST(DendrogramLayout, DamagedInputIsAnErrorNamingTheLineAndNothingIsLaidOut) {
  const struct {
    std::vector<std::string> file, steps;
    std::string fault;
  } cases[] = {
      {{"4", "alpha", "beta", "gamma", "1 2", "1 3"}, {}, "cluster file line 1: the count 4"},
      {{"x", "alpha"}, {}, "cluster file line 1: \"x\""},
      {{"3", "alpha", "beta", "gamma", "0 2", "1 3"}, {}, "cluster file line 5: item number 0 is outside 1..3"},
      {{"3", "alpha", "beta", "gamma", "1 2", "1 4"}, {}, "cluster file line 6: item number 4 is outside 1..3"},
      {{"3", "alpha", "beta", "gamma", "1 2", "1"}, {}, "cluster file line 6: \"1\" is not two item numbers"},
      {{}, {"alpha\tzeta\t0.500"}, "step line 1: \"zeta\" is not a leaf"},
      {{}, {"alpha\tbeta\t0.800", "alpha\tgamma"}, "step line 2:"},
      {{}, {"alpha\tbeta\tmany"}, "step line 1:"},
  };
  const Clustering good = ThreeItems();
  for (const auto& c : cases) {
    Clustering bad = good;
    // Only the part a case damages is replaced, so each error comes from that one line.
    if (!c.file.empty()) bad.clusterFile = c.file;
    if (!c.steps.empty()) bad.steps = c.steps;
    std::string error;
    EXPECT_FALSE(Layout(bad, Options(2), FakeMeasurer(), error)) << c.fault;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  Clustering wrongList = good;
  // A cluster list entry whose name disagrees with the file's item 2 is refused too.
  wrongList.clusters[1].name = "delta";
  std::string error;
  EXPECT_FALSE(Layout(wrongList, Options(2), FakeMeasurer(), error));
  EXPECT_NE(error.find("cluster list item 2"), std::string::npos) << error;
}

TEST(DendrogramLayout, ExactLookUpTakesCaseIntoAccount) {
  const std::vector<std::string> list = {"Apple", "apple", "pear"};
  // The lookup is case-sensitive and returns the 0-based index, or -1 when the string is absent.
  EXPECT_EQ(IndexOfExactString(list, "apple"), 1);
  EXPECT_EQ(IndexOfExactString(list, "Apple"), 0);
  EXPECT_EQ(IndexOfExactString(list, "APPLE"), -1);
}

// Merge lines renumbered to the reduced list: blanks around the numbers
// are read, anything else is an error rather than an exception.
TEST(DendrogramLayout, RemappedMergeLinesAreReadWithoutTrustingTheirBlanks) {
  // kept maps each old item number, from 1 to 4, to its new number: 1 to 1, 3 to 2 and 4 to 3,
  // with 0 for the removed item 2.
  const std::vector<int> kept = {1, 0, 2, 3};  // item 2 was removed
  std::string error;
  std::vector<std::string> lines = {"3", "a", "c", "d", " 1 3", "4  1 "};
  ASSERT_TRUE(RemapClusterSteps(lines, 4, kept, error)) << error;
  // " 1 3" becomes "1 2" and "4  1 " becomes "3 1", blanks dropped and both numbers renumbered.
  EXPECT_EQ(lines[4], "1 2");
  EXPECT_EQ(lines[5], "3 1");
  // An empty line, a single number, a word, three numbers and trailing letters are each refused
  // with the same message.
  for (const char* bad : {"", "1", "x 2", "1 2 3", "1 2x"}) {
    std::vector<std::string> damaged = {"3", "a", "c", "d", bad};
    error.clear();
    EXPECT_FALSE(RemapClusterSteps(damaged, 4, kept, error)) << bad;
    EXPECT_NE(error.find("is not two item numbers"), std::string::npos) << bad;
  }
  std::vector<std::string> removed = {"3", "a", "c", "d", "1 2"};
  // A merge that names the removed item 2 is refused with its own "left single" message.
  EXPECT_FALSE(RemapClusterSteps(removed, 4, kept, error));
  EXPECT_NE(error.find("left single"), std::string::npos);
}

}  // namespace dendrogram_layout_test
}  // namespace lexi
