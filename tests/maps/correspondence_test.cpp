// Correspondence analysis against numpy's SVD of the standardised residuals
// (tools/make_maps_reference.py), its report, sign convention and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "maps/Correspondence.h"
#include "tests/maps/MapsFixtures.h"
#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace correspondence_test {

using maps_fixtures::ReadMatrices;

// The largest difference of two coordinate matrices, each axis compared up
// to its sign.
double AxisDifference(const T2dMatrix& got, const T2dMatrix& expected) {
  // Mismatched shapes return infinity so that every EXPECT_LT on the result fails.
  if (got.Rows() != expected.Rows() || got.Cols() != expected.Cols()) return INFINITY;
  double worst = 0;
  for (int k = 1; k <= got.Cols(); ++k) {
    // An SVD may return any axis with its sign flipped. Each column is therefore compared both as
    // given and negated, and the closer of the two counts.
    double same = 0, flipped = 0;
    for (int i = 1; i <= got.Rows(); ++i) {
      same = std::max(same, std::fabs(got.Get(i, k) - expected.Get(i, k)));
      flipped = std::max(flipped, std::fabs(got.Get(i, k) + expected.Get(i, k)));
    }
    worst = std::max(worst, std::min(same, flipped));
  }
  return worst;
}

// Gives prefix1..prefixN, e.g. "k1", "k2", for as many rows or columns as the table has.
std::vector<std::string> Labels(const char* prefix, int count) {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

TEST(Correspondence, EqualsNumpySvdOfTheStandardisedResiduals) {
  for (int table = 1; table <= 5; ++table)
    for (CorrespondenceRoute route : {CorrespondenceRoute::Full, CorrespondenceRoute::Lanczos}) {
      auto ref = ReadMatrices("ca_table" + std::to_string(table) + ".csv");
      const T2dMatrix& f = ref.at("F");
      test::ScriptedUiServices ui;
      const CorrespondenceResult ca = ComputeCorrespondence(f, Labels("k", f.Rows()), Labels("g", f.Cols()), ui, route);
      // The Lanczos route is held to 1e-8 against 1e-10 for the full route.
      const double tol = route == CorrespondenceRoute::Full ? 1e-10 : 1e-8;
      ASSERT_TRUE(ca.ok) << table;
      const T2dMatrix& eig = ref.at("eig");
      // The number of axes must equal the number of eigenvalue columns in the reference file.
      ASSERT_EQ(ca.axes, eig.Cols()) << table;
      for (int k = 1; k <= ca.axes; ++k) EXPECT_NEAR(ca.eigenvalues[k - 1], eig.Get(1, k), tol) << table;
      EXPECT_LT(AxisDifference(ca.columnCoordinates, ref.at("colstd")), tol) << table;
      EXPECT_LT(AxisDifference(ca.rowCoordinates, ref.at("rowstd")), tol) << table;
      // Principal coordinates: the standard ones times the root of the eigenvalue.
      for (int i = 1; i <= f.Rows(); ++i)
        for (int k = 1; k <= ca.axes; ++k)
          EXPECT_NEAR(ca.rowPrincipal.Get(i, k), ca.rowCoordinates.Get(i, k) * std::sqrt(eig.Get(1, k)), tol);
    }
}

// The sign rule makes the column (group) with the largest absolute coordinate on each axis
// positive.
TEST(Correspondence, EachAxisPointsToItsLargestGroup) {
  for (int table = 1; table <= 5; ++table) {
    auto ref = ReadMatrices("ca_table" + std::to_string(table) + ".csv");
    test::ScriptedUiServices ui;
    // Empty label lists are accepted when only coordinates are checked.
    const CorrespondenceResult ca = ComputeCorrespondence(ref.at("F"), {}, {}, ui);
    for (int k = 1; k <= ca.axes; ++k) {
      int best = 1;
      // On a tie in absolute value, the first group found stays the chosen one.
      for (int j = 2; j <= ca.columnCoordinates.Rows(); ++j)
        if (std::fabs(ca.columnCoordinates.Get(j, k)) > std::fabs(ca.columnCoordinates.Get(best, k))) best = j;
      EXPECT_GT(ca.columnCoordinates.Get(best, k), 0) << table << " axis " << k;
      // The keywords follow through the transition formula: their principal
      // coordinate is the count-weighted mean of the groups' standard ones.
      const T2dMatrix& f = ref.at("F");
      for (int i = 1; i <= f.Rows(); ++i) {
        double sum = 0, weighted = 0;
        for (int j = 1; j <= f.Cols(); ++j) {
          sum += f.Get(i, j);
          weighted += f.Get(i, j) * ca.columnCoordinates.Get(j, k);
        }
        // A keyword's principal coordinate on axis k equals the sum over j of f(i,j) times group
        // j's standard coordinate, divided by the row total.
        EXPECT_NEAR(ca.rowPrincipal.Get(i, k), weighted / sum, 1e-10);
      }
    }
  }
}

TEST(CorrespondenceReport, TheWholeReportOfAThreeByFourTable) {
  auto ref = ReadMatrices("ca_report.csv");
  std::ifstream in(test::Fixture("maps/ca_report.txt"));
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  test::ScriptedUiServices ui;
  const CorrespondenceResult ca =
      ComputeCorrespondence(ref.at("F"), {"alpha", "beta", "gamma"}, {"North", "South", "East", "West"}, ui);
  ASSERT_TRUE(ca.ok);
  EXPECT_EQ(ca.report, expected);
}

TEST(CorrespondenceReport, PerfectAssociation) {
  T2dMatrix f(2, 2);
  f.Put(1, 1, 10);
  f.Put(2, 2, 10);
  test::ScriptedUiServices ui;
  const CorrespondenceResult ca = ComputeCorrespondence(f, {"a", "b"}, {"1", "2"}, ui);
  ASSERT_TRUE(ca.ok);
  ASSERT_EQ(ca.axes, 1);
  ASSERT_GE(ca.report.size(), 6u);
  // Index 5 is the first row after the five eigenvalue heading lines. A diagonal table has one
  // axis carrying eigenvalue 1 and all of the inertia.
  EXPECT_EQ(ca.report[5], "       1.000         100.000          100.000");
  // Standard coordinates of a 50/50 split: +1 and -1 on the one axis.
  EXPECT_NEAR(std::fabs(ca.columnCoordinates.Get(1, 1)), 1, 1e-12);
  // Equal margins give the two groups standard coordinates of opposite sign and size 1.
  EXPECT_NEAR(ca.columnCoordinates.Get(1, 1), -ca.columnCoordinates.Get(2, 1), 1e-12);
}

TEST(Correspondence, EmptyRowOrColumnGivesTheMessageOnceAndNoCoordinates) {
  for (bool emptyRow : {true, false}) {
    T2dMatrix f(3, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) f.Put(i, j, i + j);
    // One variant zeroes row 2 and the other zeroes column 3. Both expect the same single message.
    for (int k = 1; k <= 3; ++k) emptyRow ? f.Put(2, k, 0) : f.Put(k, 3, 0);
    test::ScriptedUiServices ui;
    const CorrespondenceResult ca = ComputeCorrespondence(f, {}, {}, ui);
    EXPECT_FALSE(ca.ok);
    EXPECT_EQ(ui.shown, std::vector<std::string>{"error: ALL VALUES IN ROW I ARE 0: PLS. REMOVE"});
    // On refusal neither coordinate matrix has any rows, and the report is empty.
    EXPECT_EQ(ca.columnCoordinates.Rows() + ca.rowCoordinates.Rows(), 0);
    EXPECT_TRUE(ca.report.empty());
  }
}

TEST(Correspondence, RefusedCellsNameTheirKeywordAndGroup) {
  // Negative, NaN and infinite cells are all refused. The one message must name the cell by its
  // row label and its column label.
  for (double bad : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    T2dMatrix f(2, 3);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) f.Put(i, j, 1);
    f.Put(2, 3, bad);
    test::ScriptedUiServices ui;
    const CorrespondenceResult ca = ComputeCorrespondence(f, {"cat", "dog"}, {"A", "B", "C"}, ui);
    EXPECT_FALSE(ca.ok);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].find("\"dog\" in group \"C\""), std::string::npos) << ui.shown[0];
  }
}

