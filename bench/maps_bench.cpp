// The maps at scale: the classical start of the scaling maps (2,000 and
// 5,000 items), 100 scaling iterations and one RSQ pass at 2,000 items (with
// the per-trial recomputation of every pair at 300 items for comparison),
// and correspondence analysis of the crosstab bench corpus by a variable of
// 50 groups, of 5,000 keywords x 500 groups and of 2,000 x 2,000.
// Every figure is the median of 3 runs. bench/maps_reference_bench.py times
// numpy and sklearn on the same sizes.
//
//   maps_bench [classical|iterations|rsq|ca|full]...   (default: all but full)
//   full: the full eigendecomposition at 2,000 and 5,000 items as well
#include <Eigen/Dense>
#include <Spectra/MatOp/DenseSymMatProd.h>
#include <Spectra/SymEigsSolver.h>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "analysis/Crosstab.h"
#include "bench/BenchUtil.h"
#include "bench/CrosstabCorpus.h"
#include "engine/Sampling.h"
#include "maps/Correspondence.h"
#include "maps/Eigenpairs.h"
#include "maps/MapCorrelation.h"
#include "maps/Scaling.h"

namespace maps_bench {

using lexi::T2dMatrix;
using lexi::bench::Clock;
using lexi::bench::Seconds;

// The median of 3 runs, in wall-clock time and in this process's CPU time
// (the CPU time shows the cost on a shared machine, where the wall clock
// also counts the waits for a core).
struct Timing {
  double wall = 0, cpu = 0;
  std::string Text() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f s (cpu %.3f s)", wall, cpu);
    return buf;
  }
};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Timing Median3(const std::function<void()>& run) {
  std::vector<double> wall, cpu;
  for (int k = 0; k < 3; ++k) {
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    run();
    wall.push_back(Seconds(t0));
    cpu.push_back(CpuSeconds() - c0);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[1], cpu[1]};
}

// Dissimilarities shaped like those of keywords: |1 - cosine| of positive
// profiles around 12 themes, plus a tenth of the largest value.
T2dMatrix TextDissimilarities(int n) {
  lexi::bench::Rng rng;
  const int dims = 60, themes = 12;
  std::vector<double> centres(static_cast<size_t>(themes * dims)), x(static_cast<size_t>(n * dims));
  for (double& c : centres) c = rng.Uniform() < 0.2 ? rng.Uniform() * 4 : 0.0;
  for (int i = 0; i < n; ++i) {
    const int t = static_cast<int>(rng.Next() % themes);
    double norm = 0;
    for (int d = 0; d < dims; ++d) {
      double& v = x[static_cast<size_t>(i * dims + d)];
      v = centres[static_cast<size_t>(t * dims + d)] + rng.Uniform() * 1.5;
      norm += v * v;
    }
    for (int d = 0; d < dims; ++d) x[static_cast<size_t>(i * dims + d)] /= std::sqrt(norm);
  }
  T2dMatrix dis(n, n);
  double largest = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      double s = 0;
      for (int d = 0; d < dims; ++d) s += x[static_cast<size_t>(i * dims + d)] * x[static_cast<size_t>(j * dims + d)];
      const double v = std::fabs(1 - s);
      dis.Put(i + 1, j + 1, v);
      largest = std::max(largest, v);
    }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double v = dis.Get(i, j) + largest / 10;
      dis.Put(i, j, v);
      dis.Put(j, i, v);
    }
  return dis;
}

T2dMatrix DoubleCentred(const T2dMatrix& d) {
  const int n = d.Rows();
  T2dMatrix b(n, n);
  std::vector<double> mean(static_cast<size_t>(n), 0.0);
  double grand = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const double v = -d.Get(i, j) * d.Get(i, j) / 2;
      b.Put(i, j, v);
      mean[static_cast<size_t>(i - 1)] += v / n;
      grand += v / n / n;
    }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      b.Put(i, j, b.Get(i, j) - mean[static_cast<size_t>(i - 1)] - mean[static_cast<size_t>(j - 1)] + grand);
  return b;
}

