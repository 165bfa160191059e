/*
 * Computes a metric multidimensional-scaling map. It checks the seed text and the dissimilarities,
 * seeds a SplitMix64 generator, places every item at random and optionally replaces that with a
 * classical start. It then repeats Guttman transforms until stress-1 settles, Stop is pressed or
 * the iteration cap is reached. Each pass over the pairs i < j gives both the stress of the
 * current configuration and the next configuration, so the loop swaps two flat coordinate buffers.
 * The T2dMatrix is written back only when the display callback needs it and at the end. The final
 * stress, correlation, timing text and seed line are gathered into one ScalingMap.
 */
#include "maps/Scaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/NumberFormat.h"
#include "engine/UiHelpers.h"
#include "maps/MapCorrelation.h"

namespace lexi {

namespace scaling_detail {

// The stress-1 sums of the configuration x (n points of P coordinates, row
// by row) and its Guttman transform written to next, in one pass over the
// pairs i < j. With w = D^(i, j) / D(i, j) (0 where D(i, j) = 0), the row i
// of (1 / n) B X is (1 / n) x the sum over j of w (x_i - x_j): no n x n B
// is built.
struct PassSums {
  double misfit = 0;   // sum of (D - D^)²
  double squares = 0;  // sum of D²
};

// P is fixed at compile time so the per-pair difference and accumulator arrays are small stack
// arrays.
template <int P>
PassSums TransformPass(const T2dMatrix& dhat, const std::vector<double>& x, std::vector<double>& next) {
  const int n = dhat.Rows();
  // next must start at zero because every pair subtracts its share from row j's entries while row
  // i's share is gathered in acc.
  std::fill(next.begin(), next.end(), 0.0);
  PassSums sums;
  for (int i = 0; i < n; ++i) {
    const double* xi = x.data() + static_cast<std::size_t>(i) * P;
    // Only row i, columns j > i, of the dissimilarity cells are read, so just the upper triangle
    // counts.
    const double* targets = dhat.Data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(n);
    double acc[P] = {};
    for (int j = i + 1; j < n; ++j) {
      const double* xj = x.data() + static_cast<std::size_t>(j) * P;
      double diff[P];
      double d2 = 0;
      for (int k = 0; k < P; ++k) {
        diff[k] = xi[k] - xj[k];
        d2 += diff[k] * diff[k];
      }
      const double d = std::sqrt(d2);
      const double e = d - targets[j];
      sums.misfit += e * e;
      sums.squares += d2;
      // Coincident points still add to the misfit but give no transform term, since w would divide
      // by zero; two coincident points with target 3 add 9 to the misfit and 0 to the squares.
      if (d == 0) continue;
      const double w = targets[j] / d;
      double* nj = next.data() + static_cast<std::size_t>(j) * P;
      for (int k = 0; k < P; ++k) {
        acc[k] += w * diff[k];
        nj[k] -= w * diff[k];
      }
    }
    double* ni = next.data() + static_cast<std::size_t>(i) * P;
    for (int k = 0; k < P; ++k) ni[k] += acc[k];
  }
  // The whole accumulated transform is divided by n once, at the end, rather than per pair.
  const double scale = 1.0 / n;
  for (double& v : next) v *= scale;
  return sums;
}

// Any p other than 2 runs the three-dimensional pass.
PassSums Pass(int p, const T2dMatrix& dhat, const std::vector<double>& x, std::vector<double>& next) {
  return p == 2 ? TransformPass<2>(dhat, x, next) : TransformPass<3>(dhat, x, next);
}

// When all points coincide the squares sum is 0 and the stress is reported as 0 instead of 0/0.
double StressOf(const PassSums& s) { return s.squares == 0 ? 0.0 : std::sqrt(s.misfit / s.squares); }

// Copies the matrix cells, rows × columns of them, into a flat row-by-row vector as the passes
// expect.
std::vector<double> Cells(const T2dMatrix& m) { return {m.Data(), m.Data() + static_cast<std::size_t>(m.Rows()) * m.Cols()}; }

// Writes the flat cells back; the vector must hold exactly the matrix's cell count.
void Store(const std::vector<double>& cells, T2dMatrix& m) { std::copy(cells.begin(), cells.end(), m.Data()); }

// The first refused dissimilarity, as a message; nothing when all are sound.
std::optional<std::string> CheckDissimilarities(const T2dMatrix& d) {
  // Indices in the messages are 1-based, and the scan covers the diagonal too, row by row, so the
  // first bad cell in that order is named.
  if (d.Rows() != d.Cols())
    return "The dissimilarity matrix is not square: " + std::to_string(d.Rows()) + " rows, " +
           std::to_string(d.Cols()) + " columns.";
  for (int i = 1; i <= d.Rows(); ++i)
    for (int j = 1; j <= d.Cols(); ++j) {
      const double v = d.Get(i, j);
      if (!std::isfinite(v) || v < 0)
        return "The dissimilarity of items " + std::to_string(i) + " and " + std::to_string(j) +
               " is negative, not a number or infinite: a map needs dissimilarities of 0 or more.";
    }
  return std::nullopt;
}

}  // namespace scaling_detail

// Only decimal digits are accepted: no sign, no inner spaces; leading zeros are fine, so "007"
// gives 7.
std::optional<uint32_t> ParseSeedText(const std::string& text) {
  const std::string t = TrimSpaces(text);
  if (t.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value never grows far; "4294967296" is refused at
    // its last digit.
    if (value > 0xFFFFFFFFULL) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// Draws are taken row by row, so one seed always reproduces the same start and leaves the
// generator at the same point.
void RandomStart(SplitMix64& rng, T2dMatrix& configuration) {
  for (int i = 1; i <= configuration.Rows(); ++i)
    for (int d = 1; d <= configuration.Cols(); ++d) configuration.Put(i, d, rng.Uniform() * 10 - 5);
}

void ClassicalStart(const T2dMatrix& dissimilarities, SplitMix64& rng, T2dMatrix& configuration, EigenRoute route) {
  const int n = dissimilarities.Rows();
  const int p = configuration.Cols();
  T2dMatrix b(n, n);
  std::vector<double> rowMean(static_cast<std::size_t>(n), 0.0), colMean(static_cast<std::size_t>(n), 0.0);
  double grand = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const double d = dissimilarities.Get(i, j);
      const double v = -d * d / 2;
      b.Put(i, j, v);
      // Row and column means of -d²/2 are summed alongside, so centring needs no second read of
      // the dissimilarities.
      rowMean[static_cast<std::size_t>(i - 1)] += v / n;
      colMean[static_cast<std::size_t>(j - 1)] += v / n;
      grand += v;
    }
  grand /= static_cast<double>(n) * n;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      b.Put(i, j, b.Get(i, j) - rowMean[static_cast<std::size_t>(i - 1)] - colMean[static_cast<std::size_t>(j - 1)] + grand);
  T2dMatrix vectors;
  THugeDoubleArray values(p);
  // The solver's own limits stand in for the tolerance and the iteration cap.
  if (PowerMethodEigen(b, vectors, values, 1e-8, p == 2 ? 1000 : 500, p, route) != 0) return;
  // Every double-centred matrix has the eigenvalue 0 (all-ones vector);
  // rounding can make it a tiny positive number, whose constant eigenvector
  // would put every item at one coordinate for good. Eigenvalues within
  // rounding of 0, relative to the largest, count as 0.
  const double zero = 1e-10 * std::fabs(values.Get(1));
  for (int d = 1; d <= p; ++d) {
    const bool positive = values.Get(d) > zero;
    // Columns without a positive eigenvalue take uniform coordinates in [0, 10) from the same
    // generator, continuing its sequence.
    for (int i = 1; i <= n; ++i) configuration.Put(i, d, positive ? vectors.Get(i, d) : rng.Uniform() * 10);
  }
}

double Stress1(const T2dMatrix& dissimilarities, const T2dMatrix& configuration) {
  // One pass gives the stress; the transform it writes to next is discarded.
  std::vector<double> x = scaling_detail::Cells(configuration), next(x.size());
  return scaling_detail::StressOf(scaling_detail::Pass(configuration.Cols(), dissimilarities, x, next));
}

IterationOutcome RunScalingIterations(const T2dMatrix& dissimilarities, T2dMatrix& configuration,
                                      const IterationSettings& settings, UiServices& ui,
                                      const ScalingCallbacks& callbacks) {
  using namespace scaling_detail;
  const int p = configuration.Cols();
  std::vector<double> x = Cells(configuration), next(x.size());
  // Each pass gives the stress of x and already the next configuration;
  // the last one is dropped when the loop stops.
  IterationOutcome out;
  // The stress of the configuration as given, before any iteration; with a maximum of 0 or less,
  // this and 0 iterations are returned untouched.
  out.stress = StressOf(Pass(p, dissimilarities, x, next));
  if (settings.maxIterations <= 0) return out;
  for (int i = 1;; ++i) {
    // The transform computed by the previous pass becomes the current configuration.
    x.swap(next);
    const double previous = out.stress;
    out.stress = StressOf(Pass(p, dissimilarities, x, next));
    out.iterations = i;
    const bool everyStep = settings.realTimeAnimation;
    if (everyStep || i % 5 == 0) {
      if (callbacks.showPanel) callbacks.showPanel(IterationPanelText(out.stress, settings.decimals, i));
      ui.ProcessEvents();
    }
    // The matrix is refreshed from x only here and after the loop, so the display never sees a
    // stale configuration.
    if ((everyStep || i % 25 == 0) && callbacks.display) {
      Store(x, configuration);
      callbacks.display(configuration);
    }
    if (ui.StopRequested()) break;
    // i >= 2 forces at least two iterations: with a maximum of 1 the loop still stops only at i =
    // 2.
    if (i >= 2 && (i >= settings.maxIterations || std::fabs(previous - out.stress) < settings.tolerance)) break;
  }
  Store(x, configuration);
  return out;
}

ScalingMap ComputeScalingMap(const T2dMatrix& dissimilarities, const ScalingOptions& options, UiServices& ui,
                             const ScalingCallbacks& callbacks) {
  ScalingMap map;
  std::optional<uint32_t> seed;
  // A blank seed text means the services supply the seed; only non-blank text is parsed.
  if (!TrimSpaces(options.seedText).empty()) {
    seed = ParseSeedText(options.seedText);
    if (!seed) {
      ui.ShowError("The seed \"" + options.seedText + "\" is not a whole number from 0 to 4294967295.");
      return map;
    }
  }
  if (auto problem = scaling_detail::CheckDissimilarities(dissimilarities)) {
    ui.ShowError(*problem);
    return map;
  }
  const int n = dissimilarities.Rows();
  // Any dimension setting other than 3 gives a 2-D map.
  const int p = options.dimensions == 3 ? 3 : 2;
  // Too few items return the map with computed false and no message.
  if (n < (p == 2 ? 2 : 4)) return map;

  // Clears a Stop left over from an earlier run before iterating.
  ui.SetStopRequested(false);
  const auto start = ui.SteadyNow();
  map.computed = true;
  map.seed = seed ? *seed : ui.RandomSeed();
  SplitMix64 rng(map.seed);
  map.configuration = T2dMatrix(n, p);
  // The random start is always drawn first, so a classical start's fallback columns use the
  // generator after n × p draws.
  RandomStart(rng, map.configuration);
  if (callbacks.display) callbacks.display(map.configuration);
  // The classical start needs more than 3 items in 2-D and more than 4 in 3-D; with fewer the
  // random start stands.
  if (options.classical && n > (p == 2 ? 3 : 4)) {
    ClassicalStart(dissimilarities, rng, map.configuration, options.eigenRoute);
    if (callbacks.display) callbacks.display(map.configuration);
  }
  // Only a 2-D map of exactly 2 items skips the iterations; its stress is that of the random
  // start.
  if (p == 3 || n > 2) {
    IterationSettings settings;
    settings.maxIterations = options.maxIterations;
    settings.tolerance = std::pow(10.0, -options.toleranceSetting);
    settings.decimals = options.toleranceSetting;
    settings.realTimeAnimation = options.realTimeAnimation;
    const IterationOutcome run = RunScalingIterations(dissimilarities, map.configuration, settings, ui, callbacks);
    map.stress = run.stress;
    map.iterations = run.iterations;
  } else {
    map.stress = Stress1(dissimilarities, map.configuration);
  }
  if (callbacks.display) callbacks.display(map.configuration);
  // n / 2 is integer division: 7 items pass 3.
  map.correlation = MapCorrelation(dissimilarities, map.configuration, n / 2);
  const double seconds = std::chrono::duration<double>(ui.SteadyNow() - start).count();
  map.infoText = ScalingInfoText(map.stress, map.correlation, seconds);
  // The seed-history line is kept only for randomized-location runs.
  if (!options.classical) map.historyLine = SeedHistoryLine(p, map.stress, map.seed);
  return map;
}

std::string IterationPanelText(double stress, int decimals, int iteration) {
  return "Stress = " + FormatFixed(stress, decimals) + "     Iteration = " + std::to_string(iteration);
}

std::string ScalingInfoText(double stress, double correlation, double seconds) {
  return "Stress = " + FormatFixed(stress, 5) + "    R\xB2 = " + FormatFixed(correlation * correlation, 4, 6) +
         "  Time: " + FormatFixed(seconds, 1);
}

std::string SeedHistoryLine(int dimensions, double stress, uint32_t seed) {
  return std::string(dimensions == 3 ? "3D" : "2D") + " - Stress: " + FormatFixed(stress, 8) +
         "  Seed: " + std::to_string(seed);
}

}  // namespace lexi
