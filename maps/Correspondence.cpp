/*
 * Runs a correspondence analysis on a table of counts of 0 or more, keywords by groups. It first
 * checks the cells, then turns the row and column shares into standardised residuals. It takes the
 * leading eigenpairs of the residuals' cross-product on the table's smaller side, either by
 * Spectra's Lanczos solver or by a full decomposition through LeadingEigenpairs. The other side
 * comes from the transition formula; the axes are then oriented and scaled into standard and
 * principal coordinates. ReportEigenvalues and ReportCoordinates write the text report, and
 * HeadingsOnly reuses them with empty input when there is no axis.
 */
#include "maps/Correspondence.h"

#include <Eigen/Dense>
#include <Spectra/SymEigsSolver.h>
#include <algorithm>
#include <cmath>

#include "engine/NumberFormat.h"
#include "maps/Eigenpairs.h"

namespace lexi {

namespace correspondence_detail {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic>;

// x -> Rᵀ R x (or R Rᵀ x when the rows are the smaller side), for Lanczos
// iterations that never form the cross-product.
class CrossProductOp {
 public:
  using Scalar = double;
  // Holds only a reference to r, so the residual matrix must outlive the solver that calls
  // perform_op.
  CrossProductOp(const Matrix& r, bool columnsSide) : r_(r), columnsSide_(columnsSide) {}
  // The operator is square: with columnsSide it acts on vectors of length r.cols(), otherwise
  // r.rows().
  Eigen::Index rows() const { return columnsSide_ ? r_.cols() : r_.rows(); }
  Eigen::Index cols() const { return rows(); }
  void perform_op(const double* in, double* out) const {
    Eigen::Map<const Eigen::VectorXd> x(in, rows());
    Eigen::Map<Eigen::VectorXd> y(out, rows());
    if (columnsSide_) {
      // Two matrix-vector products cost O(rows x cols) per iteration and never build the size x
      // size cross-product.
      const Eigen::VectorXd t = r_ * x;
      y.noalias() = r_.transpose() * t;
    } else {
      const Eigen::VectorXd t = r_.transpose() * x;
      y.noalias() = r_ * t;
    }
  }