TEST(Correspondence, FewerThanTwoKeywordsOrGroupsGiveHeadingsOnly) {
  // One keyword, one group, or an empty table is not refused. The result has zero axes, shows no
  // message and has a report made only of headings.
  for (auto [rows, cols] : {std::pair{1, 4}, std::pair{4, 1}, std::pair{0, 0}}) {
    T2dMatrix f(rows, cols);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= cols; ++j) f.Put(i, j, i * j);
    test::ScriptedUiServices ui;
    const CorrespondenceResult ca = ComputeCorrespondence(f, {}, {}, ui);
    EXPECT_TRUE(ca.ok);
    EXPECT_EQ(ca.axes, 0);
    EXPECT_TRUE(ui.shown.empty());
    const std::vector<std::string> headings{"",
                                            "EIGENVALUES",
                                            "",
                                            "   Eigenvalues     Percentages    Cumul. Percent",
                                            "   -----------     -----------    --------------",
                                            "",
                                            "VARIABLES COORDINATES",
                                            "",
                                            "          Item.        Axes 1  Axes 2  Axes 3",
                                            "   ------------------  ------  ------  ------",
                                            "",
                                            "WORDS/CATEGORIES COORDINATES",
                                            "",
                                            "          Item.        Axes 1  Axes 2  Axes 3",
                                            "   ------------------  ------  ------  ------"};
    EXPECT_EQ(ca.report, headings);
  }
}

}  // namespace correspondence_test
}  // namespace lexi
