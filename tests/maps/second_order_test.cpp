// The second-order similarity (the blocked product against the literal
// per-pair loop, and whole runs against numpy) and coefficient 4, the
// cosine of frequencies (against sklearn and by hand).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Sampling.h"
#include "maps/FrequencyCosine.h"
#include "maps/SecondOrder.h"
#include "tests/maps/ClusterRunFixture.h"

namespace lexi {
namespace second_order_test {

using cluster_fixture::CrossCellLines;
using cluster_fixture::FillFrequencies;
using cluster_fixture::FillThreeItems;
using cluster_fixture::FreqRec;
using cluster_fixture::Fixture;

// A symmetric n x n matrix of values in [0, 1], its diagonal large counts,
// the listed rows (and columns) all 0, and row `single` with one value.
SingleMatrix RandomMatrix(int n, uint64_t seed, const std::vector<int>& zeroRows, int single) {
  SplitMix64 rng(seed);
  SingleMatrix m(n, n);
  for (int i = 1; i <= n; ++i) {
    m.Put(i, i, static_cast<float>(10 + i));
    for (int j = i + 1; j <= n; ++j) {
      const float x = rng.Uniform() < 0.3 ? 0.0f : static_cast<float>(rng.Uniform());
      m.Put(i, j, x);
      m.Put(j, i, x);
    }
  }
  auto clear = [&](int r) {
    for (int k = 1; k <= n; ++k)
      if (k != r) {
        m.Put(r, k, 0);
        m.Put(k, r, 0);
      }
  };
  for (const int r : zeroRows) clear(r);
  if (single > 0) {
    clear(single);
    m.Put(single, 1, 0.75f);
    m.Put(1, single, 0.75f);
  }
  return m;
}

TEST(SecondOrder, BlockedProductEqualsTheLiteralLoop) {
  // 140 items cross the product's blocks of 128 rows; 5 items are one part
  // block. Zero rows have a profile norm of 0; a row whose only value faces
  // item 1 has nothing left when compared with item 1.
  struct Case {
    int n;
    std::vector<int> zeroRows;
    int single;
  };
  for (const Case& c : {Case{5, {2}, 4}, Case{140, {3, 77, 130}, 129}}) {
    for (const int variant : {1, 2}) {
      SingleMatrix literal = RandomMatrix(c.n, 11 + static_cast<uint64_t>(c.n), c.zeroRows, c.single);
      SingleMatrix product = RandomMatrix(c.n, 11 + static_cast<uint64_t>(c.n), c.zeroRows, c.single);
      cluster_fixture::SteppingUi ui;
      EventPump pump(ui);
      SecondOrderSimilarity(product, c.n, variant, pump);
      int zeros = 0;
      for (int i = 1; i <= c.n; ++i)
        for (int j = 1; j <= c.n; ++j) {
          if (i == j) {
            ASSERT_EQ(product.Get(i, i), static_cast<float>(10 + i));
            continue;
          }
          const double expected = ProfileCosine(literal, c.n, i, j, variant);
          ASSERT_NEAR(product.Get(i, j), expected, 1e-6) << c.n << " v" << variant << ": " << i << " " << j;
          ASSERT_EQ(product.Get(i, j), product.Get(j, i));
          zeros += expected == 0;
        }
      if (variant == 1) {
        // A zero row is 0 to every other; the single-valued row is 0 to
        // item 1, since nothing is left of its profile without item 1.
        for (const int r : c.zeroRows) EXPECT_EQ(product.Get(r, c.n - 1), 0.0f);
        EXPECT_EQ(product.Get(c.single, 1), 0.0f);
        EXPECT_GT(zeros, 0);
      }
      EXPECT_FALSE(ui.progress.empty());
      EXPECT_DOUBLE_EQ(ui.progress.empty() ? 0 : ui.progress.back(), 100.0);
    }
  }
}

TEST(SecondOrder, ProfileCosineByHand) {
  // Items 1 and 2 over k = 3, 4: (0.5, 0.25) and (1, 0.5) are parallel;
  // with 2x - 1: (0, -0.5) and (1, 0) are orthogonal.
  SingleMatrix m(4, 4);
  const float cells[4][4] = {{9, 0.9f, 0.5f, 0.25f}, {0.9f, 9, 1, 0.5f}, {0.5f, 1, 9, 0}, {0.25f, 0.5f, 0, 9}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) m.Put(i, j, cells[i - 1][j - 1]);
  EXPECT_NEAR(ProfileCosine(m, 4, 1, 2, 1), 1.0, 1e-15);
  EXPECT_NEAR(ProfileCosine(m, 4, 1, 2, 2), 0.0, 1e-15);
  // Items 3 and 4 over k = 1, 2: (0.5, 1) and (0.25, 0.5).
  EXPECT_NEAR(ProfileCosine(m, 4, 3, 4, 1), 1.0, 1e-15);
  // The k of the pair itself is left out: 1 and 3 over k = 2, 4:
  // (0.9, 0.25) . (1, 0) / (|(0.9, 0.25)| x 1).
  EXPECT_NEAR(ProfileCosine(m, 4, 1, 3, 1), 0.9 / std::sqrt(0.81 + 0.0625), 1e-7);
}

// The cases of a binary fixture: record, keyword.
void FillFromCsv(Fixture& fx, const std::string& fixture) {
  std::map<uint32_t, std::vector<FreqRec>> cases;
  for (const auto& f : test::ReadFixtureCsv(fixture)) cases[static_cast<uint32_t>(std::stoul(f[0]))].push_back({f[1]});
  for (const auto& [rec, rows] : cases) fx.CaseWithFrequencies(rec, rows, 100);
  fx.Finish();
}

TEST(SecondOrder, KeywordRunsEqualTheNumpyReference) {
  // Jaccard as it is, and adjusted phi with 2x - 1 (phi itself).
  struct Column {
    int coefficientItem;
    int variant;
    int field;
  };
  const auto reference = test::ReadFixtureCsv("maps/second_order.csv");
  ASSERT_EQ(reference.size(), 132u);
  for (const Column col : {Column{0, 1, 2}, Column{2, 2, 3}}) {
    Fixture fx(OccurrenceUnit::SameCase);
    FillFromCsv(fx, "maps/second_order_cases.csv");
    const KeywordClusterResult r = fx.Run(col.coefficientItem, col.variant, true);
    ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed);
    const int n = static_cast<int>(r.ItemNames.size());
    ASSERT_EQ(n, 12);
    EXPECT_EQ(r.ItemNames[9], "LONE");
    const std::vector<std::string> cells = CrossCellLines(fx);
    ASSERT_EQ(cells.size(), static_cast<size_t>(n * n));
    for (const auto& f : reference) {
      const int i = std::stoi(f[0]), j = std::stoi(f[1]);
      const double expected = std::stod(f[static_cast<size_t>(col.field)]);
      EXPECT_NEAR(r.SimilarityMatrix.Get(i, j), expected, 1e-6) << col.field << ": " << i << " " << j;
      const std::string& line = cells[static_cast<size_t>((i - 1) * n + j - 1)];
      ASSERT_EQ(line.substr(0, 2), "1\t") << line;
      EXPECT_NEAR(std::stod(line.substr(2)), expected, 1e-6) << line;
    }
    // The diagonal keeps the counts; its lines read "1\t1".
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(cells[static_cast<size_t>((i - 1) * n + i - 1)], "1\t1");
      EXPECT_EQ(r.SimilarityMatrix.Get(i, i), static_cast<float>(r.Counts.Get(i, i)));
    }
  }
}