 private:
  const Matrix& r_;
  bool columnsSide_;
};

// The `axes` leading eigenpairs of the cross-product on the smaller side:
// values descending, vectors in the columns. False when the solver fails.
bool LeadingPairs(const Matrix& r, bool columnsSide, int axes, CorrespondenceRoute route, Eigen::VectorXd& values,
                  Matrix& vectors) {
  const int size = static_cast<int>(columnsSide ? r.cols() : r.rows());
  // Spectra needs axes < ncv <= size: for axes 3 and size 500, ncv = min(500, max(7, 20)) = 20;
  // the `axes < ncv` test sends any other case to the full route.
  const int ncv = std::min(size, std::max(2 * axes + 1, 20));
  const bool lanczos = axes < ncv && (route == CorrespondenceRoute::Lanczos ||
                                      (route == CorrespondenceRoute::Automatic && size >= kCorrespondenceLanczosFrom));
  if (lanczos) {
    CrossProductOp op(r, columnsSide);
    Spectra::SymEigsSolver<CrossProductOp> solver(op, axes, ncv);
    solver.init();
    // The cross-product is positive semi-definite, so the largest algebraic eigenvalues are the
    // largest ones; at most 1000 restarts to a tolerance of 1e-12.
    solver.compute(Spectra::SortRule::LargestAlge, 1000, 1e-12, Spectra::SortRule::LargestAlge);
    if (solver.info() != Spectra::CompInfo::Successful) return false;
    values = solver.eigenvalues();
    vectors = solver.eigenvectors();
    return true;
  }
  // The full route builds the size x size Gram matrix, which is why large tables take the Lanczos
  // route.
  const Matrix gram = columnsSide ? Matrix(r.transpose() * r) : Matrix(r * r.transpose());
  T2dMatrix g(size, size);
  Eigen::Map<Matrix>(g.Data(), size, size) = gram;  // symmetric: either layout reads the same
  std::vector<double> found;
  T2dMatrix lead;
  if (!LeadingEigenpairs(g, axes, EigenRoute::Full, found, lead)) return false;
  values = Eigen::Map<const Eigen::VectorXd>(found.data(), axes);
  vectors.resize(size, axes);
  // LeadingEigenpairs fills a 1-based matrix with the eigenvectors in columns; this copies its
  // first axes columns into the 0-based Eigen matrix.
  for (int i = 0; i < size; ++i)
    for (int k = 0; k < axes; ++k) vectors(i, k) = lead.Get(i + 1, k + 1);
  return true;
}

// The first refused cell as a message, naming its keyword and group.
std::string CheckCells(const T2dMatrix& f, const std::vector<std::string>& keywords,
                       const std::vector<std::string>& groups) {
  // Scans row by row and returns only the first bad cell; a row or column beyond the label lists
  // is named by its 1-based number.
  for (int i = 1; i <= f.Rows(); ++i)
    for (int j = 1; j <= f.Cols(); ++j) {
      const double v = f.Get(i, j);
      if (std::isfinite(v) && v >= 0) continue;
      const std::string keyword = i <= static_cast<int>(keywords.size()) ? keywords[i - 1] : std::to_string(i);
      const std::string group = j <= static_cast<int>(groups.size()) ? groups[j - 1] : std::to_string(j);
      return "The count of \"" + keyword + "\" in group \"" + group +
             "\" is negative, not a number or infinite: correspondence analysis needs counts of 0 or more.";
    }
  return {};
}

// Returns true at the first row with no positive cell; columns are judged only after every row has
// been seen. Runs after CheckCells, so every cell is already finite and 0 or more.
bool HasEmptyRowOrColumn(const T2dMatrix& f) {
  std::vector<bool> columnUsed(static_cast<std::size_t>(f.Cols()), false);
  for (int i = 1; i <= f.Rows(); ++i) {
    bool rowUsed = false;
    for (int j = 1; j <= f.Cols(); ++j)
      if (f.Get(i, j) > 0) rowUsed = columnUsed[static_cast<std::size_t>(j - 1)] = true;
    if (!rowUsed) return true;
  }
  return std::find(columnUsed.begin(), columnUsed.end(), false) != columnUsed.end();
}

// Orients every axis (a column of both u and v) so that the group with the
// largest |standard coordinate|, the first of equals, is positive.
void OrientAxes(Matrix& u, Matrix& v, const Eigen::VectorXd& sqrtColumnShare) {
  // Dividing by sqrt(column share) turns v into standard coordinates; strict > keeps the first of
  // equal magnitudes. Example: column (-0.6, 0.3) with shares' roots (0.5, 0.5) gives (1.2, 0.6),
  // so group 0 wins, is negative, and the axis flips. u flips with v so that u = resid v /
  // sqrt(value) still holds.
  for (Eigen::Index k = 0; k < v.cols(); ++k) {
    Eigen::Index best = 0;
    double largest = -1;
    for (Eigen::Index j = 0; j < v.rows(); ++j) {
      const double a = std::fabs(v(j, k) / sqrtColumnShare(j));
      if (a > largest) largest = a, best = j;
    }
    if (v(best, k) < 0) {
      v.col(k) *= -1;
      u.col(k) *= -1;
    }
  }
}

// out(i, k) = vectors(i, k) / divisors(i) * factors(k), 1-based. Ones give standard coordinates;
// sqrt(eigenvalue) gives principal ones.
T2dMatrix Scaled(const Matrix& vectors, const Eigen::VectorXd& divisors, const Eigen::VectorXd& factors) {
  T2dMatrix out(static_cast<int>(vectors.rows()), static_cast<int>(vectors.cols()));
  for (int i = 0; i < vectors.rows(); ++i)
    for (int k = 0; k < vectors.cols(); ++k) out.Put(i + 1, k + 1, vectors(i, k) / divisors(i) * factors(k));
  return out;
}

// The result is ok with no axes, and the report holds the three block headings with no rows.
void HeadingsOnly(CorrespondenceResult& result) {
  ReportEigenvalues(result.report, {}, 0);
  ReportCoordinates(result.report, "VARIABLES COORDINATES", {}, T2dMatrix());
  ReportCoordinates(result.report, "WORDS/CATEGORIES COORDINATES", {}, T2dMatrix());
}

}  // namespace correspondence_detail

CorrespondenceResult ComputeCorrespondence(const T2dMatrix& counts, const std::vector<std::string>& keywordLabels,
                                           const std::vector<std::string>& groupLabels, UiServices& ui,
                                           CorrespondenceRoute route) {
  using namespace correspondence_detail;
  CorrespondenceResult result;
  const int n = counts.Rows(), m = counts.Cols();
  // Checked first, so the zero-margin test and the shares below only ever see finite counts of 0
  // or more.
  if (const std::string problem = CheckCells(counts, keywordLabels, groupLabels); !problem.empty()) {
    ui.ShowError(problem);
    return result;
  }
  // Example: 10 keywords by 2 groups give 1 axis. A table with no axis returns before the
  // empty-row test, so it is never refused for an empty keyword or group.
  result.axes = std::max(0, std::min({m - 1, n - 1, 3}));
  if (result.axes == 0) {
    HeadingsOnly(result);
    result.ok = true;
    return result;
  }
  if (HasEmptyRowOrColumn(counts)) {
    // One message whatever keyword or group is empty.
    ui.ShowError("ALL VALUES IN ROW I ARE 0: PLS. REMOVE");
    return result;
  }
  // Shares, and the standardised residuals (p - r c) / sqrt(r c).
  const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> f(counts.Data(), n, m);
  // Every row holds a positive count and n >= 2 here, so total > 0 and the shares are defined.
  const double total = f.sum();
  const Eigen::VectorXd r = f.rowwise().sum() / total;
  const Eigen::VectorXd c = f.colwise().sum().transpose() / total;
  const Eigen::VectorXd sr = r.cwiseSqrt(), sc = c.cwiseSqrt();
  // resid(i, j) = (f(i, j)/total - r_i c_j) / sqrt(r_i c_j). Subtracting r cᵀ removes the trivial
  // axis, so totalInertia (the sum of squares) is the sum of the non-trivial eigenvalues.
  Matrix resid = f / total;
  resid -= r * c.transpose();
  resid.array().colwise() /= sr.array();
  resid.array().rowwise() /= sc.transpose().array();
  result.totalInertia = resid.squaredNorm();

  // When groups <= keywords, the m x m side is decomposed and the keyword side is derived.
  const bool columnsSide = m <= n;
  Eigen::VectorXd values;
  Matrix side;
  if (!LeadingPairs(resid, columnsSide, result.axes, route, values, side)) {
    ui.ShowError("pause in routine TQLI\ntoo many iterations");
    return result;
  }
  // Clears tiny negative round-off, so the sqrt calls below stay real.
  values = values.cwiseMax(0.0);
  // The other side by the transition formula; an axis of eigenvalue 0 has
  // no direction there and keeps zeros.
  Eigen::VectorXd inverseRoot(result.axes);
  // An eigenvalue at or below 1e-14 of the total inertia gets factor 0, so its derived column is
  // zeros instead of a division by almost 0.
  for (int k = 0; k < result.axes; ++k)
    inverseRoot(k) = values(k) > 1e-14 * result.totalInertia && values(k) > 0 ? 1 / std::sqrt(values(k)) : 0.0;
  Matrix u, v;
  if (columnsSide) {
    v = side;
    // Transition formula: the keyword singular vectors are resid v / sqrt(value).
    u = (resid * v) * inverseRoot.asDiagonal();
  } else {
    u = side;
    v = (resid.transpose() * u) * inverseRoot.asDiagonal();
  }
  OrientAxes(u, v, sc);

  const Eigen::VectorXd ones = Eigen::VectorXd::Ones(result.axes);
  result.eigenvalues.assign(values.data(), values.data() + result.axes);
  // Standard coordinates divide each side's singular vectors by sqrt(share); the keywords'
  // principal ones then multiply axis k by sqrt(eigenvalue k).
  result.columnCoordinates = Scaled(v, sc, ones);
  result.rowCoordinates = Scaled(u, sr, ones);
  result.rowPrincipal = Scaled(u, sr, values.cwiseSqrt());
  result.ok = true;

  ReportEigenvalues(result.report, result.eigenvalues, result.totalInertia);
  ReportCoordinates(result.report, "VARIABLES COORDINATES", groupLabels, result.columnCoordinates);
  ReportCoordinates(result.report, "WORDS/CATEGORIES COORDINATES", keywordLabels, result.rowCoordinates);
  return result;
}

void ReportEigenvalues(std::vector<std::string>& lines, const std::vector<double>& eigenvalues, double totalInertia) {
  lines.insert(lines.end(), {"", "EIGENVALUES", "", "   Eigenvalues     Percentages    Cumul. Percent",
                             "   -----------     -----------    --------------"});
  double cumulated = 0;
  for (double e : eigenvalues) {
    cumulated += e;
    // A table without inertia has no percentages: blank, not a division by 0.
    const bool percent = totalInertia > 0;
    lines.push_back(FormatFixed(e, 3, 12) + " " +
                    (percent ? FormatFixed(e / totalInertia * 100, 3, 15) : std::string(15, ' ')) + " " +
                    (percent ? FormatFixed(cumulated / totalInertia * 100, 3, 16) : std::string(16, ' ')));
  }
}

void ReportCoordinates(std::vector<std::string>& lines, const std::string& heading,
                       const std::vector<std::string>& labels, const T2dMatrix& coordinates) {
  lines.insert(lines.end(), {"", heading, "", "          Item.        Axes 1  Axes 2  Axes 3",
                             "   ------------------  ------  ------  ------"});
  for (int i = 1; i <= coordinates.Rows(); ++i) {
    // Labels are padded to 18 characters; a row beyond the label list gets a blank label.
    std::string line = "   " + PadRight(i <= static_cast<int>(labels.size()) ? labels[i - 1] : "", 18);
    for (int k = 1; k <= coordinates.Cols(); ++k) line += " " + FormatFixed(coordinates.Get(i, k), 3, 7);
    lines.push_back(std::move(line));
  }
}

}  // namespace lexi
