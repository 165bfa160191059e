#pragma once
// Agreement between the text variables on a keyword: the text variables are
// the raters, the cases the rated units, and a keyword's value in a case and
// text variable (its presence, or its weighted frequency) the rating.
//
// Every pair of text variables (c, f), c < f, adds each case's pair of
// values (first member from c, second from f) to one table, so the table
// holds N = cases x T (T - 1) / 2 pairs. The categories are one list pooled
// from both members of every pair, in ascending order of value, so that the
// diagonal pairs equal values. The seven coefficients of
// `AgreementCoefficient` need only the agreeing count, the marginals per
// category and the sum of squared category distances, gathered without a
// categories x categories table; `IntraclassCorrelation` is the two-way
// analysis of variance of cases by text variables. Rows that are all 0 (the
// cases without the keyword) are counted in bulk, so a keyword costs about
// its number of records. Counts are 64-bit; a coefficient whose denominator
// is 0 is MissingValue.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Probability.h"

namespace lexi {

// Items of `TForm1.AgreeType`.
enum class AgreementType : int {
  None = 0,
  PctAgreement = 1,
  CohensKappa = 2,
  ScottsPi = 3,
  FreeNominal = 4,
  KrippendorffR = 5,
  KrippendorffRBar = 6,
  FreeOrdinal = 7,
  IntraclassR = 8,
};
inline constexpr int kAgreementTypeCount = 9;
// The grid heading of an agreement type ("% Agree", "Kappa", ...); "" for None.
std::string_view AgreementHeading(int agreeType);

// `CaseValueMatrix` of one keyword: Rows cases x Cols text variables. Only
// the rows that hold a value are stored; every other row is all 0.
class CaseValueMatrix {
 public:
  CaseValueMatrix() = default;
  CaseValueMatrix(uint32_t rows, int cols) { Reset(rows, cols); }
  // rows x cols, all 0.
  void Reset(uint32_t rows, int cols);
  // Row `row`'s Cols() values (zero-filled at first), stored on first use.
  // Rows are added in ascending order.
  double* RowValues(uint32_t row);

  uint32_t Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // The stored rows: their case index and their values.
  size_t StoredRows() const { return rowIndex_.size(); }
  uint32_t StoredRowIndex(size_t i) const { return rowIndex_[i]; }
  const double* StoredRow(size_t i) const { return values_.data() + i * static_cast<size_t>(cols_); }
  uint64_t ZeroRows() const { return rows_ - rowIndex_.size(); }

 private:
  uint32_t rows_ = 0;
  int cols_ = 0;
  std::vector<uint32_t> rowIndex_;
  std::vector<double> values_;
};

// The pooled agreement table of a matrix (`BuildAgreementTable`).
struct AgreementTable {
  std::vector<double> Categories;  // ascending
  std::vector<int64_t> R;          // per category: pairs whose first member is in it
  std::vector<int64_t> C;          // per category: pairs whose second member is in it
  int64_t N = 0;                   // pairs
  int64_t A = 0;                   // agreeing pairs
  // Sum over the pairs of (i - k)^2, i and k the 1-based categories of the
  // two members.
  long double D = 0;
};
AgreementTable BuildAgreementTable(const CaseValueMatrix& m);

// The agreement table and the intraclass sums of one keyword gathered row
// by row, without keeping the rows: a first round over the rows that hold
// a value fixes the categories and the column means, a second round over
// the same rows counts. Rows never given are all 0 and count in bulk.
class AgreementAccumulator {
 public:
  // rows x cols, no row given yet.
  void Reset(uint32_t rows, int cols);
  // Round 1: one row's cols values.
  void Survey(const double* row);
  void EndSurvey();
  // Round 2: the same rows again, in any order.
  void Add(const double* row);

  AgreementTable Table() const;
  // IntraclassCorrelation's types.
  double Intraclass(int type) const;
  // The coefficient of an agreement type (1..8).
  double Statistic(int agreeType) const;

 private:
  uint32_t rows_ = 0;
  int cols_ = 0;
  uint64_t stored_ = 0;
  std::vector<double> surveyed_;  // values seen in round 1 (unsorted, few repeats)
  double recent_[2] = {0, 0};     // the last two values added to surveyed_
  int recentCount_ = 0;
  std::vector<long double> colTotal_, colMean_;
  long double grandMean_ = 0;
  AgreementTable table_;             // the rows given (rows of 0 are added by Table)
  long double ssRows_ = 0, ssErr_ = 0;  // over the rows given
  std::vector<int64_t> category_;    // scratch of Add
};

// Coefficient `type` (1..7) of the table; MissingValue when undefined.
double AgreementCoefficient(int type, const AgreementTable& table);
// Type 1: the intraclass correlation (consistency of single ratings); 2 the
// F ratio of the cases; 3 the F ratio of the text variables. MissingValue
// with fewer than two cases or text variables, or a zero denominator (all
// values equal).
double IntraclassCorrelation(const CaseValueMatrix& m, int type);

// The coefficient of an agreement type (1..8) for the matrix.
double AgreementStatistic(int agreeType, const CaseValueMatrix& m);

}  // namespace lexi
