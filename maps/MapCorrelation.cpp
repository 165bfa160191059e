/*
 * Measures how well a point configuration keeps a dissimilarity matrix, and raises that fit by
 * moving one point at a time. The free functions take Pearson's r between each pair's
 * dissimilarity and its map distance, counting extra (0, 0) pairs. RsqOptimizer keeps the
 * correlation's five sums in sums_ and the moving point's distances in rowDistances_, so a trial
 * move only updates the n - 1 terms of that point. Run clears Stop and goes through RsqSchedule's
 * sweeps. Each Sweep repeats passes of MovePoint over every point, recomputing the sums exactly
 * before each pass so rounding drift does not build up.
 */
#include "maps/MapCorrelation.h"

#include <algorithm>
#include <cmath>

#include "engine/NumberFormat.h"

namespace lexi {

namespace map_correlation_detail {

// Euclidean distance of rows i and j over columns 1..p, all 1-based.
double Distance(const T2dMatrix& x, int i, int j, int p) {
  double d2 = 0;
  for (int k = 1; k <= p; ++k) {
    const double diff = x.Get(i, k) - x.Get(j, k);
    d2 += diff * diff;
  }
  return std::sqrt(d2);
}

// Pearson's r from the sums; -9 when a variance is not positive.
double Pearson(double count, double sx, double sxx, double sy, double syy, double sxy) {
  // The test below is also false when the product is NaN, so that case returns -9 too.
  if (count <= 0) return -9;
  const double ssx = sxx - sx * sx / count;
  const double ssy = syy - sy * sy / count;
  if (!(ssx * ssy > 0)) return -9;
  return (sxy - sx * sy / count) / std::sqrt(ssx * ssy);
}

// Only the upper triangle of the dissimilarities is read. The extra pairs add to the count but
// nothing to the sums, as (0, 0) pairs would. For example, n = 4 gives 6 real pairs, and
// extraPairs 2 makes the count 8.
double Correlation(const T2dMatrix& dissimilarities, const T2dMatrix& configuration, int p, int extraPairs) {
  const int n = dissimilarities.Rows();
  double sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double x = dissimilarities.Get(i, j);
      const double y = Distance(configuration, i, j, p);
      sx += x;
      sxx += x * x;
      sy += y;
      syy += y * y;
      sxy += x * y;
    }
  const double count = static_cast<double>(n) * (n - 1) / 2 + std::max(extraPairs, 0);
  return Pearson(count, sx, sxx, sy, syy, sxy);
}

}  // namespace map_correlation_detail

double MapCorrelation(const T2dMatrix& dissimilarities, const T2dMatrix& configuration, int extraPairs) {
  return map_correlation_detail::Correlation(dissimilarities, configuration, configuration.Cols(), extraPairs);
}

double MapCorrelation2D(const T2dMatrix& dissimilarities, const T2dMatrix& configuration, int extraPairs) {
  return map_correlation_detail::Correlation(dissimilarities, configuration, 2, extraPairs);
}

double MapCorrelation3D(const T2dMatrix& dissimilarities, const T2dMatrix& configuration, int extraPairs) {
  return map_correlation_detail::Correlation(dissimilarities, configuration, 3, extraPairs);
}

// The thresholds are the least rise in r a pass must make for its sweep to run another pass.
// Smaller divisors come first, so the steps go from coarse to fine. Maps of at most 30 points need
// the finer 0.00001 in their last two sweeps.
std::vector<RsqStep> RsqSchedule(int dimensions, int n) {
  const double fine = n <= 30 ? 0.00001 : 0.0001;
  if (dimensions == 3) return {{5, 0.0001}, {10, 0.0001}, {20, fine}, {50, fine}};
  return {{3, 0.0001}, {6, 0.0001}, {10, 0.0001}, {20, fine}, {50, fine}};
}

RsqOptimizer::RsqOptimizer(const T2dMatrix& dissimilarities, T2dMatrix& configuration, int& moveCounter,
                           UiServices& ui, RsqCallbacks callbacks)
    : dissimilarities_(dissimilarities), configuration_(configuration), moveCounter_(moveCounter), ui_(ui),
      callbacks_(std::move(callbacks)), n_(configuration.Rows()), p_(configuration.Cols()),
      rowDistances_(static_cast<std::size_t>(configuration.Rows()), 0.0) {
  RecomputeSums();
  best_ = CorrelationOf(sums_);
}

double RsqOptimizer::CorrelationOf(const Sums& s) {
  return map_correlation_detail::Pearson(s.count, s.sx, s.sxx, s.sy, s.syy, s.sxy);
}

// Maps 0-based indices in either order onto the 1-based upper triangle.
double RsqOptimizer::Dissimilarity(int i, int j) const {
  return i < j ? dissimilarities_.Get(i + 1, j + 1) : dissimilarities_.Get(j + 1, i + 1);
}

void RsqOptimizer::RecomputeSums() {
  sums_ = Sums{};
  for (int i = 1; i <= n_; ++i)
    for (int j = i + 1; j <= n_; ++j) {
      const double x = dissimilarities_.Get(i, j);
      const double y = map_correlation_detail::Distance(configuration_, i, j, p_);
      sums_.sx += x;
      sums_.sxx += x * x;
      sums_.sy += y;
      sums_.syy += y * y;
      sums_.sxy += x * y;
    }
  // The n / 2 extra pairs (integer division) match those ExactCorrelation passes. For example, n =
  // 5 gives 10 + 2 = 12.
  sums_.count = static_cast<double>(n_) * (n_ - 1) / 2 + n_ / 2;
}

double RsqOptimizer::IncrementalCorrelation() const { return CorrelationOf(sums_); }

