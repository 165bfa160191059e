// The scaling maps' rules without the window: the tolerance text, the seed
// history, the knobs' turning and "Flip axes", the points as the charts
// hold them and the colours of a reduced map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "maps/ConceptMap.h"
#include "maps/DendrogramLayout.h"
#include "maps/Scaling.h"

namespace lexi {
namespace {

// Builds a 1-based T2dMatrix from nested rows. The column count comes from rows.front(), so at
// least one row is needed.
T2dMatrix Matrix(const std::vector<std::vector<double>>& rows) {
  T2dMatrix m(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) m.Put(static_cast<int>(i) + 1, static_cast<int>(j) + 1, rows[i][j]);
  return m;
}

TEST(ConceptMap, ToleranceTextIsTheFixedNumberWithoutTrailingZeros) {
  for (int setting = kToleranceMin; setting <= kToleranceMax; ++setting) {
    // Reference: printf's fixed notation with exactly `setting` decimals,
    // whose last digit is the 1.
    char reference[32];
    // For setting 2 this gives "%.2f" of 0.01, which is "0.01". Fixed notation with exactly
    // `setting` decimals never leaves a trailing zero, because the last digit is the 1.
    std::snprintf(reference, sizeof reference, "%.*f", setting, std::pow(10.0, -setting));
    EXPECT_EQ(ToleranceText(setting), reference) << setting;
    EXPECT_EQ(ToleranceText(setting).back(), '1');
  }
  EXPECT_EQ(ToleranceText(6), "0.000001");
  EXPECT_EQ(ToleranceText(2), "0.01");
}

TEST(ConceptMap, SeedHistoryStaysSortedWithoutRepeatsAndGivesBackItsSeed) {
  std::vector<std::string> history;
  // a and c share dimension 2 but differ in stress, which is what puts c first in the sorted
  // history.
  const std::string a = SeedHistoryLine(2, 0.25, 77), b = SeedHistoryLine(3, 0.125, 5), c = SeedHistoryLine(2, 0.0625, 9);
  EXPECT_TRUE(AddSeedHistoryLine(history, a));
  EXPECT_TRUE(AddSeedHistoryLine(history, b));
  EXPECT_TRUE(AddSeedHistoryLine(history, c));
  // Adding a line already present returns false and does not grow the history.
  EXPECT_FALSE(AddSeedHistoryLine(history, a));
  ASSERT_EQ(history.size(), 3u);
  EXPECT_TRUE(std::is_sorted(history.begin(), history.end()));
  EXPECT_EQ(history.front(), c);  // "2D - Stress: 0.06..." sorts before "2D - Stress: 0.25..."
  EXPECT_EQ(history.back(), b);

  struct Case {
    std::string line, seed;
  };
  // The seed is read after "Seed:". The largest 32-bit seed survives, blanks around it are
  // dropped, and a line with no seed digits gives an empty string.
  const Case cases[] = {
      {a, "77"},
      {SeedHistoryLine(3, 0.5, 4294967295u), "4294967295"},
      {"2D - Stress: 0.1  Seed:   12  ", "12"},
      {"no seed here", ""},
      {"Seed:", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(SeedOfHistoryLine(k.line), k.seed) << k.line;
}

TEST(ConceptMap, KnobsTurnThePointsAsTheDisplayDoes) {
  const T2dMatrix m2 = Matrix({{1, 0}, {0, 2}, {-3, 4}});
  struct Case {
    int knob;
    // t is the knob in degrees. At 90 the point (1, 0) gives x = 0 x 1 + 1 x 0 = 0 and y = 0 x 0 -
    // 1 x 1 = -1.
    std::vector<MapPoint> expected;  // (cos t x + sin t y, cos t y - sin t x)
  };
  const Case cases[] = {
      {0, {{1, 0, 0}, {0, 2, 0}, {-3, 4, 0}}},
      {90, {{0, -1, 0}, {2, 0, 0}, {4, 3, 0}}},
      {180, {{-1, 0, 0}, {0, -2, 0}, {3, -4, 0}}},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that Turn2D actually sets the radius.
    double radius = -1;
    const std::vector<MapPoint> p = Turn2D(m2, c.knob, radius);
    ASSERT_EQ(p.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(p[i].x, c.expected[i].x, 1e-12) << c.knob << " " << i;
      EXPECT_NEAR(p[i].y, c.expected[i].y, 1e-12) << c.knob << " " << i;
    }
    // The radius is the largest distance from the origin, 5 for (-3, 4), and a rotation never
    // changes it.
    EXPECT_NEAR(radius, 5.0, 1e-12);  // the point (-3, 4)
  }

  // 3-D: x and z rounded after scaling by 100, y not.
  const T2dMatrix m3 = Matrix({{0.01234, 0.05678, 0.009876}});
  const double t = 30 * std::numbers::pi / 180;
  const std::vector<MapPoint> p3 = Turn3D(m3, 30);
  ASSERT_EQ(p3.size(), 1u);
  // 100 x (0.866 x 0.01234 + 0.5 x 0.05678) = 3.91, rounded to 4.
  EXPECT_EQ(p3[0].x, std::round(100 * (std::cos(t) * 0.01234 + std::sin(t) * 0.05678)));
  EXPECT_NEAR(p3[0].y, 100 * (std::cos(t) * 0.05678 - std::sin(t) * 0.01234), 1e-12);
  // y is about 4.30 and stays unrounded.
  EXPECT_NE(p3[0].y, std::round(p3[0].y));
  // z is round(100 x 0.009876) = round(0.99) = 1.
  EXPECT_EQ(p3[0].z, 1.0);
}

TEST(ConceptMap, FlipAxesTurnsThenRotatesTheCoordinates) {
  struct Case {
    int knob;
    std::vector<double> before, after;
  };
  // At knob 0, (x, y, z) becomes (y, z, x). At other knobs x and y are first turned as in Turn2D,
  // and then the same rotation of coordinates follows.
  const Case cases[] = {
      {0, {1, 2, 3}, {2, 3, 1}},
      {90, {1, 2, 3}, {-1, 3, 2}},    // turned to (2, -1, 3)
      {180, {1, 2, 3}, {-2, 3, -1}},  // turned to (-1, -2, 3)
  };
  for (const Case& c : cases) {
    T2dMatrix m = Matrix({c.before, {0, 0, 0}});
    FlipAxes(m, c.knob);
    for (int d = 1; d <= 3; ++d) EXPECT_NEAR(m.Get(1, d), c.after[static_cast<size_t>(d - 1)], 1e-12) << c.knob;
    // The all-zero second row stays zero, so each row is transformed by itself.
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(m.Get(2, d), 0.0);
  }
}

TEST(ConceptMap, SeriesTakeNamesAndClusterColoursAndTheMapItsScale) {
  ChartModel chart = ScalingChart2D();
  const std::vector<MapPoint> points = {{1, 2, 0}, {-1, 0.5, 0}, {0, 0, 0}};
  // The last argument gives each point's cluster number, which chooses its colour through
  // ClusterColor.
  FillScalingSeries(chart, points, {"alpha", "beta", "gamma"}, {2, 1, 7});
  ASSERT_EQ(chart.series.size(), 1u);
  const auto& p = chart.series[0].points;
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].label, "alpha");
  EXPECT_EQ(p[0].color, ValueOfRgb(ClusterColor(2)));
  EXPECT_EQ(p[1].color, ValueOfRgb(ClusterColor(1)));
  EXPECT_EQ(p[2].color, ValueOfRgb(ClusterColor(7)));
  EXPECT_NE(p[0].color, p[1].color);
  EXPECT_EQ(p[1].y, 0.5);

  // A radius of 2.0 fixes the axes at plus and minus 2.2, a 10% margin on each side.
  RescaleScalingChart(chart, 2.0);
  EXPECT_FALSE(chart.left.automatic);
  EXPECT_DOUBLE_EQ(chart.left.minimum, -2.2);
  EXPECT_DOUBLE_EQ(chart.bottom.maximum, 2.2);
  // A radius of zero hands the axes back to automatic scaling.
  RescaleScalingChart(chart, 0.0);
  EXPECT_TRUE(chart.left.automatic);

  // C: the largest of the 3-D chart's axis ranges / 200.
  ChartModel c3 = ScalingChart3D();
  FillScalingSeries(c3, {{0, -4, 0}, {10, 4, 2}}, {"a", "b"}, {1, 1});
  // With automatic axes, x spans 0..10 and y spans -4..4. The largest range is 10, giving 10 / 200
  // = 0.05.
  EXPECT_DOUBLE_EQ(ScalingStepBase3D(c3), 10.0 / 200);
  c3.bottom.automatic = false;
  c3.bottom.minimum = -50;
  c3.bottom.maximum = 50;
  // A fixed bottom axis of -50..50 counts with its range of 100 rather than the data's range,
  // giving 0.5.
  EXPECT_DOUBLE_EQ(ScalingStepBase3D(c3), 100.0 / 200);
}

TEST(ConceptMap, ReducedMapKeepsEachItemsClusterByName) {
  const std::vector<std::string> items = {"a", "b", "c", "d"};
  const std::vector<int> membership = {1, 2, 2, 3};
  EXPECT_EQ(ClustersOfMapItems({"b", "d"}, items, membership), (std::vector<int>{2, 3}));
  EXPECT_EQ(ClustersOfMapItems(items, items, membership), membership);
  // A name not among the items gets cluster 1.
  EXPECT_EQ(ClustersOfMapItems({"zz"}, items, membership), (std::vector<int>{1}));
}

}  // namespace
}  // namespace lexi
