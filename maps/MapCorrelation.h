#pragma once
// How well a map keeps its dissimilarities: the Pearson correlation between
// dissimilarity and map distance, and the RSQ optimisation that moves single
// points to raise it.
#include <functional>
#include <string>
#include <vector>

#include "engine/UiServices.h"
#include "maps/HugeArrays.h"

namespace lexi {

// The correlation between dissimilarity(i, j) and the distance of points i
// and j in the first `dimensions` columns of the configuration, over all
// pairs i < j, continued with extraPairs pairs (0, 0); -9 when the product
// of the two sums of squares is not positive.
double MapCorrelation(const T2dMatrix& dissimilarities, const T2dMatrix& configuration, int extraPairs);
double MapCorrelation2D(const T2dMatrix& dissimilarities, const T2dMatrix& configuration, int extraPairs);
double MapCorrelation3D(const T2dMatrix& dissimilarities, const T2dMatrix& configuration, int extraPairs);

// One sweep of the RSQ schedule: its step is scale / divisor, scale being R
// (2-D, the largest distance of a point from the origin at the start of the
// sweep) or C (3-D, given by the window).
struct RsqStep {
  double divisor = 1;
  double threshold = 0.0001;
};
std::vector<RsqStep> RsqSchedule(int dimensions, int n);

struct RsqCallbacks {
  std::function<void(const T2dMatrix& configuration)> display;
  std::function<void(const std::string& text)> showText;  // "Move: ..." and "R² = ..."
};

// RSQ on a configuration (n x 2 or n x 3) that it moves in place. The move
// counter belongs to the caller and goes on across runs. A trial updates the
// correlation's sums from the moved point's n - 1 distances; the sums are
// recomputed exactly at the start of every pass.
class RsqOptimizer {
 public:
  RsqOptimizer(const T2dMatrix& dissimilarities, T2dMatrix& configuration, int& moveCounter, UiServices& ui,
               RsqCallbacks callbacks);

  // The whole run: Stop cleared, best := the correlation with n div 2 extra
  // pairs, the sweeps of RsqSchedule, then the text "R² = " + r². c3d is the
  // 3-D chart's largest axis range / 200 (unused for 2-D). Returns best.
  double Run(double c3d);

  // Repeats passes over every point while best rose by at least threshold
  // in the last pass and no Stop is requested; then centres every axis on
  // its midrange, displays and shows the move text.
  void Sweep(double step, double threshold);

  // One point's trial (point 1-based): per axis +step, else -step from the
  // coordinate as it was, each kept only when the correlation rises.
  void RsqMovePoint2D(int point, double step) { MovePoint(point, step); }
  void RsqMovePoint3D(int point, double step) { MovePoint(point, step); }

  double Best() const { return best_; }
  // The correlation from the running sums, and recomputed from scratch.
  double IncrementalCorrelation() const;
  double ExactCorrelation() const;
  // The largest distance of a point from the origin.
  double LargestRadius() const;

  std::string MoveText() const;
  std::string FinalText() const;

 private:
  struct Sums {
    double count = 0, sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
  };
  void MovePoint(int point, double step);
  void RecomputeSums();
  double Dissimilarity(int i, int j) const;  // 0-based, pair order i < j
  double TrialCorrelation(int point, std::vector<double>& newDistances, Sums& trial) const;
  void CentreAxes();
  static double CorrelationOf(const Sums& s);

  const T2dMatrix& dissimilarities_;
  T2dMatrix& configuration_;
  int& moveCounter_;
  UiServices& ui_;
  RsqCallbacks callbacks_;
  int n_;
  int p_;
  Sums sums_;
  double best_ = 0;
  std::vector<double> rowDistances_;  // the moving point's distances to every point
};

}  // namespace lexi