double RsqOptimizer::ExactCorrelation() const { return MapCorrelation(dissimilarities_, configuration_, n_ / 2); }

double RsqOptimizer::LargestRadius() const {
  double r = 0;
  for (int i = 1; i <= n_; ++i) {
    double s = 0;
    for (int k = 1; k <= p_; ++k) s += configuration_.Get(i, k) * configuration_.Get(i, k);
    r = std::max(r, std::sqrt(s));
  }
  return r;
}

// The correlation with `point` where the configuration now has it; the
// trial's sums and its new distances are returned for keeping.
double RsqOptimizer::TrialCorrelation(int point, std::vector<double>& newDistances, Sums& trial) const {
  // Only the y terms change when one point moves, so sx and sxx are carried over unchanged. The
  // sums take the difference between each new distance and the one stored in rowDistances_.
  trial = sums_;
  const double* cells = configuration_.Data();
  // The configuration's cells are read as rows of p_ consecutive values. The moved point's row
  // starts at (point - 1) * p_.
  const double* moved = cells + static_cast<std::size_t>(point - 1) * static_cast<std::size_t>(p_);
  for (int j = 0; j < n_; ++j) {
    if (j == point - 1) continue;
    const double* other = cells + static_cast<std::size_t>(j) * static_cast<std::size_t>(p_);
    double d2 = 0;
    for (int k = 0; k < p_; ++k) d2 += (moved[k] - other[k]) * (moved[k] - other[k]);
    const double y = std::sqrt(d2);
    const double old = rowDistances_[static_cast<std::size_t>(j)];
    newDistances[static_cast<std::size_t>(j)] = y;
    trial.sy += y - old;
    trial.syy += y * y - old * old;
    trial.sxy += Dissimilarity(point - 1, j) * (y - old);
  }
  return CorrelationOf(trial);
}

void RsqOptimizer::MovePoint(int point, double step) {
  // The counter rises once per call, whether or not anything moved.
  ++moveCounter_;
  // The distances are made exact here, so the trials subtract the true old values.
  for (int j = 1; j <= n_; ++j)
    rowDistances_[static_cast<std::size_t>(j - 1)] =
        j == point ? 0.0 : map_correlation_detail::Distance(configuration_, point, j, p_);
  std::vector<double> trialDistances(static_cast<std::size_t>(n_), 0.0);
  Sums trial;
  const double before = best_;
  for (int axis = 1; axis <= p_; ++axis) {
    const double original = configuration_.Get(point, axis);
    // The first direction that raises r is kept. The next axis then starts from the moved
    // position, with the adopted sums and distances. A failed trial restores the coordinate before
    // the other direction is tried.
    for (double move : {step, -step}) {
      configuration_.Put(point, axis, original + move);
      const double r = TrialCorrelation(point, trialDistances, trial);
      if (r > best_) {
        best_ = r;
        sums_ = trial;
        // The swap adopts the trial's distances. The old buffer becomes the next trial's scratch
        // space.
        rowDistances_.swap(trialDistances);
        break;
      }
      configuration_.Put(point, axis, original);
    }
  }
  if (best_ != before) {
    if (callbacks_.display) callbacks_.display(configuration_);
    if (callbacks_.showText) callbacks_.showText(MoveText());
  }
}

// Each axis is shifted so its range is centred on 0. For example, a range of -2..4 becomes -3..3.
// Shifting leaves every distance, and so r, unchanged.
void RsqOptimizer::CentreAxes() {
  for (int k = 1; k <= p_; ++k) {
    double lo = configuration_.Get(1, k), hi = lo;
    for (int i = 2; i <= n_; ++i) {
      lo = std::min(lo, configuration_.Get(i, k));
      hi = std::max(hi, configuration_.Get(i, k));
    }
    const double mid = (lo + hi) / 2;
    for (int i = 1; i <= n_; ++i) configuration_.Put(i, k, configuration_.Get(i, k) - mid);
  }
}

void RsqOptimizer::Sweep(double step, double threshold) {
  if (n_ == 0) return;
  double rise = 0;
  do {
    // Only the sums are rebuilt here. best_ keeps the value the last kept move gave it.
    RecomputeSums();
    const double start = best_;
    for (int i = 1; i <= n_ && !ui_.StopRequested(); ++i) {
      MovePoint(i, step);
      // Events are handled every 64 points, so Stop can be seen during long passes.
      if (i % 64 == 0) ui_.ProcessEvents();
    }
    rise = best_ - start;
  } while (rise >= threshold && !ui_.StopRequested());
  CentreAxes();
  if (callbacks_.display) callbacks_.display(configuration_);
  if (callbacks_.showText) callbacks_.showText(MoveText());
}

double RsqOptimizer::Run(double c3d) {
  ui_.SetStopRequested(false);
  RecomputeSums();
  best_ = CorrelationOf(sums_);
  for (const RsqStep& s : RsqSchedule(p_, n_)) {
    if (ui_.StopRequested()) break;
    // For 2-D maps the radius is taken again before each sweep, after the previous sweep's
    // centring. For example, R = 2 with divisor 3 gives a step of about 0.667.
    const double scale = p_ == 3 ? c3d : LargestRadius();
    Sweep(scale / s.divisor, s.threshold);
  }
  if (callbacks_.showText) callbacks_.showText(FinalText());
  return best_;
}

std::string RsqOptimizer::MoveText() const {
  // The text shows best squared, not r itself.
  return "Move: " + std::to_string(moveCounter_) + "    R\xB2 = " + FormatNumber(5, p_ == 3 ? 3 : 4, best_ * best_);
}

std::string RsqOptimizer::FinalText() const { return "R\xB2 = " + FormatNumber(5, p_ == 3 ? 3 : 4, best_ * best_); }

}  // namespace lexi
