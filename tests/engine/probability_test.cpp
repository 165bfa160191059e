#include "engine/Probability.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestFolders.h"

namespace lexi {
namespace probability_test {

// Rows of a committed CSV (header skipped), split at commas.
std::vector<std::vector<std::string>> ReadCsv(const std::string& name) { return test::ReadFixtureCsv(name); }

template <typename T>
T Parse(const std::string& s) {
  T v{};
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(res.ec == std::errc() && res.ptr == s.data() + s.size()) << s;
  return v;
}

// Reference values from scipy (tools/make_probability_reference.py): the
// functions that run to convergence agree to 1e-9 relative; the normal
// tail is the Abramowitz-Stegun approximation (absolute error below 7.5e-8).
TEST(Probability, MatchesReferenceValues) {
  const auto rows = ReadCsv("probability/reference.csv");
  ASSERT_GT(rows.size(), 200u);
  int checked = 0;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 5u);
    const std::string& f = row[0];
    const double a = Parse<double>(row[1]);
    const double b = Parse<double>(row[2]);
    const double c = Parse<double>(row[3]);
    const double want = Parse<double>(row[4]);
    double got = 0;
    double tolerance = 1e-9 * std::fabs(want);
    if (f == "gammaln") {
      got = GammaLn(a);
      tolerance = 1e-9 * std::max(1.0, std::fabs(want));
    } else if (f == "betai") {
      got = BetaI(a, b, c);
    } else if (f == "t") {
      got = StudentTProb(a, b);
    } else if (f == "corr") {
      got = CorrelationProb(static_cast<std::int64_t>(a), b);
    } else if (f == "f") {
      // FProb averages the lower-tail form 1 - I and the upper-tail form,
      // so it carries the rounding of 1 - I: about 1e-16 absolute.
      got = FProb(a, b, c);
      tolerance += 1e-15;
    } else if (f == "chi2") {
      got = ChiSquareProb(a, b);
    } else if (f == "normal") {
      got = NormalTailProb(a);
      tolerance = 2e-7;
    } else {
      ADD_FAILURE() << "unknown function " << f;
      continue;
    }
    EXPECT_NEAR(got, want, tolerance) << f << "(" << row[1] << ", " << row[2] << ", " << row[3] << ")";
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(rows.size()));
}

// The pair counts of rank statistics up to 50,000 cases: the variance's
// n(n - 1)(n - 2) needs more than 32 bits from 1,292 cases on.
TEST(Probability, RankConcordanceMatchesKendallAsymptoticP) {
  const auto rows = ReadCsv("probability/rank_concordance.csv");
  ASSERT_GE(rows.size(), 9u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 8u);
    TeststatState s;
    s.ValidCaseCount = Parse<std::int64_t>(row[0]);
    s.ConcordantPairs = Parse<std::int64_t>(row[1]);
    s.DiscordantPairs = Parse<std::int64_t>(row[2]);
    s.TiedPairsX = Parse<std::int64_t>(row[3]);
    s.TiedPairsY = Parse<std::int64_t>(row[4]);
    s.TieSumX = static_cast<long double>(Parse<std::int64_t>(row[5]));
    s.TieSumY = static_cast<long double>(Parse<std::int64_t>(row[6]));
    EXPECT_NEAR(RankConcordanceZProb(s), Parse<double>(row[7]), 2e-7) << "n = " << row[0];
  }
}

TEST(Probability, RankConcordanceBeyondSixtyFourBitProducts) {
  // 3,000,000 cases without ties: n(n - 1)(n - 2) is above 2^64. With
  // Var(S) = n(n - 1)(2n + 5) / 18, S = 2 sqrt(Var(S)) gives the normal tail at 2.
  TeststatState s;
  s.ValidCaseCount = 3'000'000;
  const long double n = 3'000'000;
  s.ConcordantPairs = std::llround(2 * std::sqrt(n * (n - 1) * (2 * n + 5) / 18));
  EXPECT_NEAR(RankConcordanceZProb(s), 0.022750131948179195, 2e-7);
  s.DiscordantPairs = s.ConcordantPairs;
  EXPECT_NEAR(RankConcordanceZProb(s), 0.5, 2e-7);
}

TEST(Probability, EdgeCases) {
  EXPECT_NEAR(ChiSquareProb(1, 3.841), 0.05, 1e-4);
  for (double df : {1.0, 7.0, 5000.0}) {
    EXPECT_EQ(ChiSquareProb(df, 0), 1.0);
    EXPECT_EQ(ChiSquareProb(df, -3), 1.0);
  }
  EXPECT_EQ(FProb(0, 2, 10), 1.0);
  EXPECT_EQ(FProb(-1, 2, 10), 1.0);
  for (std::int64_t n : {3, 100, 50000}) {
    EXPECT_EQ(CorrelationProb(n, 1), 0.0);
    EXPECT_EQ(CorrelationProb(n, -0.99995), 0.0);
  }
  EXPECT_EQ(GammaLn(0), 0.0);
  EXPECT_NEAR(StudentTProb(0, 12), 0.5, 1e-12);
  EXPECT_EQ(NormalTailProb(100.5), 0.0);
  EXPECT_NEAR(NormalTailProb(-1.96), NormalTailProb(1.96), 0);
  // Huge t: the tail vanishes.
  EXPECT_EQ(StudentTProb(1e200, 5), 0.0);
  // Chi-square P beyond df 2,000 (a fixed 100 rounds gave 0.520 and 0.656).
  EXPECT_NEAR(ChiSquareProb(5000, 5000), 0.4973403788923451, 1e-9);
  EXPECT_NEAR(ChiSquareProb(20000, 20000), 0.4986701916600448, 1e-9);
}

TEST(Probability, FailuresGiveMissingValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(StudentTProb(2, 0), MissingValue);
  EXPECT_EQ(StudentTProb(2, -3), MissingValue);
  EXPECT_EQ(StudentTProb(nan, 10), MissingValue);
  EXPECT_EQ(CorrelationProb(2, 0.5), MissingValue);  // no degrees of freedom
  EXPECT_EQ(CorrelationProb(1, 0.5), MissingValue);
  EXPECT_EQ(CorrelationProb(100, nan), MissingValue);
  EXPECT_EQ(CorrelationProb(100, MissingValue), MissingValue);
  EXPECT_EQ(FProb(2, 0, 10), MissingValue);
  EXPECT_EQ(FProb(nan, 2, 10), MissingValue);
  EXPECT_EQ(ChiSquareProb(0, 5), MissingValue);
  EXPECT_EQ(ChiSquareProb(nan, 5), MissingValue);
  EXPECT_EQ(ChiSquareProb(3, nan), MissingValue);
  EXPECT_EQ(NormalTailProb(nan), MissingValue);
  TeststatState s;
  s.ValidCaseCount = 2;
  s.ConcordantPairs = 1;
  EXPECT_EQ(RankConcordanceZProb(s), MissingValue);
  // Everything tied on one side: no variance.
  s.ValidCaseCount = 4;
  s.TiedPairsX = 6;
  s.TieSumX = 8;  // one group of 4: 3*2 + 2*1
  EXPECT_EQ(RankConcordanceZProb(s), MissingValue);
}

}  // namespace probability_test
}  // namespace lexi