void Classical(bool full) {
  for (int n : {2000, 5000}) {
    const T2dMatrix d = TextDissimilarities(n);
    // The leading eigenvalues, and the restarts the classical start's
    // Lanczos settings need on this matrix (nev 3, ncv 40, tolerance 1e-10).
    const T2dMatrix b = DoubleCentred(d);
    const Eigen::Map<const Eigen::MatrixXd> view(b.Data(), n, n);
    Spectra::DenseSymMatProd<double> op(view);
    Spectra::SymEigsSolver<Spectra::DenseSymMatProd<double>> probe(op, 4, 40);
    probe.init();
    probe.compute(Spectra::SortRule::LargestAlge, 1000, 1e-10, Spectra::SortRule::LargestAlge);
    const Eigen::VectorXd values = probe.eigenvalues();
    const Timing secs = Median3([&] {
      lexi::SplitMix64 rng(1);
      T2dMatrix x(n, 3);
      lexi::ClassicalStart(d, rng, x);
    });
    std::printf("classical start, 3 dimensions, n = %d: %s (target < %s s); lambda1..4 = %.4g %.4g %.4g %.4g, "
                "lambda2/lambda3 = %.4f, ncv 40, restarts %ld\n",
                n, secs.Text().c_str(), n == 2000 ? "0.5" : "3", values[0], values[1], values[2], values[3], values[1] / values[2],
                static_cast<long>(probe.num_iterations()));
    if (full) {
      const auto t0 = Clock::now();
      lexi::SplitMix64 rng(1);
      T2dMatrix x(n, 3);
      lexi::ClassicalStart(d, rng, x, lexi::EigenRoute::Full);
      std::printf("  the same through the full decomposition (1 run): %.3f s\n", Seconds(t0));
    }
  }
}

void Iterations() {
  const int n = 2000;
  const T2dMatrix d = TextDissimilarities(n);
  lexi::SilentUiServices ui;
  lexi::IterationSettings s;
  s.maxIterations = 100;
  s.tolerance = 0;
  int done = 0;
  const Timing secs = Median3([&] {
    lexi::SplitMix64 rng(7);
    T2dMatrix x(n, 2);
    lexi::RandomStart(rng, x);
    done = lexi::RunScalingIterations(d, x, s, ui, {}).iterations;
  });
  std::printf("scaling iterations, n = %d: %d iterations in %s (target: half of sklearn's smacof)\n", n, done,
              secs.Text().c_str());
}

// A 2-D map after 30 iterations from a random start.
T2dMatrix StartMap(const T2dMatrix& d) {
  lexi::SilentUiServices ui;
  lexi::SplitMix64 rng(3);
  T2dMatrix x(d.Rows(), 2);
  lexi::RandomStart(rng, x);
  lexi::IterationSettings s;
  s.maxIterations = 30;
  s.tolerance = 0;
  lexi::RunScalingIterations(d, x, s, ui, {});
  return x;
}

// One pass of RSQ moves that recomputes the correlation over every pair per
// trial, as a direct reading of the moves would.
void PerTrialPass(const T2dMatrix& d, T2dMatrix& x, double step) {
  const int n = d.Rows();
  double best = lexi::MapCorrelation2D(d, x, n / 2);
  for (int i = 1; i <= n; ++i)
    for (int axis = 1; axis <= 2; ++axis) {
      const double original = x.Get(i, axis);
      for (double move : {step, -step}) {
        x.Put(i, axis, original + move);
        const double r = lexi::MapCorrelation2D(d, x, n / 2);
        if (r > best) {
          best = r;
          break;
        }
        x.Put(i, axis, original);
      }
    }
}

