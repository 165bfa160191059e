// The agreement coefficients against sklearn's and statsmodels' values for
// the same matrices (tools/make_agreement_reference.py), and the cases that
// have no library reference.
#include "analysis/AgreementStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestFolders.h"

namespace lexi {
namespace agreement_statistics_test {

using Rows = std::vector<std::vector<double>>;

// Rows are gathered per matrix id in file order; std::map keeps the ids sorted, so the tests visit
// matrices by ascending id.
std::map<int, Rows> ReadMatrices() {
  std::map<int, Rows> out;
  std::ifstream in(test::Fixture("agreement/matrices.csv"));
  std::string line;
  // The first line is a header and is skipped.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string id, row, values;
    std::getline(fields, id, ',');
    std::getline(fields, row, ',');
    std::getline(fields, values);
    std::stringstream v(values);
    std::vector<double> cells;
    // The third column holds the row's cells separated by whitespace, so one column carries a row
    // of any width.
    for (std::string x; v >> x;) cells.push_back(std::stod(x));
    out[std::stoi(id)].push_back(cells);
  }
  return out;
}

// missing means the reference has no value for that statistic, and the code under test must then
// return exactly MissingValue.
struct Expected {
  bool missing = false;
  double value = 0;
};

// id -> statistic -> value.
std::map<int, std::map<std::string, Expected>> ReadReference() {
  std::map<int, std::map<std::string, Expected>> out;
  std::ifstream in(test::Fixture("agreement/reference.csv"));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string id, stat, missing, value;
    std::getline(fields, id, ',');
    std::getline(fields, stat, ',');
    std::getline(fields, missing, ',');
    std::getline(fields, value, ',');
    // When missing is "1" the value column is not parsed, so it may be empty.
    out[std::stoi(id)][stat] = {missing == "1", missing == "1" ? 0.0 : std::stod(value)};
  }
  return out;
}

// The matrix as the pass makes it (rows of 0 not stored), or with every
// row stored.
CaseValueMatrix Matrix(const Rows& rows, bool storeZeroRows, int copies = 1) {
  // The width comes from the first row; every row is expected to have it, and no rows give 0
  // columns.
  const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  // The whole block of rows is repeated copies times, e.g. 8 rows with copies 25000 make 200,000
  // rows.
  CaseValueMatrix m(static_cast<uint32_t>(rows.size() * static_cast<size_t>(copies)), cols);
  uint32_t r = 0;
  for (int copy = 0; copy < copies; ++copy)
    for (const auto& row : rows) {
      // An all-zero row is not written when storeZeroRows is false, but r still advances, so the
      // row count and case positions are the same either way.
      bool any = storeZeroRows;
      for (double v : row) any = any || v != 0;
      if (any) {
        double* cells = m.RowValues(r);
        for (int c = 0; c < cols; ++c) cells[c] = row[static_cast<size_t>(c)];
      }
      ++r;
    }
  return m;
}

// A missing reference needs an exact match with MissingValue; otherwise the tolerance is relative,
// e.g. 1e-9 for 0.5 and 2e-7 for 200. ASSERT_NE only leaves this helper, so the other checks of
// the test still run.
void ExpectValue(double got, const Expected& want, const std::string& where) {
  if (want.missing) {
    EXPECT_EQ(got, MissingValue) << where;
  } else {
    ASSERT_NE(got, MissingValue) << where;
    EXPECT_NEAR(got, want.value, 1e-9 * std::max(1.0, std::fabs(want.value))) << where;
  }
}

// Each type code is paired with the column name its value has in reference.csv.
const std::pair<int, const char*> kCoefficients[] = {{1, "pct"}, {2, "kappa"}, {3, "pi"},
                                                     {4, "free_nominal"}, {5, "r"}, {6, "r_bar"}};
const std::pair<int, const char*> kIntraclass[] = {{1, "icc"}, {2, "f_rows"}, {3, "f_cols"}};