TEST(SecondOrder, ThreeItemsWriteTheSecondOrderFiles) {
  // Jaccard: A-B 0.5, A-C 0.2, B-C 0. Second order: A-B over C is 0 (B's
  // profile is 0), A-C over B likewise, B-C over A: (0.5) . (0.2) = 1.
  Fixture fx(OccurrenceUnit::SameCase);
  FillThreeItems(fx);
  const KeywordClusterResult r = fx.Run(0, 1, true);
  ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed);
  EXPECT_EQ(fx.Cross(),
            "3\r\nA\r\nB\r\nC\r\n"
            "1\t1\r\n1\t0\r\n1\t0\r\n"
            "1\t0\r\n1\t1\r\n1\t1\r\n"
            "1\t0\r\n1\t1\r\n1\t1\r\n");
  EXPECT_EQ(fx.Map(), "3\r\nA\r\nB\r\nC\r\n1\r\n1\r\n0\r\n");
  EXPECT_EQ(test::ReadBytes(fx.File(kClusterFileName)), "3\r\nA\r\nB\r\nC\r\n2 3\r\n1 2\r\n");
  EXPECT_EQ(test::ReadBytes(fx.File(kStepFileName)), "B\tC\t1.000\r\nA\tB\t0.000\r\n");
}

// Presses Stop with the given progress report (1-based).
class StopAtProgress : public cluster_fixture::SteppingUi {
 public:
  size_t stopAt = 0;
  void ShowProgress(double percent) override {
    SteppingUi::ShowProgress(percent);
    if (progress.size() == stopAt) SetStopRequested(true);
  }
};

