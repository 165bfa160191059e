// The map correlation against numpy.corrcoef (tools/make_maps_reference.py)
// and the RSQ optimisation that raises it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/NumberFormat.h"
#include "maps/MapCorrelation.h"
#include "tests/maps/MapsFixtures.h"
#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace map_correlation_test {

using maps_fixtures::ReadMatrices;

// The third argument is the number of extra zero pairs added to the correlation, as the next test
// shows; here it is n / 2. The reference values are read as 1-based single cells at (1, 1).
TEST(MapCorrelation, EqualsNumpyWithTheExtraZeroPairs) {
  auto ref = ReadMatrices("correlation.csv");
  const int n = ref.at("D").Rows();
  EXPECT_NEAR(MapCorrelation2D(ref.at("D"), ref.at("X"), n / 2), ref.at("r2").Get(1, 1), 1e-12);
  EXPECT_NEAR(MapCorrelation3D(ref.at("D"), ref.at("Y"), n / 2), ref.at("r3").Get(1, 1), 1e-12);
}

TEST(MapCorrelation, MinusNineWithoutVariance) {
  // Only column 1 of x is filled, with 1 to 4, and every off-diagonal dissimilarity is 0.5. With
  // no extra pairs the dissimilarities have no variance, so the result is the -9 marker.
  T2dMatrix d(4, 4), x(4, 2);
  for (int i = 1; i <= 4; ++i) x.Put(i, 1, i);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) d.Put(i, j, i == j ? 0 : 0.5);
  EXPECT_EQ(MapCorrelation2D(d, x, 0), -9);                       // every dissimilarity equal
  EXPECT_EQ(MapCorrelation2D(d, T2dMatrix(4, 2), 2), -9);         // every point in one place
  // Two zero pairs mixed in with the 0.5 values give the dissimilarities a spread, so a real
  // coefficient comes back.
  EXPECT_NE(MapCorrelation2D(d, x, 2), -9);                       // the zero pairs add variance
}

// Going from 30 to 31 items turns the 1e-5 thresholds into 1e-4. The 2D schedule has five divisors
// starting at 3, and the 3D schedule has four starting at 5.
TEST(Rsq, ScheduleAroundThirtyItems) {
  struct Case {
    int dims, n;
    std::vector<double> divisors, thresholds;
  };
  for (const Case& c : {Case{2, 30, {3, 6, 10, 20, 50}, {1e-4, 1e-4, 1e-4, 1e-5, 1e-5}},
                        Case{2, 31, {3, 6, 10, 20, 50}, {1e-4, 1e-4, 1e-4, 1e-4, 1e-4}},
                        Case{3, 30, {5, 10, 20, 50}, {1e-4, 1e-4, 1e-5, 1e-5}},
                        Case{3, 31, {5, 10, 20, 50}, {1e-4, 1e-4, 1e-4, 1e-4}}}) {
    const std::vector<RsqStep> steps = RsqSchedule(c.dims, c.n);
    ASSERT_EQ(steps.size(), c.divisors.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
      EXPECT_EQ(steps[k].divisor, c.divisors[k]);
      EXPECT_EQ(steps[k].threshold, c.thresholds[k]);
    }
  }
}

TEST(Rsq, IncrementalSumsMatchAFullRecomputationAfterEveryPass) {
  auto ref = ReadMatrices("correlation.csv");
  for (const char* start : {"X", "Y"}) {
    T2dMatrix x(ref.at(start).Rows(), ref.at(start).Cols());
    x.CopyFrom(ref.at(start));
    test::ScriptedUiServices ui;
    int counter = 0;
    // The optimizer is given the caller's counter and updates it in place. The test checks that
    // counter afterwards instead of asking the optimizer for a count.
    RsqOptimizer rsq(ref.at("D"), x, counter, ui, {});
    double last = rsq.Best();
    for (int pass = 0; pass < 4; ++pass) {
      for (int i = 1; i <= x.Rows(); ++i) {
        // The column count picks the 2D or the 3D mover. Every move uses the same step of 0.5.
        if (x.Cols() == 2)
          rsq.RsqMovePoint2D(i, 0.5);
        else
          rsq.RsqMovePoint3D(i, 0.5);
        EXPECT_GE(rsq.Best(), last);
        last = rsq.Best();
      }
      // After each full pass, the running sums must agree with a from-scratch computation to
      // 1e-12.
      EXPECT_NEAR(rsq.IncrementalCorrelation(), rsq.ExactCorrelation(), 1e-12) << start << pass;
      EXPECT_NEAR(rsq.Best(), rsq.ExactCorrelation(), 1e-12) << start << pass;
    }
    // One count for each point moved: 4 passes times the number of rows.
    EXPECT_EQ(counter, 4 * x.Rows());
  }
}

