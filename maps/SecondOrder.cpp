#include "maps/SecondOrder.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "engine/UiHelpers.h"

namespace lexi {

namespace second_order_detail {

// The cosine from the cross sum and the two sums of squares, kept inside
// [-1, 1] against rounding.
double Cosine(double xy, double xx, double yy) {
  if (!(xx > 0) || !(yy > 0)) return 0.0;
  const double c = xy / std::sqrt(xx * yy);
  if (!std::isfinite(c)) return 0.0;
  return std::clamp(c, -1.0, 1.0);
}

double Transformed(float cell, int variant) {
  const double x = static_cast<double>(cell);
  return variant == 2 ? 2 * x - 1 : x;
}

}  // namespace second_order_detail

double ProfileCosine(const SingleMatrix& m, int n, int i, int j, int variant) {
  using second_order_detail::Transformed;
  double xy = 0, xx = 0, yy = 0;
  for (int k = 1; k <= n; ++k) {
    if (k == i || k == j) continue;
    const double x = Transformed(m.Get(i, k), variant);
    const double y = Transformed(m.Get(j, k), variant);
    xy += x * y;
    xx += x * x;
    yy += y * y;
  }
  return second_order_detail::Cosine(xy, xx, yy);
}

bool SecondOrderSimilarity(SingleMatrix& m, int n, int variant, EventPump& pump) {
  using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  if (n < 2) return true;
  // Y: the transformed coefficients, diagonal 0; rows' sums of squares.
  Matrix Y(n, n);
  for (int i = 1; i <= n; ++i) {
    const float* row = m.RowCells(i);
    for (int k = 1; k <= n; ++k)
      Y(i - 1, k - 1) = k == i ? 0.0 : second_order_detail::Transformed(row[k - 1], variant);
  }
  const Eigen::VectorXd squares = Y.rowwise().squaredNorm();
  // Blocks of rows against the rows from the block on: the upper triangle
  // of Y Y^T into the upper half of m, then mirrored (the diagonal keeps
  // its count).
  constexpr int kBlock = 128;
  Matrix products;
  for (int r0 = 0; r0 < n; r0 += kBlock) {
    const int rows = std::min(kBlock, n - r0);
    const int cols = n - r0;
    products.noalias() = Y.middleRows(r0, rows) * Y.middleRows(r0, cols).transpose();
    for (int a = 0; a < rows; ++a) {
      const int i = r0 + a;
      float* rowI = m.RowCells(i + 1);
      for (int b = a + 1; b < cols; ++b) {
        const int j = r0 + b;
        const double yij = Y(i, j), yji = Y(j, i);
        const double s = second_order_detail::Cosine(products(a, b), squares(i) - yij * yij, squares(j) - yji * yji);
        rowI[j] = static_cast<float>(s);
      }
    }
    const double percent = (r0 + rows) * 100.0 / n;
    if (pump.Point([&] { ShowProgress(pump.Ui(), percent); })) return false;
  }
  MirrorUpperTriangle(m, n);
  return true;
}

}  // namespace lexi