TEST(SecondOrder, StopInTheSecondOrderPassLeavesThePreviousFiles) {
  Fixture fx(OccurrenceUnit::SameCase);
  for (uint32_t c = 1; c <= 60; ++c) fx.Case(c, {{"A", 1, 1}, {"B", 1, 1}, {c % 3 ? "C" : "D", 1, 1}});
  fx.Finish();
  // The progress of a first-order and of a second-order run: the same
  // until the second-order pass, which reports its one block of rows (100).
  cluster_fixture::SteppingUi first, second;
  fx.activeUi = &first;
  ASSERT_EQ(fx.Run(0, 1, false).outcome, KeywordClusterResult::Outcome::Completed);
  fx.activeUi = &second;
  ASSERT_EQ(fx.Run(0, 1, true).outcome, KeywordClusterResult::Outcome::Completed);
  ASSERT_GT(second.progress.size(), first.progress.size());
  size_t pass = 0;
  while (pass < first.progress.size() && first.progress[pass] == second.progress[pass]) ++pass;
  ASSERT_EQ(second.progress[pass], 100.0);

  // The files of a finished first-order run, then Stop in the pass.
  fx.activeUi = &first;
  ASSERT_EQ(fx.Run(0, 1, false).outcome, KeywordClusterResult::Outcome::Completed);
  const std::vector<std::string_view> names = {kCrossFileName, kMapFileName, kClusterFileName, kStepFileName};
  std::vector<std::string> before;
  for (const std::string_view name : names) before.push_back(test::ReadBytes(fx.File(name)));
  fx.state.ClusteringDone = false;
  const std::vector<std::string> stepLines = fx.state.ClusterStepLines;

  StopAtProgress stopping;
  stopping.stopAt = pass + 1;
  fx.activeUi = &stopping;
  const KeywordClusterResult r = fx.Run(0, 1, true);
  EXPECT_EQ(r.outcome, KeywordClusterResult::Outcome::Stopped);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(test::ReadBytes(fx.File(names[i])), before[i]) << names[i];
  EXPECT_FALSE(fx.state.ClusteringDone);
  EXPECT_EQ(fx.state.ClusterStepLines, stepLines);
  EXPECT_FALSE(stopping.stopButtonVisible);
  EXPECT_EQ(r.SimilarityMatrix.RowCount(), 0);
}

