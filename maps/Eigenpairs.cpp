/*
 * Finds the leading eigenpairs of a symmetric matrix through Eigen's full self-adjoint solver or
 * Spectra's Lanczos solver, largest eigenvalue first. LeadingEigenpairs picks the route,
 * LanczosPairs falls back to the full decomposition when m is too close to the subspace size, and
 * StoreColumns copies the solver's 0-based columns into the 1-based T2dMatrix. PowerMethodEigen
 * wraps this with argument checks, a 1 x 1 shortcut and a rescaling of each eigenvector.
 */
#include "maps/Eigenpairs.h"

#include <Eigen/Dense>
#include <Spectra/MatOp/DenseSymMatProd.h>
#include <Spectra/SymEigsSolver.h>
#include <algorithm>
#include <cmath>

namespace lexi {

namespace eigenpairs_detail {

using ColMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic>;

// The matrix is symmetric, so its row-major cells read column by column are
// the same matrix: no copy is needed.
Eigen::Map<const ColMatrix> View(const T2dMatrix& a) { return {a.Data(), a.Rows(), a.Cols()}; }

void StoreColumns(const ColMatrix& source, T2dMatrix& vectors) {
  // The result is rebuilt at the source's size, so the earlier shape and contents of vectors do
  // not matter; T2dMatrix is 1-based, hence the + 1.
  vectors = T2dMatrix(static_cast<int>(source.rows()), static_cast<int>(source.cols()));
  for (int r = 0; r < source.rows(); ++r)
    for (int c = 0; c < source.cols(); ++c) vectors.Put(r + 1, c + 1, source(r, c));
}

bool FullDecomposition(const T2dMatrix& a, int m, std::vector<double>& values, T2dMatrix& vectors) {
  const Eigen::SelfAdjointEigenSolver<ColMatrix> solver(View(a));
  if (solver.info() != Eigen::Success) return false;
  const int n = a.Rows();
  // Eigen sorts ascending: the leading pairs are the last columns.
  ColMatrix lead(n, m);
  values.assign(static_cast<std::size_t>(m), 0.0);
  for (int k = 0; k < m; ++k) {
    values[static_cast<std::size_t>(k)] = solver.eigenvalues()(n - 1 - k);
    lead.col(k) = solver.eigenvectors().col(n - 1 - k);
  }
  StoreColumns(lead, vectors);
  return true;
}

// Implicitly restarted Lanczos: nev = m, ncv = min(n, 40), largest
// algebraic eigenvalues, tolerance 1e-10, at most 1,000 restarts.
bool LanczosPairs(const T2dMatrix& a, int m, std::vector<double>& values, T2dMatrix& vectors) {
  const int n = a.Rows();
  const int ncv = std::min(n, 40);
  // Spectra needs nev below ncv, so when m reaches min(n, 40), e.g. m = 40 at n = 300, the full
  // decomposition runs instead.
  if (m >= ncv) return FullDecomposition(a, m, values, vectors);
  const Eigen::Map<const ColMatrix> view = View(a);
  Spectra::DenseSymMatProd<double> op(view);
  Spectra::SymEigsSolver<Spectra::DenseSymMatProd<double>> solver(op, m, ncv);
  solver.init();
  solver.compute(Spectra::SortRule::LargestAlge, 1000, 1e-10, Spectra::SortRule::LargestAlge);
  if (solver.info() != Spectra::CompInfo::Successful) return false;
  const Eigen::VectorXd found = solver.eigenvalues();
  // The values come back ordered by the LargestAlge rule passed to compute, largest first.
  values.assign(found.data(), found.data() + m);
  StoreColumns(solver.eigenvectors(), vectors);
  return true;
}

}  // namespace eigenpairs_detail

bool LeadingEigenpairs(const T2dMatrix& a, int m, EigenRoute route, std::vector<double>& values, T2dMatrix& vectors) {
  // Example: Automatic takes the full decomposition at order 119 and Lanczos at 120; Full never
  // uses Lanczos.
  const bool lanczos =
      route == EigenRoute::Lanczos || (route == EigenRoute::Automatic && a.Rows() >= kLanczosFromOrder);
  return lanczos ? eigenpairs_detail::LanczosPairs(a, m, values, vectors)
                 : eigenpairs_detail::FullDecomposition(a, m, values, vectors);
}

int PowerMethodEigen(const T2dMatrix& matrix, T2dMatrix& vectors, THugeDoubleArray& values, double tolerance,
                     int maxIterations, int m, EigenRoute route) {
  const int n = matrix.Rows();
  int error = 0;
  if (tolerance <= 0) error = 2;
  if (maxIterations <= 0) error = 3;
  if (m <= 0 || m > n) error = 4;
  if (n <= 0) error = 1;
  if (error != 0) return error;
  // A non-square matrix is also reported as 1, but only once the other checks have passed.
  if (matrix.Cols() != n) return 1;
  values = THugeDoubleArray(m);
  // A 1 x 1 matrix bypasses the solvers: its only eigenvalue is its cell and its eigenvector is 1
  // (m is 1 here after the checks).
  if (n == 1) {
    values.Put(1, matrix.Get(1, 1));
    vectors = T2dMatrix(1, 1);
    vectors.Put(1, 1, 1.0);
    return 0;
  }
  std::vector<double> found;
  if (!LeadingEigenpairs(matrix, m, route, found, vectors)) return 5;
  for (int k = 1; k <= m; ++k) {
    values.Put(k, found[static_cast<std::size_t>(k - 1)]);
    double largest = 0;
    for (int i = 1; i <= n; ++i)
      if (std::fabs(vectors.Get(i, k)) > std::fabs(largest)) largest = vectors.Get(i, k);
    // A vector whose components are all this small is left as the solver gave it, avoiding a
    // division by near zero.
    if (std::fabs(largest) <= 1e-15) continue;
    for (int i = 1; i <= n; ++i) vectors.Put(i, k, vectors.Get(i, k) / largest);
  }
  return 0;
}

}  // namespace lexi