void Rsq() {
  for (int n : {2000, 300}) {
    const T2dMatrix d = TextDissimilarities(n);
    const T2dMatrix start = StartMap(d);
    lexi::SilentUiServices ui;
    int counter = 0;
    double r0 = 0, r1 = 0;
    const Timing secs = Median3([&] {
      T2dMatrix x(n, 2);
      x.CopyFrom(start);
      lexi::RsqOptimizer rsq(d, x, counter, ui, {});
      r0 = rsq.Best();
      const double step = rsq.LargestRadius() / 3;
      for (int i = 1; i <= n; ++i) rsq.RsqMovePoint2D(i, step);
      r1 = rsq.Best();
    });
    std::printf("RSQ pass, n = %d: %s%s (r %.4f -> %.4f)\n", n, secs.Text().c_str(), n == 2000 ? " (target < 0.2 s)" : "", r0,
                r1);
    if (n == 300) {
      T2dMatrix x(n, 2);
      x.CopyFrom(start);
      lexi::RsqOptimizer probe(d, x, counter, ui, {});
      const double step = probe.LargestRadius() / 3;
      const Timing naive = Median3([&] {
        x.CopyFrom(start);
        PerTrialPass(d, x, step);
      });
      std::printf("  the same pass recomputing every pair per trial, n = %d: %s\n", n, naive.Text().c_str());
    }
  }
}

T2dMatrix CorpusCrosstab() {
  using namespace lexi;
  bench::CrosstabCorpus corpus(50000, 2000, 50);
  CrosstabState s;
  CrosstabChoices ch;
  ch.CrossWithIndex = 2;
  ch.ValueKind = 0;
  s.BuildCrosstab(corpus.in, ch);
  const CrosstabTable& m = *s.CrosstabMatrix;
  T2dMatrix out(m.RowCount(), m.Cols());
  for (int i = 1; i <= m.RowCount(); ++i)
    for (const auto& [j, value] : m.Row(i)) out.Put(i, j, value);
  return out;
}

// Counts with row and column effects and some association.
T2dMatrix CountTable(int rows, int cols) {
  lexi::bench::Rng rng;
  std::vector<double> a(static_cast<size_t>(rows)), b(static_cast<size_t>(cols));
  for (int i = 0; i < rows; ++i) a[static_cast<size_t>(i)] = 3.0 / std::pow(i + 1.0, 0.3);
  for (int j = 0; j < cols; ++j) b[static_cast<size_t>(j)] = 0.5 + rng.Uniform();
  T2dMatrix f(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) {
      const double mean = a[static_cast<size_t>(i - 1)] * b[static_cast<size_t>(j - 1)] *
                          (1 + 0.5 * std::sin(0.37 * i) * std::cos(0.23 * j));
      f.Put(i, j, 1 + std::floor(rng.Uniform() * 4 * mean));
    }
  return f;
}

void Correspondence() {
  lexi::SilentUiServices ui;
  struct Case {
    const char* what;
    T2dMatrix f;
    const char* target;
  };
  std::vector<Case> cases;
  cases.push_back({"crosstab bench corpus (50,000 cases) by 50 groups", CorpusCrosstab(), "0.05"});
  cases.push_back({"5,000 keywords x 500 groups", CountTable(5000, 500), "1"});
  cases.push_back({"2,000 keywords x 2,000 groups", CountTable(2000, 2000), "5"});
  for (const Case& c : cases) {
    bool ok = false;
    const Timing secs = Median3([&] { ok = lexi::ComputeCorrespondence(c.f, {}, {}, ui).ok; });
    std::printf("correspondence analysis, %s (%d x %d): %s (target < %s s)%s\n", c.what, c.f.Rows(), c.f.Cols(),
                secs.Text().c_str(), c.target, ok ? "" : " REFUSED");
  }
}

}  // namespace maps_bench

int main(int argc, char** argv) {
  auto wanted = [&](const char* name) {
    if (argc == 1) return std::strcmp(name, "full") != 0;
    for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], name) == 0) return true;
    return false;
  };
  if (wanted("classical") || wanted("full")) maps_bench::Classical(wanted("full"));
  if (wanted("iterations")) maps_bench::Iterations();
  if (wanted("rsq")) maps_bench::Rsq();
  if (wanted("ca")) maps_bench::Correspondence();
  return 0;
}
