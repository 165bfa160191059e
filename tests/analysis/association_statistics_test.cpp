/*
 * Checks the ordinal pair counts and association statistics against hand-built expectations. A
 * slow pair loop serves as the oracle for CountOrdinalPairs over a thousand random tables under
 * each PairCounting method. Small fixed tables then pin down ties, constant columns, an unknown
 * statistic type and 64-bit counts. The remaining tests cover mid-ranks in Spearman, missing
 * values for constant columns, the ANOVA group limit and degrees of freedom, and chi-square and G2
 * for a 2x2 table and for a row of groups.
 */
#include "analysis/AssociationStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace lexi {
namespace association_statistics_test {

// The pair loop over all N(N - 1) / 2 pairs, as the plain definition reads
// (the oracle for the fast counts; N stays small).
OrdinalCounts BruteForceCounts(const std::vector<double>& x, const std::vector<double>& y) {
  // Walks each pair (a, b) with a < b once, so a table of N cases costs N(N - 1) / 2 steps. This
  // is why the random tables stay at 121 cases or fewer.
  OrdinalCounts k;
  const size_t n = x.size();
  k.n = static_cast<int64_t>(n);
  std::vector<double> seenX, seenY;
  for (size_t a = 0; a < n; ++a) {
    int64_t laterX = 0, laterY = 0;
    for (size_t b = a + 1; b < n; ++b) {
      // A pair tied in x goes into tiedX even when y is also tied, so a pair tied on both sides
      // counts in tiedX and in tiedY.
      if (x[a] == x[b]) {
        ++k.tiedX;
        ++laterX;
      }
      if (y[a] == y[b]) {
        ++k.tiedY;
        ++laterY;
        // A pair tied in y is neither concordant nor discordant, whatever its x values are.
        continue;
      }
      // Only pairs that differ on both sides reach the order test. For example, x = (1, 2) with y
      // = (0, 1) rises on both sides and counts as concordant.
      if (x[a] == x[b]) continue;
      if ((x[a] < x[b]) == (y[a] < y[b]))
        ++k.concordant;
      else
        ++k.discordant;
    }
    // laterX counts the later cases that share case a's x value. For a value held by three cases,
    // the terms are 2 * 1, 1 * 0 and 0 * (-1), so the sum is 2.
    k.tieSumX += static_cast<long double>(laterX * (laterX - 1));
    k.tieSumY += static_cast<long double>(laterY * (laterY - 1));
    // Distinct values by looking back over the earlier cases.
    bool newX = true, newY = true;
    // A case adds to distinctX or distinctY only if no earlier case holds the same value.
    for (size_t b = 0; b < a; ++b) {
      if (x[b] == x[a]) newX = false;
      if (y[b] == y[a]) newY = false;
    }
    k.distinctX += newX;
    k.distinctY += newY;
  }
  return k;
}

// Builds the sparse form of y as (case index, value) pairs. Every non-zero value is listed, and
// with listSomeZeros about one zero in four is listed too. The pairs are then shuffled, so the
// fast counts must read unlisted cases as 0 and must not rely on the order of the list.
std::vector<CaseValue> Listed(const std::vector<double>& y, std::mt19937& rng, bool listSomeZeros) {
  std::vector<CaseValue> listed;
  for (uint32_t i = 0; i < y.size(); ++i)
    if (y[i] != 0 || (listSomeZeros && rng() % 4 == 0)) listed.push_back(CaseValue{i, y[i]});
  std::shuffle(listed.begin(), listed.end(), rng);
  return listed;
}

TEST(OrdinalCounts, FastCountsAgreeWithThePairLoopOnRandomTables) {
  // A fixed seed makes every failing table number reproducible.
  std::mt19937 rng(20240117);
  for (int t = 0; t < 1000; ++t) {
    // n runs from 2 to 121 cases, and kx from 1 to 12 distinct x values.
    const size_t n = 2 + rng() % 120;
    const int kx = 1 + static_cast<int>(rng() % 12);
    const int shape = t % 4;  // 0/1 occurrence, small counts, continuous, signed
    const int density = static_cast<int>(rng() % 101);
    std::vector<double> x(n), y(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
      // Every fifth table draws integer x in [-50, 50). The other tables use kx values starting at
      // -3.5, one apart, so ties in x are frequent.
      x[i] = (t % 5 == 0) ? std::floor(std::uniform_real_distribution<double>(-50, 50)(rng))
                          : -3.5 + static_cast<double>(rng() % static_cast<unsigned>(kx));
      // With a density of d percent, about d percent of the cases get a drawn y. The rest keep 0,
      // and the signed shape can also draw 0.
      if (static_cast<int>(rng() % 100) >= density) continue;
      switch (shape) {
        case 0: y[i] = 1; break;
        case 1: y[i] = 1 + rng() % 4; break;
        case 2: y[i] = std::uniform_real_distribution<double>(0.001, 0.2)(rng); break;
        default: y[i] = static_cast<double>(static_cast<int>(rng() % 7) - 3); break;
      }
    }
    const CaseAxis axis = CaseAxis::FromValues(x);
    // Every third table also lists some zero values, to check that a listed zero counts the same
    // as an unlisted one.
    const std::vector<CaseValue> listed = Listed(y, rng, t % 3 == 0);
    const OrdinalCounts expected = BruteForceCounts(x, y);
    // All three methods, Auto included, must give counts identical to the oracle, including the
    // tie sums and the distinct counts.
    for (PairCounting method : {PairCounting::ValueTable, PairCounting::MergeSort, PairCounting::Auto}) {
      const OrdinalCounts got = CountOrdinalPairs(axis, listed, method);
      ASSERT_EQ(got, expected) << "table " << t << " method " << static_cast<int>(method) << " n " << n;
    }
  }
}

TEST(OrdinalAssociation, TiesAndDegenerateTables) {
  // x rises with y except for one swapped pair: C = D gives 0, not missing.
  const std::vector<double> x = {1, 2, 3, 4}, y = {0, 1, 1, 0};
  const CaseAxis axis = CaseAxis::FromValues(x);
  std::vector<CaseValue> listed = {{1, 1}, {2, 1}};
  // Pairs by x order: (1,2) and (1,3) are concordant, (2,4) and (3,4) are discordant, and (1,4)
  // and (2,3) are tied in y. That gives C = D = 2.
  const OrdinalCounts k = CountOrdinalPairs(axis, listed);
  ASSERT_EQ(k.concordant, k.discordant);
  ASSERT_GT(k.concordant, 0);
  // Each of the types 1 to 7 must give exactly 0.0 here, not MissingValue, because C and D are
  // both positive.
  for (int type = 1; type <= 7; ++type) EXPECT_EQ(OrdinalAssociation(type, k), 0.0) << type;
  // A keyword in every case (constant y): no concordant or discordant pair.
  std::vector<CaseValue> all;
  // Every case listed with y = 1 makes all six pairs ties in y, so C = D = 0.
  for (uint32_t i = 0; i < 4; ++i) all.push_back({i, 1});
  const OrdinalCounts c = CountOrdinalPairs(axis, all);
  for (int type = 1; type <= 7; ++type) EXPECT_EQ(OrdinalAssociation(type, c), MissingValue) << type;
  EXPECT_EQ(OrdinalProbability(c), MissingValue);
  // Type 8 is outside the known range and gives MissingValue even for counts that do have pairs.
  EXPECT_EQ(OrdinalAssociation(8, k), MissingValue);
}

TEST(OrdinalAssociation, CountsOfLargeTablesNeedSixtyFourBits) {
  // 100,000 cases: N(N - 1) and the pair counts pass 2^31.
  std::vector<double> x(100000);
  std::vector<CaseValue> listed;
  for (uint32_t i = 0; i < x.size(); ++i) {
    // Even cases get x = 0 and odd cases x = 1. A case is listed (y = 1) unless i % 4 == 0, so
    // only the even cases that are multiples of 4 are absent.
    x[i] = i % 2;
    if (i % 4 != 0) listed.push_back({i, 1});
  }
  const CaseAxis axis = CaseAxis::FromValues(x);
  const OrdinalCounts k = CountOrdinalPairs(axis, listed);
  // x = 0: 25,000 present, 25,000 absent; x = 1: all 50,000 present.
  EXPECT_EQ(k.concordant, int64_t{25000} * 50000);
  EXPECT_EQ(k.discordant, 0);
  // Each x group of 50,000 cases adds 50,000 * 49,999 / 2 tied pairs, and there are two such
  // groups.
  EXPECT_EQ(k.tiedX, 2 * (int64_t{50000} * 49999 / 2));
  // Type 1 is expected to be 2(C - D) / (N(N - 1)), here about 0.25. N(N - 1) is about 1e10, which
  // overflows 32 bits.
  EXPECT_NEAR(OrdinalAssociation(1, k), 2.0 * 25000 * 50000 / (100000.0 * 99999.0), 1e-15);
  // Type 7 reaches 1 because D = 0.
  EXPECT_NEAR(OrdinalAssociation(7, k), 1.0, 1e-15);
  EXPECT_LT(OrdinalProbability(k), 1e-10);
}

TEST(Correlations, ConstantColumnsAreMissingAndRanksUseMidRanks) {
  const CaseAxis axis = CaseAxis::FromValues(std::vector<double>{1, 2, 3, 4, 5});
  std::vector<CaseValue> all;
  for (uint32_t i = 0; i < 5; ++i) all.push_back({i, 2.5});
  // A constant y of 2.5 gives both correlations no value.
  EXPECT_EQ(PearsonCorrelation(axis, false, all), MissingValue);
  EXPECT_EQ(SpearmanCorrelation(axis, all), MissingValue);
  // A constant x column gives no value either, even with y listed for one case.
  EXPECT_EQ(PearsonCorrelation(CaseAxis::FromValues(std::vector<double>{3, 3, 3}), false,
                               std::vector<CaseValue>{{0, 1}}),
            MissingValue);
  // y = 0, 0, 5, 0, 7 against 1..5: ranks of y are 2, 2, 4, 2, 5.
  const std::vector<CaseValue> y = {{2, 5}, {4, 7}};
  // The three tied zeros share ranks 1 to 3 and all get 2; 5 and 7 get ranks 4 and 5. Both rank
  // sets average 3, which is why 3 is subtracted in the loop below.
  const double rx[] = {1, 2, 3, 4, 5}, ry[] = {2, 2, 4, 2, 5};
  double sxy = 0, sxx = 0, syy = 0;
  for (int i = 0; i < 5; ++i) {
    sxy += (rx[i] - 3) * (ry[i] - 3);
    sxx += (rx[i] - 3) * (rx[i] - 3);
    syy += (ry[i] - 3) * (ry[i] - 3);
  }
  // Spearman is expected to equal the Pearson correlation of the mid-ranks computed by hand.
  EXPECT_NEAR(SpearmanCorrelation(axis, y), sxy / std::sqrt(sxx * syy), 1e-15);
  // Pearson of the same data with zeros unlisted or listed.
  const std::vector<CaseValue> withZeros = {{0, 0}, {1, 0}, {2, 5}, {3, 0}, {4, 7}};
  // Listing the zeros explicitly must not change Pearson compared with leaving them out of the
  // list.
  EXPECT_NEAR(PearsonCorrelation(axis, false, y), PearsonCorrelation(axis, false, withZeros), 1e-15);
}

TEST(AnovaF, GroupLimitsAndDegenerateGroups) {
  // Builds groups * perGroup cases, where group g has x = g.
  auto axisOf = [](int groups, int perGroup) {
    std::vector<double> x;
    for (int g = 0; g < groups; ++g)
      for (int i = 0; i < perGroup; ++i) x.push_back(g);
    return CaseAxis::FromValues(x);
  };
  // Lists every third case with y = 1 + i % 5, so y varies both within and between groups.
  auto someY = [](int cases) {
    std::vector<CaseValue> y;
    for (uint32_t i = 0; i < static_cast<uint32_t>(cases); i += 3) y.push_back({i, 1.0 + i % 5});
    return y;
  };
  EXPECT_EQ(AnovaFStatistic(axisOf(1, 10), someY(10)).F, MissingValue);      // one group
  // 256 groups is the largest count that gets an F value; 257 groups gives MissingValue.
  EXPECT_NE(AnovaFStatistic(axisOf(256, 2), someY(512)).F, MissingValue);    // 256 groups
  EXPECT_EQ(AnovaFStatistic(axisOf(257, 2), someY(514)).F, MissingValue);    // 257 groups
  // With one case per group, N - k = 0 leaves no within-group degrees of freedom.
  EXPECT_EQ(AnovaFStatistic(axisOf(3, 1), someY(3)).F, MissingValue);        // N = k
  std::vector<CaseValue> constant;
  for (uint32_t i = 0; i < 6; ++i) constant.push_back({i, 2});
  EXPECT_EQ(AnovaFStatistic(axisOf(2, 3), constant).F, MissingValue);        // SSB = SSW = 0
  const AnovaResult r = AnovaFStatistic(axisOf(4, 5), someY(20));
  // With 4 groups of 5 cases, df1 = k - 1 = 3 and df2 = N - k = 16.
  EXPECT_EQ(r.df1, 3);
  EXPECT_EQ(r.df2, 16);
}

TEST(ChiSquare, TwoByTwoAndRows) {
  // n (ad - bc)^2 / (row and column margins).
  EXPECT_NEAR(ChiSquare2x2(10, 20, 30, 40), 100.0 * 200 * 200 / (30.0 * 70 * 40 * 60), 1e-12);
  // Margins whose products pass 2^31.
  EXPECT_NEAR(ChiSquare2x2(60000, 40000, 40000, 60000), 8000, 1e-7);
  // A zero row margin gives 0 rather than a division by zero; the next line does the same for a
  // zero column margin.
  EXPECT_EQ(ChiSquare2x2(0, 0, 3, 4), 0);
  EXPECT_EQ(ChiSquare2x2(5, 0, 3, 0), 0);

  const std::vector<double> groups = {10, 20, 30};
  // Occurrence: a keyword in every case has no absent cell to expect.
  EXPECT_EQ(ChiSquareRow(std::vector<double>{10, 20, 30}, groups, 60, true, false), MissingValue);
  EXPECT_EQ(ChiSquareRow(std::vector<double>{0.2, 0, 0.1}, groups, 60, false, false), MissingValue);
  EXPECT_NE(ChiSquareRow(std::vector<double>{10, 20, 30}, groups, 60, false, false), MissingValue);
  // The frequency row keeps the groups' case shares as expected counts.
  EXPECT_NEAR(ChiSquareRow(std::vector<double>{6, 0, 6}, groups, 60, false, false),
              (6 - 2.0) * (6 - 2.0) / 2 + 4 + (6 - 6.0) * (6 - 6.0) / 6, 1e-12);
  // With the last flag set, G2 = 2 * sum of o * ln(o / e). The empty cell adds nothing, and 6 *
  // ln(6/6) = 0, which leaves 2 * 6 * ln 3.
  EXPECT_NEAR(ChiSquareRow(std::vector<double>{6, 0, 6}, groups, 60, false, true), 2 * 6 * std::log(6 / 2.0), 1e-12);
}

}  // namespace association_statistics_test
}  // namespace lexi
