#include "analysis/AgreementStatistics.h"

#include <algorithm>
#include <cmath>

namespace lexi {

namespace agreement_impl {

constexpr std::string_view kHeadings[kAgreementTypeCount] = {
    "", "% Agree", "Kappa", "Scott's Pi", "Free nominal", "R", "r-bar", "Free ordinal", "Intraclass r"};

// Pairs of text variables.
int64_t PairsPerCase(int cols) { return static_cast<int64_t>(cols) * (cols - 1) / 2; }

double Result(long double x) { return std::isfinite(x) ? static_cast<double>(x) : MissingValue; }

}  // namespace agreement_impl

std::string_view AgreementHeading(int agreeType) {
  return agreeType >= 0 && agreeType < kAgreementTypeCount ? agreement_impl::kHeadings[agreeType] : "";
}

// ------------------------------------------------------------ The matrix

void CaseValueMatrix::Reset(uint32_t rows, int cols) {
  rows_ = rows;
  cols_ = std::max(0, cols);
  rowIndex_.clear();
  values_.clear();
}

double* CaseValueMatrix::RowValues(uint32_t row) {
  if (rowIndex_.empty() || rowIndex_.back() != row) {
    rowIndex_.push_back(row);
    values_.resize(values_.size() + static_cast<size_t>(cols_), 0.0);
  }
  return values_.data() + (rowIndex_.size() - 1) * static_cast<size_t>(cols_);
}

// ------------------------------------------------------------- The table

AgreementTable BuildAgreementTable(const CaseValueMatrix& m) {
  AgreementTable t;
  const int T = m.Cols();
  const int64_t pairs = agreement_impl::PairsPerCase(T);
  t.N = static_cast<int64_t>(m.Rows()) * pairs;
  if (pairs == 0 || m.Rows() == 0) return t;

  // The pooled categories: every value of the matrix, 0 included when some
  // cell holds it.
  const size_t stored = m.StoredRows();
  std::vector<double>& cats = t.Categories;
  cats.reserve(stored * static_cast<size_t>(T) + 1);
  for (size_t i = 0; i < stored; ++i) cats.insert(cats.end(), m.StoredRow(i), m.StoredRow(i) + T);
  if (m.ZeroRows() > 0) cats.push_back(0.0);
  std::sort(cats.begin(), cats.end());
  cats.erase(std::unique(cats.begin(), cats.end()), cats.end());
  t.R.assign(cats.size(), 0);
  t.C.assign(cats.size(), 0);

  // A stored row: column c is the first member of T - 1 - c pairs and the
  // second of c; the squared distances of its pairs sum to
  // T * sum(l^2) - (sum l)^2 over its categories l; its agreeing pairs are
  // those within each run of equal categories.
  std::vector<int64_t> category(static_cast<size_t>(T));
  for (size_t i = 0; i < stored; ++i) {
    const double* row = m.StoredRow(i);
    int64_t sum = 0, squares = 0;
    for (int c = 0; c < T; ++c) {
      const int64_t l = std::lower_bound(cats.begin(), cats.end(), row[c]) - cats.begin();
      category[static_cast<size_t>(c)] = l;
      t.R[static_cast<size_t>(l)] += T - 1 - c;
      t.C[static_cast<size_t>(l)] += c;
      sum += l + 1;
      squares += (l + 1) * (l + 1);
    }
    t.D += static_cast<long double>(T) * squares - static_cast<long double>(sum) * sum;
    std::sort(category.begin(), category.end());
    for (int c = 0; c < T;) {
      int e = c;
      while (e < T && category[static_cast<size_t>(e)] == category[static_cast<size_t>(c)]) ++e;
      const int64_t run = e - c;
      t.A += run * (run - 1) / 2;
      c = e;
    }
  }
  // The rows of 0: every pair agrees on 0.
  if (const uint64_t zeros = m.ZeroRows(); zeros > 0) {
    const size_t l = static_cast<size_t>(std::lower_bound(cats.begin(), cats.end(), 0.0) - cats.begin());
    const int64_t zeroPairs = static_cast<int64_t>(zeros) * pairs;
    t.R[l] += zeroPairs;
    t.C[l] += zeroPairs;
    t.A += zeroPairs;
  }
  return t;
}

// ---------------------------------------------------------- Coefficients

double AgreementCoefficient(int type, const AgreementTable& t) {
  if (t.N <= 0 || t.Categories.empty()) return MissingValue;
  const long double N = static_cast<long double>(t.N);
  const long double m = static_cast<long double>(t.Categories.size());
  const long double Po = static_cast<long double>(t.A) / N;
  if (type == static_cast<int>(AgreementType::PctAgreement)) return agreement_impl::Result(Po * 100);

  long double Pe = 0, Ppi = 0, S2 = 0, SC = 0, SR = 0, M1 = 0, M2 = 0;
  for (size_t i = 0; i < t.Categories.size(); ++i) {
    const long double C = static_cast<long double>(t.C[i]), R = static_cast<long double>(t.R[i]);
    const long double l = static_cast<long double>(i + 1), h = l - 1;
    Pe += C * R;
    Ppi += ((C + R) / (2 * N)) * ((C + R) / (2 * N));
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
      return Pe == 1 ? MissingValue : ratio(Po - Pe, 1 - Pe);
    case AgreementType::ScottsPi:
      return Pe == 1 ? MissingValue : ratio(Po - Ppi, 1 - Ppi);
    case AgreementType::FreeNominal:
      return Pe == 1 ? MissingValue : ratio(Po - 1 / m, 1 - 1 / m);
    case AgreementType::KrippendorffR: {
      const long double den = S2 - (SC + SR) * (SC + SR) / (2 * N);
      return den == 0 ? MissingValue : agreement_impl::Result(1 - D / den);
    }
    case AgreementType::KrippendorffRBar: {
      const long double den = S2 - 2 * SC * SR / N;
      return den == 0 ? MissingValue : agreement_impl::Result(1 - D / den);
    }
    case AgreementType::FreeOrdinal: {
      const long double den = M2 - M1 * M1 / N;
      return den == 0 ? MissingValue : agreement_impl::Result(1 - (D / 2) / den);
    }
    default:
      return MissingValue;
  }
}

// ---------------------------------------------------- Intraclass correlation

double IntraclassCorrelation(const CaseValueMatrix& m, int type) {
  const int k = m.Cols();
  const uint32_t n = m.Rows();
  if (n < 2 || k < 2) return MissingValue;
  const size_t stored = m.StoredRows();
  const long double zeros = static_cast<long double>(m.ZeroRows());

  // All values equal: nothing varies.
  double low = m.ZeroRows() > 0 ? 0.0 : (stored > 0 ? m.StoredRow(0)[0] : 0.0), high = low;
  std::vector<long double> colTotal(static_cast<size_t>(k), 0);
  for (size_t i = 0; i < stored; ++i) {
    const double* row = m.StoredRow(i);
    for (int j = 0; j < k; ++j) {
      colTotal[static_cast<size_t>(j)] += row[j];
      low = std::min(low, row[j]);
      high = std::max(high, row[j]);
    }
  }
  if (low == high) return MissingValue;

  // Sums of squares about the means (the rows of 0 in bulk).
  long double grand = 0;
  for (long double c : colTotal) grand += c;
  const long double K = k, Nr = n;
  const long double gm = grand / (K * Nr);
  std::vector<long double> cm(static_cast<size_t>(k));
  long double ssCols = 0, zeroRowErr = 0;
  for (int j = 0; j < k; ++j) {
    cm[static_cast<size_t>(j)] = colTotal[static_cast<size_t>(j)] / Nr;
    const long double d = cm[static_cast<size_t>(j)] - gm;
    ssCols += d * d;
    zeroRowErr += d * d;  // (0 - 0 - cm + gm)^2
  }
  ssCols *= Nr;
  long double ssRows = zeros * gm * gm, ssErr = zeros * zeroRowErr;
  for (size_t i = 0; i < stored; ++i) {
    const double* row = m.StoredRow(i);
    long double rowTotal = 0;
    for (int j = 0; j < k; ++j) rowTotal += row[j];
    const long double rm = rowTotal / K;
    ssRows += (rm - gm) * (rm - gm);
    for (int j = 0; j < k; ++j) {
      const long double e = row[j] - rm - cm[static_cast<size_t>(j)] + gm;
      ssErr += e * e;
    }
  }
  ssRows *= K;
  // A residual within the rounding of the sums is none.
  if (ssErr <= 1e-30L * (ssRows + ssCols + ssErr)) ssErr = 0;
  const long double msRows = ssRows / (Nr - 1);
  const long double msErr = ssErr / ((Nr - 1) * (K - 1));
  switch (type) {
    case 1: {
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

double AgreementStatistic(int agreeType, const CaseValueMatrix& m) {
  if (agreeType == static_cast<int>(AgreementType::IntraclassR)) return IntraclassCorrelation(m, 1);
  return AgreementCoefficient(agreeType, BuildAgreementTable(m));
}

}  // namespace lexi