TEST(FrequencyCosine, SameCaseEqualsSklearnOverTwoTextVariables) {
  for (const bool disk : {false, true}) {
    Fixture fx(OccurrenceUnit::SameCase, 2, disk);
    FillFrequencies(fx);
    const KeywordClusterResult r = fx.Run(3);
    ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed);
    const int n = static_cast<int>(r.ItemNames.size());
    ASSERT_EQ(n, 9);
    // Items by frequency: the values are the keywords' frequencies.
    EXPECT_EQ(r.ItemValues[0], fx.state.KeywordFreqList.GetValue(fx.state.KeywordFreqList.IndexOf(r.ItemNames[0]), 1));
    const std::vector<std::string> cells = CrossCellLines(fx);
    ASSERT_EQ(cells.size(), static_cast<size_t>(n * n));
    std::map<std::string, int> at;
    for (int i = 0; i < n; ++i) at[r.ItemNames[static_cast<size_t>(i)]] = i + 1;
    int rows = 0;
    for (const auto& f : test::ReadFixtureCsv("maps/frequency_cosine.csv")) {
      const int i = at.at(f[0]), j = at.at(f[1]);
      const double expected = std::stod(f[2]);
      const int64_t count = std::stoll(f[3]);
      const std::string& line = cells[static_cast<size_t>((i - 1) * n + j - 1)];
      const size_t tab = line.find('\t');
      EXPECT_EQ(std::stoll(line.substr(0, tab)), count) << line;
      if (i == j) {
        EXPECT_EQ(line.substr(tab), "\t1");
        EXPECT_EQ(r.SimilarityMatrix.Get(i, i), static_cast<float>(count));
      } else {
        EXPECT_NEAR(std::stod(line.substr(tab + 1)), expected, 1e-12) << f[0] << " " << f[1];
        EXPECT_NEAR(r.SimilarityMatrix.Get(i, j), expected, 1e-6) << f[0] << " " << f[1];
      }
      ++rows;
    }
    EXPECT_EQ(rows, n * n);
  }
}

TEST(FrequencyCosine, WindowEntriesPairWithinTheirDistance) {
  // Window of 2 words. Case 1: A (2) at 1, B (1) at 2. Case 2: A (1) at 1,
  // B (3) at 5, C (1) at 6. Norms: A sqrt 5, B sqrt 10, C 1. A-B: the pair
  // of case 1 only, 2 / sqrt 50; B-C: 3 / sqrt 10; A and C never meet: 0,
  // the least similar, merged last.
  Fixture fx(OccurrenceUnit::WindowOfWords);
  fx.options.WindowWord = 2;
  fx.CaseWithFrequencies(1, {{"A", 1, 1, 2}, {"B", 1, 2, 1}}, 10);
  fx.CaseWithFrequencies(2, {{"A", 1, 1, 1}, {"B", 1, 5, 3}, {"C", 1, 6, 1}}, 10);
  fx.Finish();
  const KeywordClusterResult r = fx.Run(3);
  ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed);
  EXPECT_NEAR(r.SimilarityMatrix.Get(1, 2), 2 / std::sqrt(50.0), 1e-7);
  EXPECT_NEAR(r.SimilarityMatrix.Get(2, 3), 3 / std::sqrt(10.0), 1e-7);
  EXPECT_EQ(r.SimilarityMatrix.Get(1, 3), 0.0f);
  EXPECT_EQ(r.Steps.Merges, (std::vector<ClusterMerge>{{2, 3}, {1, 2}}));
  const std::vector<std::string> cells = CrossCellLines(fx);
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(cells[2], "0\t0");  // A-C: no pair, no similarity
  EXPECT_EQ(cells[1].substr(0, 2), "1\t");
}

TEST(FrequencyCosine, ProductsAreClampedAndNormsOfZeroGiveZero) {
  // An item met only with frequency 0 has norm 0: 0 to every other.
  const std::vector<int32_t> itemOf = {1, 2};
  FrequencyProducts products(2, itemOf, OccurrenceUnit::SameCase, 0);
  const KeywordRow rows[] = {{0.0, 0, 1, 2, 1, 0}, {2.0, 1, 1, 3, 1, 0}};
  products.AddCase(rows);
  EXPECT_EQ(products.Norm(1), 0.0);
  EXPECT_EQ(products.Cosine(1, 2), 0.0);
  // Rows of one item in two text variables are one entry: 1 + 2 = 3
  // against 4 gives the cosine 1, never above.
  FrequencyProducts summed(2, itemOf, OccurrenceUnit::SameCase, 0);
  const KeywordRow twoTexts[] = {{1.0, 0, 1, 2, 1, 0}, {2.0, 0, 1, 3, 2, 0}, {4.0, 1, 1, 4, 1, 0}};
  summed.AddCase(twoTexts);
  EXPECT_DOUBLE_EQ(summed.Norm(1), 3.0);
  EXPECT_DOUBLE_EQ(summed.Cosine(1, 2), 1.0);
  EXPECT_DOUBLE_EQ(summed.Cosine(2, 1), 1.0);
}

}  // namespace second_order_test
}  // namespace lexi