TEST(Rsq, ARunNeverLowersTheCorrelationAndKeepsCountingMoves) {
  auto ref = ReadMatrices("correlation.csv");
  const T2dMatrix& d = ref.at("D");
  T2dMatrix x(d.Rows(), 2);
  x.CopyFrom(ref.at("X"));
  const double before = MapCorrelation2D(d, x, d.Rows() / 2);
  test::ScriptedUiServices ui;
  int counter = 0;
  std::vector<double> seen{before};
  std::vector<std::string> texts;
  RsqCallbacks cb;
  // Each displayed matrix is scored with the same n / 2 extra pairs as before. This lets the loop
  // below check that the shown correlation never falls by more than 1e-12.
  cb.display = [&](const T2dMatrix& m) { seen.push_back(MapCorrelation2D(d, m, d.Rows() / 2)); };
  cb.showText = [&](const std::string& t) { texts.push_back(t); };
  RsqOptimizer rsq(d, x, counter, ui, cb);
  const double best = rsq.Run(0);
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_GE(seen[k], seen[k - 1] - 1e-12) << k;
  EXPECT_GT(best, before + 0.01);
  // Run leaves its result in x, so rescoring x must give back the value Run returned.
  EXPECT_NEAR(best, MapCorrelation2D(d, x, d.Rows() / 2), 1e-12);
  // Every axis ends centred on its midrange.
  for (int k = 1; k <= 2; ++k) {
    double lo = x.Get(1, k), hi = lo;
    for (int i = 2; i <= x.Rows(); ++i) lo = std::min(lo, x.Get(i, k)), hi = std::max(hi, x.Get(i, k));
    // lo + hi = 0 means the midpoint between the minimum and the maximum sits at zero.
    EXPECT_NEAR(lo + hi, 0, 1e-12);
  }
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.back(), "R\xB2 = " + FormatNumber(5, 4, best * best));
  // rfind(..., 0) == 0 is a prefix test. The text shown just before the last one must begin with
  // the move line for the final counter.
  EXPECT_EQ(texts[texts.size() - 2].rfind("Move: " + std::to_string(counter) + "    R\xB2 = ", 0), 0u);
  EXPECT_EQ(counter % x.Rows(), 0);
  // The counter goes on in the next run.
  const int afterFirst = counter;
  // A second optimizer on the same counter starts from the count the first one left.
  RsqOptimizer again(d, x, counter, ui, {});
  again.RsqMovePoint2D(1, 0.01);
  EXPECT_EQ(counter, afterFirst + 1);
}

TEST(Rsq, MoveTextWidths) {
  T2dMatrix d(2, 2), x2(2, 2), x3(2, 3);
  d.Put(1, 2, 1);
  x2.Put(2, 1, 1);
  x3.Put(2, 1, 1);
  test::ScriptedUiServices ui;
  int counter = 7;
  RsqOptimizer two(d, x2, counter, ui, {}), three(d, x3, counter, ui, {});
  // One pair and one extra (0, 0) pair: r = 1.
  EXPECT_EQ(two.MoveText(), "Move: 7    R\xB2 = 1.0000");
  EXPECT_EQ(three.MoveText(), "Move: 7    R\xB2 = 1.000");
}

}  // namespace map_correlation_test
}  // namespace lexi
