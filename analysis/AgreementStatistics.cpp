/*
 * Computes the agreement coefficients and intraclass statistics of one keyword's
 * case-by-text-variable matrix. Accumulate feeds the matrix's stored rows to an
 * AgreementAccumulator twice. Survey collects candidate values and column totals, EndSurvey fixes
 * the sorted categories and means, and Add counts marginals, agreeing pairs, squared distances and
 * variance sums. Table and Intraclass then fold in the all-zero rows in bulk. After Reset the
 * calls must run Survey, EndSurvey, Add, because Add looks each value up among the categories
 * EndSurvey fixed.
 */
#include "analysis/AgreementStatistics.h"

#include <algorithm>
#include <cmath>

namespace lexi {

namespace agreement_impl {

// Indexed by AgreementType value, so the entries must stay in enum order, with the empty one at
// None.
constexpr std::string_view kHeadings[kAgreementTypeCount] = {
    "", "% Agree", "Kappa", "Scott's Pi", "Free nominal", "R", "r-bar", "Free ordinal", "Intraclass r"};

// Pairs of text variables.
int64_t PairsPerCase(int cols) { return static_cast<int64_t>(cols) * (cols - 1) / 2; }

// Any infinite or NaN quotient becomes MissingValue instead of a double.
double Result(long double x) { return std::isfinite(x) ? static_cast<double>(x) : MissingValue; }

}  // namespace agreement_impl

std::string_view AgreementHeading(int agreeType) {
  // Out-of-range types give "" as None does, instead of indexing past the array.
  return agreeType >= 0 && agreeType < kAgreementTypeCount ? agreement_impl::kHeadings[agreeType] : "";
}

// ------------------------------------------------------------ The matrix

void CaseValueMatrix::Reset(uint32_t rows, int cols) {
  rows_ = rows;
  // A negative column count becomes 0, so the size_t casts of cols_ never see a negative number.
  cols_ = std::max(0, cols);
  rowIndex_.clear();
  values_.clear();
}

double* CaseValueMatrix::RowValues(uint32_t row) {
  // A repeated call for the last stored row returns its existing values. Any other row gets a
  // fresh zero-filled block at the end, so each row must be visited in ascending order.
  if (rowIndex_.empty() || rowIndex_.back() != row) {
    rowIndex_.push_back(row);
    // Growing values_ may reallocate it, so a pointer returned earlier is invalid after a call
    // that adds a row.
    values_.resize(values_.size() + static_cast<size_t>(cols_), 0.0);
  }
  return values_.data() + (rowIndex_.size() - 1) * static_cast<size_t>(cols_);
}

// ------------------------------------------------------------- The table

void AgreementAccumulator::Reset(uint32_t rows, int cols) {
  rows_ = rows;
  cols_ = std::max(0, cols);
  stored_ = 0;
  surveyed_.clear();
  recentCount_ = 0;
  colTotal_.assign(static_cast<size_t>(cols_), 0);
  colMean_.assign(static_cast<size_t>(cols_), 0);
  grandMean_ = 0;
  table_ = AgreementTable{};
  ssRows_ = ssErr_ = 0;
}

void AgreementAccumulator::Survey(const double* row) {
  ++stored_;
  for (int c = 0; c < cols_; ++c) {
    const double v = row[c];
    // Totals take every value, repeats included; the rows never given add 0, so these are already
    // totals over all rows.
    colTotal_[static_cast<size_t>(c)] += v;
    // Values repeat (a keyword's counts are small numbers): the last two
    // spare most of the list.
    if ((recentCount_ > 0 && v == recent_[0]) || (recentCount_ > 1 && v == recent_[1])) continue;
    surveyed_.push_back(v);
    recent_[1] = recent_[0];
    recent_[0] = v;
    recentCount_ = std::min(2, recentCount_ + 1);
    // Every 4096 additions the list is sorted and deduplicated to bound its size; the next
    // compaction waits until the size again reaches a multiple of 4096.
    if (surveyed_.size() >= 4096 && surveyed_.size() % 4096 == 0) {
      std::sort(surveyed_.begin(), surveyed_.end());
      surveyed_.erase(std::unique(surveyed_.begin(), surveyed_.end()), surveyed_.end());
    }
  }
}

void AgreementAccumulator::EndSurvey() {
  // The pooled categories: every value given, 0 when some row is all 0.
  std::vector<double>& cats = table_.Categories;
  // Swapping with an empty vector releases surveyed_'s memory rather than only clearing it.
  cats.swap(surveyed_);
  std::vector<double>().swap(surveyed_);
  // Table looks up category 0 for the rows never given. For example, 10 rows with 7 stored add 0
  // even if no stored value is 0.
  if (stored_ < rows_) cats.push_back(0.0);
  std::sort(cats.begin(), cats.end());
  cats.erase(std::unique(cats.begin(), cats.end()), cats.end());
  table_.R.assign(cats.size(), 0);
  table_.C.assign(cats.size(), 0);
  const long double n = rows_;
  long double grand = 0;
  for (int c = 0; c < cols_; ++c) {
    grand += colTotal_[static_cast<size_t>(c)];
    // Means divide by all rows_, not by stored_, since the zero rows contribute 0 to the totals.
    colMean_[static_cast<size_t>(c)] = rows_ > 0 ? colTotal_[static_cast<size_t>(c)] / n : 0;
  }
  grandMean_ = rows_ > 0 && cols_ > 0 ? grand / (n * cols_) : 0;
}

void AgreementAccumulator::Add(const double* row) {
  // Column c is the first member of cols - 1 - c pairs and the second of c;
  // the squared distances of the row's pairs sum to T * sum(l^2) - (sum l)^2
  // over its categories l; its agreeing pairs are those within each run of
  // equal categories.
  const int T = cols_;
  const std::vector<double>& cats = table_.Categories;
  category_.resize(static_cast<size_t>(T));
  int64_t sum = 0, squares = 0;
  long double rowTotal = 0;
  for (int c = 0; c < T; ++c) {
    // The index is the value's own category, since EndSurvey kept every surveyed value; Add must
    // get only rows that Survey saw.
    const int64_t l = std::lower_bound(cats.begin(), cats.end(), row[c]) - cats.begin();
    category_[static_cast<size_t>(c)] = l;
    // With T = 3, column 0 is first in pairs (0,1) and (0,2), so R gains 2; column 2 is second in
    // two pairs, so C gains 2.
    table_.R[static_cast<size_t>(l)] += T - 1 - c;
    table_.C[static_cast<size_t>(l)] += c;
    sum += l + 1;
    squares += (l + 1) * (l + 1);
    rowTotal += row[c];
  }
  // Example: 1-based categories 1, 2, 2 give sum 5 and squares 9, and 3*9 - 25 = 2, the distances
  // 1 + 1 + 0 of the three pairs. Shifting to 1-based leaves the differences unchanged.
  table_.D += static_cast<long double>(T) * squares - static_cast<long double>(sum) * sum;
  std::sort(category_.begin(), category_.end());
  for (int c = 0; c < T;) {
    int e = c;
    while (e < T && category_[static_cast<size_t>(e)] == category_[static_cast<size_t>(c)]) ++e;
    const int64_t run = e - c;
    // A run of r equal categories holds r(r - 1)/2 agreeing pairs; for example, 2, 2, 2 gives 3.
    table_.A += run * (run - 1) / 2;
    c = e;
  }
  // The intraclass sums about the means.
  const long double rm = T > 0 ? rowTotal / T : 0;
  // Squared deviation of the row mean; Intraclass multiplies the sum by the column count.
  ssRows_ += (rm - grandMean_) * (rm - grandMean_);
  for (int c = 0; c < T; ++c) {
    // The two-way residual: the value minus its row and column effects.
    const long double e = row[c] - rm - colMean_[static_cast<size_t>(c)] + grandMean_;
    ssErr_ += e * e;
  }
}

AgreementTable AgreementAccumulator::Table() const {
  AgreementTable t = table_;
  const int64_t pairs = agreement_impl::PairsPerCase(cols_);
  // N counts the pairs of every row, stored or not.
  t.N = static_cast<int64_t>(rows_) * pairs;
  if (pairs == 0 || rows_ == 0) return t;
  // The rows of 0: every pair agrees on 0.
  if (const uint64_t zeros = rows_ - stored_; zeros > 0) {
    const auto& cats = t.Categories;
    // Zero is a category whenever stored_ < rows_, because EndSurvey added it. D is unchanged
    // because both members sit in one category.
    const size_t l = static_cast<size_t>(std::lower_bound(cats.begin(), cats.end(), 0.0) - cats.begin());
    const int64_t zeroPairs = static_cast<int64_t>(zeros) * pairs;
    t.R[l] += zeroPairs;
    t.C[l] += zeroPairs;
    t.A += zeroPairs;
  }
  return t;
}

namespace agreement_impl {

// Both rounds over the stored rows of a matrix.
AgreementAccumulator Accumulate(const CaseValueMatrix& m) {
  AgreementAccumulator acc;
  acc.Reset(m.Rows(), m.Cols());
  for (size_t i = 0; i < m.StoredRows(); ++i) acc.Survey(m.StoredRow(i));
  acc.EndSurvey();
  for (size_t i = 0; i < m.StoredRows(); ++i) acc.Add(m.StoredRow(i));
  return acc;
}

}  // namespace agreement_impl

// Each call runs both rounds over the matrix again.
AgreementTable BuildAgreementTable(const CaseValueMatrix& m) { return agreement_impl::Accumulate(m).Table(); }

// ---------------------------------------------------------- Coefficients

double AgreementCoefficient(int type, const AgreementTable& t) {
  // Without pairs or categories every coefficient is undefined.
  if (t.N <= 0 || t.Categories.empty()) return MissingValue;
  const long double N = static_cast<long double>(t.N);
  const long double m = static_cast<long double>(t.Categories.size());
  const long double Po = static_cast<long double>(t.A) / N;
  if (type == static_cast<int>(AgreementType::PctAgreement)) return agreement_impl::Result(Po * 100);

  long double Pe = 0, Ppi = 0, S2 = 0, SC = 0, SR = 0, M1 = 0, M2 = 0;
  for (size_t i = 0; i < t.Categories.size(); ++i) {
    const long double C = static_cast<long double>(t.C[i]), R = static_cast<long double>(t.R[i]);
    const long double l = static_cast<long double>(i + 1), h = l - 1;
    // Pe multiplies each category's two marginals (separate-marginal chance agreement). Ppi
    // squares the pooled share (C + R)/2N; for example, C = 3, R = 1, N = 4 give 0.5, squared
    // 0.25.
    Pe += C * R;
    Ppi += ((C + R) / (2 * N)) * ((C + R) / (2 * N));
    // h is the 0-based and l the 1-based index. S2, SC and SR sum h^2 over both members and h over
    // each member. M1 and M2 sum l and l^2 as if the N pairs spread evenly over the m categories.
    S2 += h * h * (C + R);
    SC += h * C;
    SR += h * R;
    M1 += l * N / m;
    M2 += l * l * N / m;
  }
  Pe /= N * N;
  const long double D = t.D;
  // A denominator of 0 leaves the coefficient undefined.
  auto ratio = [](long double num, long double den) {
    return den == 0 ? MissingValue : agreement_impl::Result(num / den);
  };
  switch (static_cast<AgreementType>(type)) {
    case AgreementType::CohensKappa:
      // The three nominal types return MissingValue when Pe is exactly 1. One category also makes
      // Free nominal's denominator 0, which ratio turns into MissingValue.
      return Pe == 1 ? MissingValue : ratio(Po - Pe, 1 - Pe);
    case AgreementType::ScottsPi:
      return Pe == 1 ? MissingValue : ratio(Po - Ppi, 1 - Ppi);
    case AgreementType::FreeNominal:
      return Pe == 1 ? MissingValue : ratio(Po - 1 / m, 1 - 1 / m);
    case AgreementType::KrippendorffR: {
      // The sum of squares of the 2N pooled h values about their mean.
      const long double den = S2 - (SC + SR) * (SC + SR) / (2 * N);
      return den == 0 ? MissingValue : agreement_impl::Result(1 - D / den);
    }
    case AgreementType::KrippendorffRBar: {
      const long double den = S2 - 2 * SC * SR / N;
      return den == 0 ? MissingValue : agreement_impl::Result(1 - D / den);
    }
    case AgreementType::FreeOrdinal: {
      // For example, m = 2 gives M1 = 3N/2 and M2 = 5N/2, so the denominator is 5N/2 - 9N/4 = N/4.
      const long double den = M2 - M1 * M1 / N;
      return den == 0 ? MissingValue : agreement_impl::Result(1 - (D / 2) / den);
    }
    default:
      // IntraclassR is missing here; Statistic routes it to Intraclass.
      return MissingValue;
  }
}

// ---------------------------------------------------- Intraclass correlation

double AgreementAccumulator::Intraclass(int type) const {
  const int k = cols_;
  const uint32_t n = rows_;
  // One case, one text variable, or all values equal: nothing to compare.
  if (n < 2 || k < 2 || table_.Categories.size() < 2) return MissingValue;
  const long double K = k, Nr = n, zeros = static_cast<long double>(rows_ - stored_);
  const long double gm = grandMean_;
  long double ssCols = 0, zeroRowErr = 0;
  for (int j = 0; j < k; ++j) {
    const long double d = colMean_[static_cast<size_t>(j)] - gm;
    ssCols += d * d;
    // A zero row has row mean 0, so its residual in column j is -cm + gm. Each zero row therefore
    // adds this sum once.
    zeroRowErr += d * d;  // (0 - 0 - cm + gm)^2
  }
  ssCols *= Nr;
  // Each zero row adds gm^2; multiplying by K turns squared row-mean deviations into the rows' sum
  // of squares, as Nr does for the columns.
  const long double ssRows = (ssRows_ + zeros * gm * gm) * K;
  long double ssErr = ssErr_ + zeros * zeroRowErr;
  // A residual within the rounding of the sums is none.
  if (ssErr <= 1e-30L * (ssRows + ssCols + ssErr)) ssErr = 0;
  const long double msRows = ssRows / (Nr - 1);
  const long double msErr = ssErr / ((Nr - 1) * (K - 1));
  switch (type) {
    case 1: {
      // With the residual zeroed this is 1 whenever msRows > 0, while types 2 and 3 become
      // missing.
      const long double den = msRows + (K - 1) * msErr;
      return den == 0 ? MissingValue : agreement_impl::Result((msRows - msErr) / den);
    }
    case 2:
      return msErr == 0 ? MissingValue : agreement_impl::Result(msRows / msErr);
    case 3:
      return msErr == 0 ? MissingValue : agreement_impl::Result(ssCols / (K - 1) / msErr);
    default:
      return MissingValue;
  }
}

double IntraclassCorrelation(const CaseValueMatrix& m, int type) {
  return agreement_impl::Accumulate(m).Intraclass(type);
}

double AgreementAccumulator::Statistic(int agreeType) const {
  // Only IntraclassR uses the variance sums; every other type reads the table completed with the
  // zero rows.
  if (agreeType == static_cast<int>(AgreementType::IntraclassR)) return Intraclass(1);
  return AgreementCoefficient(agreeType, Table());
}

double AgreementStatistic(int agreeType, const CaseValueMatrix& m) {
  return agreement_impl::Accumulate(m).Statistic(agreeType);
}

}  // namespace lexi
