#pragma once
// The association statistics between a keyword's value per case (y) and a
// cross-tabulation variable (x): chi-square and likelihood ratio of a
// keyword's row of the crosstab, the one-way analysis of variance F, the
// seven ordinal measures built on concordant and discordant pairs (tau-a,
// tau-b, tau-c, Somers' D and its two asymmetric forms, gamma) with their
// common normal-approximation P, and Spearman's and Pearson's correlations.
//
// The per-case values of one keyword are sparse: most cases do not hold the
// keyword, so y is given as the list of cases whose value is not 0 (all
// others are 0), and x once for all keywords as a `CaseAxis`. Every routine
// then costs about the number of listed cases (plus the number of distinct
// x values), never the number of case pairs:
//   - the pair counts come from the table of (x value, y value) counts
//     (O(N + |X|·|Y|)) when y takes few values, else from a merge-sort count
//     of the listed cases (O(m log m)) plus their pairs with the unlisted
//     cases, counted from the x ranks;
//   - Pearson, Spearman and F need sums over the listed cases only.
// All counters and products are 64-bit (or long double); a result that
// cannot be computed (no pairs, a zero denominator, a constant column) is
// MissingValue, and nothing here talks to the user.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Probability.h"

namespace lexi {

// The x values of the N cases that enter the statistics, ranked once.
class CaseAxis {
 public:
  CaseAxis() = default;
  // x of every case, in case order (finite numbers).
  static CaseAxis FromValues(std::span<const double> x);

  int64_t CaseCount() const { return static_cast<int64_t>(group_.size()); }
  // 0-based index of the case's value among the distinct values.
  int32_t GroupOf(uint32_t caseIndex) const { return group_[caseIndex]; }
  double ValueOf(uint32_t caseIndex) const { return values_[static_cast<size_t>(group_[caseIndex])]; }
  // Distinct values in ascending order, the number of cases of each and the
  // number of cases with a smaller value.
  const std::vector<double>& Values() const { return values_; }
  const std::vector<int64_t>& Counts() const { return counts_; }
  const std::vector<int64_t>& Below() const { return below_; }
  // The mid-rank of a distinct value (1-based, ties share their mean rank).
  double MidRank(int32_t group) const;

  // Pairs of cases tied on x, and the sum over the cases of f(f - 1), f the
  // number of later cases tied with the case (= sum over tie groups of
  // t(t - 1)(t - 2) / 3).
  int64_t TiedPairs() const { return tiedPairs_; }
  long double TieSum() const { return tieSum_; }

  // Centred moments of x (ranks = false) or of its mid-ranks (ranks = true):
  // the mean, the sum of squared deviations and the sum of deviations.
  struct Moments {
    double mean = 0;
    double sxx = 0;
    double sumDev = 0;
  };
  const Moments& MomentsOf(bool ranks) const { return ranks ? rankMoments_ : moments_; }

 private:
  std::vector<int32_t> group_;
  std::vector<double> values_;
  std::vector<int64_t> counts_;
  std::vector<int64_t> below_;
  int64_t tiedPairs_ = 0;
  long double tieSum_ = 0;
  Moments moments_;
  Moments rankMoments_;
};

// One listed case of a keyword: its index in the axis and its value y.
struct CaseValue {
  uint32_t caseIndex = 0;
  double value = 0;
};

// The pair counts of an ordinal statistic over N cases. A pair tied on y
// counts in tiedY only (and in tiedX when also tied on x); a pair tied on x
// only counts in tiedX; every other pair is concordant or discordant.
struct OrdinalCounts {
  int64_t n = 0;
  int64_t concordant = 0;
  int64_t discordant = 0;
  int64_t tiedX = 0;
  int64_t tiedY = 0;
  long double tieSumX = 0;  // sum of f(f - 1) as in CaseAxis::TieSum
  long double tieSumY = 0;
  int64_t distinctX = 0;
  int64_t distinctY = 0;
  friend bool operator==(const OrdinalCounts&, const OrdinalCounts&) = default;
};

// How CountOrdinalPairs counts C and D; Auto picks the cheaper.
enum class PairCounting { Auto, ValueTable, MergeSort };

// The pair counts of x against y (listed cases: y; every other case: 0).
// Listed cases must be distinct; a listed value 0 is the same as unlisted.
OrdinalCounts CountOrdinalPairs(const CaseAxis& x, std::span<const CaseValue> y,
                                PairCounting method = PairCounting::Auto);

// The ordinal statistic of the given type from the pair counts:
// 1 tau-a, 2 tau-b, 3 tau-c, 4 Somers' D (symmetric), 5 Somers' Dxy (x
// depends on y), 6 Somers' Dyx (y depends on x), 7 gamma. 0 when C = D and
// some pair is concordant or discordant; MissingValue when none is.
double OrdinalAssociation(int type, const OrdinalCounts& counts);
// The one-tailed P of every ordinal type: the normal approximation of
// Kendall's S = C - D with its tie-corrected variance.
double OrdinalProbability(const OrdinalCounts& counts);

// Pearson's r between x (or its mid-ranks) and y (listed cases: y; others:
// unlisted); MissingValue when a column is constant.
double PearsonCorrelation(const CaseAxis& x, bool xRanks, std::span<const CaseValue> y, double unlisted = 0);
// Spearman's rho: Pearson's r of the mid-ranks of x and of y.
double SpearmanCorrelation(const CaseAxis& x, std::span<const CaseValue> y);

// One-way analysis of variance of y by the groups of x.
struct AnovaResult {
  double F = MissingValue;
  double df1 = 0;  // k - 1
  double df2 = 0;  // N - k
};
// More groups than this give a missing F.
inline constexpr int kMaxAnovaGroups = 256;
// F = (SSB / (k - 1)) / (SSW / (N - k)); missing when k < 2, k is above
// kMaxAnovaGroups, N = k, or SSB x SSW = 0.
AnovaResult AnovaFStatistic(const CaseAxis& x, std::span<const CaseValue> y);

// Chi-square (likelihood = false) or likelihood-ratio chi-square (true) of
// one keyword's row of the crosstab: observed[g] = the keyword's cell in
// group g, groupCases[g] = the group's number of cases, totalCases = their
// sum. L = the sum of the row; E = n_g / N x L. With occurrence, the cases
// without the keyword form the second row (n_g - O against n_g / N x (N - L)).
// MissingValue when L rounds to 0 or an expected count is 0.
double ChiSquareRow(std::span<const double> observed, std::span<const double> groupCases, double totalCases,
                    bool occurrence, bool likelihood);

// Uncorrected Pearson chi-square of the 2 x 2 table [[a, b], [c, d]]; 0 when
// a row or a column is empty.
double ChiSquare2x2(int64_t a, int64_t b, int64_t c, int64_t d);

}  // namespace lexi