TEST(AgreementStatistics, EveryCoefficientMatchesTheLibraries) {
  const auto matrices = ReadMatrices();
  const auto reference = ReadReference();
  ASSERT_EQ(matrices.size(), 16u);
  ASSERT_EQ(reference.size(), matrices.size());
  bool sawWideCategories = false, sawElevenVariables = false;
  for (const auto& [id, rows] : matrices) {
    const auto& want = reference.at(id);
    for (bool storeZeroRows : {false, true}) {
      const CaseValueMatrix m = Matrix(rows, storeZeroRows);
      const AgreementTable table = BuildAgreementTable(m);
      const int T = m.Cols();
      // Every case contributes one pair per two variables, zero rows included: 10 cases of 3
      // variables give 30 pairs.
      EXPECT_EQ(table.N, static_cast<int64_t>(rows.size()) * T * (T - 1) / 2);
      sawWideCategories = sawWideCategories || table.Categories.size() > 255;
      sawElevenVariables = sawElevenVariables || T == 11;
      for (const auto& [type, name] : kCoefficients) {
        const std::string where = "matrix " + std::to_string(id) + " " + name;
        ExpectValue(AgreementCoefficient(type, table), want.at(name), where);
        if (type <= 6) {
          EXPECT_EQ(AgreementStatistic(type, m), AgreementCoefficient(type, table)) << where;
        }
      }
      for (const auto& [type, name] : kIntraclass)
        ExpectValue(IntraclassCorrelation(m, type), want.at(name), "matrix " + std::to_string(id) + " " + name);
      // Statistic 8 is the type-1 intraclass correlation.
      EXPECT_EQ(AgreementStatistic(8, m), IntraclassCorrelation(m, 1));
    }
  }
  // The fixtures must reach more than 255 categories and 11 variables at least once, or these
  // cases are not covered.
  EXPECT_TRUE(sawWideCategories);
  EXPECT_TRUE(sawElevenVariables);
}

// Pairs beyond 16-bit counts: the proportions of a matrix repeated 25,000
// times (200,000 cases and more) are those of the matrix, so are its
// coefficients.
TEST(AgreementStatistics, CountsBeyondSixteenBits) {
  const auto matrices = ReadMatrices();
  const auto reference = ReadReference();
  for (int id : {1, 20}) {
    const CaseValueMatrix m = Matrix(matrices.at(id), false, 25000);
    const AgreementTable table = BuildAgreementTable(m);
    // The agreement count must exceed the 16-bit range for the test to mean anything.
    EXPECT_GT(table.A, 65535);
    for (const auto& [type, name] : kCoefficients)
      ExpectValue(AgreementCoefficient(type, table), reference.at(id).at(name),
                  "matrix " + std::to_string(id) + " x 25000 " + name);
  }
}

TEST(AgreementStatistics, FreeOrdinalAndPerfectAgreement) {
  // Four cases of two variables: (0,0), (1,1), (2,2), (0,1): 1 - (1/2) / (8/3).
  CaseValueMatrix m = Matrix({{0, 0}, {1, 1}, {2, 2}, {0, 1}}, false);
  // 1 - 0.5 / (8/3) = 1 - 3/16 = 13/16.
  EXPECT_DOUBLE_EQ(AgreementStatistic(7, m), 13.0 / 16);
  // Variables that always agree, with 0 and 1 present: every coefficient 1.
  m = Matrix({{0, 0}, {1, 1}, {1, 1}, {0, 0}, {1, 1}}, false);
  // Type 1 is a percentage, so perfect agreement is 100 there and 1 for the others.
  for (int type = 1; type <= 7; ++type) EXPECT_DOUBLE_EQ(AgreementStatistic(type, m), type == 1 ? 100 : 1) << type;
  // One category only (present everywhere): only "% Agree".
  m = Matrix({{1, 1, 1}, {1, 1, 1}}, false);
  EXPECT_DOUBLE_EQ(AgreementStatistic(1, m), 100);
  // With one category, types 2 through 8 have no value, the intraclass correlation among them.
  for (int type = 2; type <= 8; ++type) EXPECT_EQ(AgreementStatistic(type, m), MissingValue) << type;
  // Three variables: three pairs per case.
  m = Matrix({{1, 1, 0}, {0, 0, 0}}, false);
  EXPECT_EQ(BuildAgreementTable(m).N, 6);
  // Case (1,1,0) agrees in one of its three pairs and (0,0,0) in all three: 4 of 6 pairs, 400/6
  // percent.
  EXPECT_DOUBLE_EQ(AgreementStatistic(1, m), 400.0 / 6);
  // One case: no intraclass correlation.
  m = Matrix({{1, 2}}, false);
  // A single case gives no intraclass correlation.
  EXPECT_EQ(IntraclassCorrelation(m, 1), MissingValue);
  EXPECT_EQ(AgreementHeading(8), "Intraclass r");
  EXPECT_EQ(AgreementHeading(1), "% Agree");
}

}  // namespace agreement_statistics_test
}  // namespace lexi
