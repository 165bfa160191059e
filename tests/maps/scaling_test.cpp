// The scaling maps: iterations against sklearn's smacof, the classical start
// against numpy's eigh (tools/make_maps_reference.py), the stopping rules,
// the refused inputs and the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "maps/Eigenpairs.h"
#include "maps/Scaling.h"
#include "tests/maps/MapsFixtures.h"
#include "tests/support/ScriptedUiServices.h"

namespace lexi {
namespace scaling_test {

using maps_fixtures::MaxDifference;
using maps_fixtures::ReadMatrices;

// Runs the iterations on x in place with fresh scripted services, so each call starts from an
// unused clock and stop state; callbacks default to none and the panel shows the stress with 17
// decimals.
IterationOutcome Iterate(const T2dMatrix& d, T2dMatrix& x, int maxIterations, double tolerance,
                         const ScalingCallbacks& callbacks = {}, bool animation = false) {
  test::ScriptedUiServices ui;
  IterationSettings s;
  s.maxIterations = maxIterations;
  s.tolerance = tolerance;
  // With 17 decimals the panel text carries the stress almost exactly, so a test that parses it
  // back with std::stod can repeat the tolerance check on the same values.
  s.decimals = 17;
  s.realTimeAnimation = animation;
  return RunScalingIterations(d, x, s, ui, callbacks);
}

TEST(ScalingIterations, EqualSklearnSmacofFromTheSameStart) {
  auto ref = ReadMatrices("smacof.csv");
  struct Case {
    const char* start;
    int k;
    const char* expected;
  };
  for (Case c : {Case{"X0", 2, "X2"}, Case{"X0", 10, "X10"}, Case{"X0", 50, "X50"}, Case{"Y0", 10, "Y10"}}) {
    T2dMatrix x(ref.at(c.start).Rows(), ref.at(c.start).Cols());
    x.CopyFrom(ref.at(c.start));
    // A tolerance of 0 can never be beaten by the absolute stress change, so the run always goes
    // to the maximum and the iteration count must equal k.
    const IterationOutcome out = Iterate(ref.at("D"), x, c.k, 0.0);
    EXPECT_EQ(out.iterations, c.k);
    EXPECT_LT(MaxDifference(x, ref.at(c.expected)), 1e-9) << c.expected;
    // Each reference stress is a 1 x 1 matrix named after its configuration, for example
    // "stressX10", read at the 1-based cell (1, 1).
    const double stress = ref.at(std::string("stress") + c.expected).Get(1, 1);
    EXPECT_NEAR(out.stress, stress, 1e-12) << c.expected;
    EXPECT_NEAR(Stress1(ref.at("D"), x), stress, 1e-12) << c.expected;
  }
}

// Zero iterations leave the start untouched, and a maximum of 1 still runs 2 iterations; from 2
// upwards the count equals the maximum.
TEST(ScalingIterations, IterationCountsFollowTheMaximum) {
  auto ref = ReadMatrices("smacof.csv");
  struct Case {
    int maximum, iterations;
  };
  for (Case c : {Case{0, 0}, Case{1, 2}, Case{2, 2}, Case{10, 10}}) {
    T2dMatrix x(14, 2);
    x.CopyFrom(ref.at("X0"));
    EXPECT_EQ(Iterate(ref.at("D"), x, c.maximum, 0.0).iterations, c.iterations) << c.maximum;
    if (c.maximum == 0) {
      EXPECT_EQ(MaxDifference(x, ref.at("X0")), 0.0);
    }
  }
}

// The list opens with the start's stress, so entry i holds the stress after iteration i. Animation
// is on so that a panel, and therefore an entry, arrives every iteration; substr(9) skips "Stress
// = ".
TEST(ScalingIterations, StopWhenTheStressChangesByLessThanTheTolerance) {
  auto ref = ReadMatrices("smacof.csv");
  const double tolerance = 1e-3;
  // The stress of every iteration, read from the panel shown each iteration.
  std::vector<double> stresses{Stress1(ref.at("D"), ref.at("X0"))};
  ScalingCallbacks cb;
  cb.showPanel = [&](const std::string& text) { stresses.push_back(std::stod(text.substr(9))); };
  T2dMatrix x(14, 2);
  x.CopyFrom(ref.at("X0"));
  const IterationOutcome out = Iterate(ref.at("D"), x, 500, tolerance, cb, true);
  // The search starts at i = 2, so the change from iteration 1 to iteration 2 is the first one
  // tested, never the change from the start. This matches the two-iteration minimum above.
  int expected = 0;
  for (int i = 2; i < static_cast<int>(stresses.size()); ++i)
    if (std::fabs(stresses[i] - stresses[i - 1]) < tolerance) {
      expected = i;
      break;
    }
  ASSERT_GT(expected, 2);  // the fixture converges over several iterations
  EXPECT_EQ(out.iterations, expected);
  // One panel per iteration means the run ends right after the panel of the iteration that met the
  // tolerance.
  EXPECT_EQ(static_cast<int>(stresses.size()) - 1, expected);
}

TEST(ScalingIterations, PanelAndMapRhythmAndStop) {
  auto ref = ReadMatrices("smacof.csv");
  for (bool animation : {false, true}) {
    int panels = 0, maps = 0;
    ScalingCallbacks cb;
    cb.showPanel = [&](const std::string&) { ++panels; };
    cb.display = [&](const T2dMatrix&) { ++maps; };
    T2dMatrix x(14, 2);
    x.CopyFrom(ref.at("X0"));
    Iterate(ref.at("D"), x, 50, 0.0, cb, animation);
    // Without animation, 50 iterations give 10 panels and 2 displayed maps; with animation each
    // iteration gives one of each.
    EXPECT_EQ(panels, animation ? 50 : 10);
    EXPECT_EQ(maps, animation ? 50 : 2);
  }
  test::ScriptedUiServices ui;
  // The run ends after 5 iterations, so without animation the first panel refresh, where pending
  // events run, comes at iteration 5.
  ui.stopAfterCalls = 1;  // Stop pressed while the first panel refresh lets events run
  T2dMatrix x(14, 2);
  x.CopyFrom(ref.at("X0"));
  // Every setting except the tolerance keeps its default. A tolerance of 0 means only the stop can
  // end the run early.
  IterationSettings s;
  s.tolerance = 0;
  EXPECT_EQ(RunScalingIterations(ref.at("D"), x, s, ui, {}).iterations, 5);
}

// One Guttman transform built the slow way, with an explicit B.
T2dMatrix DenseTransform(const T2dMatrix& d, const T2dMatrix& x) {
  // For i != j, B holds -d(i,j) divided by the current distance. Each diagonal entry gathers minus
  // the sum of its row's other entries, so every row of B sums to 0, and the result is B X / n.
  const int n = x.Rows(), p = x.Cols();
  T2dMatrix b(n, n), out(n, p);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (i == j) continue;
      double dist2 = 0;
      for (int k = 1; k <= p; ++k) dist2 += std::pow(x.Get(i, k) - x.Get(j, k), 2);
      // Coinciding points give an entry of 0 rather than a division by zero; the test below relies
      // on this case.
      b.Put(i, j, dist2 == 0 ? 0.0 : -d.Get(i, j) / std::sqrt(dist2));
      b.Put(i, i, b.Get(i, i) - b.Get(i, j));
    }
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= p; ++k) {
      double s = 0;
      for (int j = 1; j <= n; ++j) s += b.Get(i, j) * x.Get(j, k);
      out.Put(i, k, s / n);
    }
  return out;
}

// Point 2 is set onto point 1, so the first transform meets a zero distance. The expected value
// applies the dense transform twice because the maximum of 1 runs two iterations.
TEST(ScalingIterations, TwoIdenticalPointsAddNothingToTheTransform) {
  auto ref = ReadMatrices("smacof.csv");
  T2dMatrix x(14, 2);
  x.CopyFrom(ref.at("X0"));
  x.Put(2, 1, x.Get(1, 1));
  x.Put(2, 2, x.Get(1, 2));
  T2dMatrix expected = DenseTransform(ref.at("D"), DenseTransform(ref.at("D"), x));
  Iterate(ref.at("D"), x, 1, 0.0);  // a maximum of 1 runs two iterations
  EXPECT_LT(MaxDifference(x, expected), 1e-12);
}

TEST(ClassicalStart, LeadingEigenvectorsEqualNumpyOnBothRoutes) {
  auto ref = ReadMatrices("classical.csv");
  const T2dMatrix& d = ref.at("D");
  for (EigenRoute route : {EigenRoute::Full, EigenRoute::Lanczos, EigenRoute::Automatic})
    for (int p : {2, 3}) {
      SplitMix64 rng(1);
      T2dMatrix x(d.Rows(), p);
      // Each route and dimension count gets a fresh generator with seed 1, so any random draws
      // match across the cases.
      ClassicalStart(d, rng, x, route);
      EXPECT_LT(MaxDifference(x, ref.at(p == 2 ? "vec2" : "vec3")), 1e-8) << p << " " << static_cast<int>(route);
    }
}

TEST(ClassicalStart, ADimensionWithoutPositiveEigenvalueGetsUniformCoordinates) {
  // Squared distances of the points 0, 1, 3, 7 on a line, less 0.5 off the
  // diagonal: the double-centred matrix keeps the line's axis (shrunk by
  // 0.25) and has -0.25 on the rest of the centred space, and 0 on the
  // all-ones vector. So one dimension only is positive.
  const double points[] = {0, 1, 3, 7};
  T2dMatrix d(4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      if (i != j) d.Put(i, j, std::sqrt(std::pow(points[i - 1] - points[j - 1], 2) - 0.5));
  // Both generators start from seed 99. RandomStart takes 8 draws (4 x 2) from rng, so expected
  // skips 8 draws before it follows the draws that ClassicalStart uses for the dimension with no
  // positive eigenvalue.
  SplitMix64 rng(99), expected(99);
  T2dMatrix x(4, 2);
  RandomStart(rng, x);
  ClassicalStart(d, rng, x);
  for (int k = 0; k < 8; ++k) expected.Uniform();  // the random start's draws
  for (int i = 1; i <= 4; ++i) {
    // The axis is the centred points scaled so that the largest component is 1. The mean is 2.75
    // and the deviations are -2.75, -1.75, 0.25 and 4.25, so each coordinate is divided by 4.25.
    EXPECT_NEAR(x.Get(i, 1), (points[i - 1] - 2.75) / 4.25, 1e-12);
    // The uniform fill here is a draw x 10, with no shift.
    EXPECT_EQ(x.Get(i, 2), expected.Uniform() * 10);
  }
}

TEST(PowerMethodEigen, ChecksInTheirOrderAndTheOneItemCase) {
  T2dMatrix two(2, 2), none;
  T2dMatrix vectors;
  THugeDoubleArray values(1);
  struct Case {
    const T2dMatrix* m;
    double tol;
    int iters, dims, error;
  };
  // The codes show the order of the checks. An empty matrix gives 1 before any other check.
  // Dimensions outside 1..n give 4 even when the iterations and tolerance are also 0. Zero
  // iterations give 3 ahead of a zero tolerance, which gives 2.
  for (Case c : {Case{&two, 0, 10, 1, 2}, Case{&two, 1e-8, 0, 1, 3}, Case{&two, 0, 0, 1, 3},
                 Case{&two, 0, 0, 3, 4}, Case{&two, 1e-8, 10, 0, 4}, Case{&none, 0, 0, 1, 1},
                 Case{&two, 1e-8, 10, 2, 0}})
    EXPECT_EQ(PowerMethodEigen(*c.m, vectors, values, c.tol, c.iters, c.dims), c.error)
        << c.tol << " " << c.iters << " " << c.dims;
  T2dMatrix one(1, 1);
  one.Put(1, 1, -4.5);
  // With one item the only eigenvalue is the entry itself, here negative, and the eigenvector is
  // 1.
  ASSERT_EQ(PowerMethodEigen(one, vectors, values, 1e-8, 10, 1), 0);
  EXPECT_EQ(values.Get(1), -4.5);
  EXPECT_EQ(vectors.Get(1, 1), 1.0);
}

TEST(PowerMethodEigen, LargestInTheAlgebraicSenseNormalisedToTheLargestComponent) {
  // Eigenvalues 2, -9 and 5 on the axes: -9 is the largest in magnitude but
  // not a leading pair.
  T2dMatrix m(3, 3);
  m.Put(1, 1, 2);
  m.Put(2, 2, -9);
  m.Put(3, 3, 5);
  T2dMatrix vectors;
  THugeDoubleArray values(2);
  for (EigenRoute route : {EigenRoute::Full, EigenRoute::Lanczos}) {
    // Both routes return 5 and then 2, ordered by value, and skip -9. Each vector is a unit axis
    // whose largest component is +1.
    ASSERT_EQ(PowerMethodEigen(m, vectors, values, 1e-8, 100, 2, route), 0);
    EXPECT_NEAR(values.Get(1), 5, 1e-12);
    EXPECT_NEAR(values.Get(2), 2, 1e-12);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(vectors.Get(i, 1), i == 3 ? 1 : 0, 1e-12);
      EXPECT_NEAR(vectors.Get(i, 2), i == 1 ? 1 : 0, 1e-12);
    }
  }
}

TEST(ScalingMap, RefusedInputShowsAnErrorAndComputesNothing) {
  auto ref = ReadMatrices("smacof.csv");
  // The refused seeds are a trailing letter, a sign, 2^32, which does not fit in 32 bits, and an
  // inner space. Each one produces an "error: " message.
  for (const char* seed : {"12x", "-1", "4294967296", "4 2"}) {
    test::ScriptedUiServices ui;
    ScalingOptions o;
    o.seedText = seed;
    EXPECT_FALSE(ComputeScalingMap(ref.at("D"), o, ui, {}).computed) << seed;
    EXPECT_TRUE(ui.Saw("error: ")) << seed;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double bad : {-0.5, nan, inf}) {
    T2dMatrix d(5, 5);
    // d is all zeros apart from the one bad entry at (2, 4). (4, 2) stays 0, so the message names
    // the pair as items 2 and 4.
    d.CopyFrom(T2dMatrix(5, 5));
    d.Put(2, 4, bad);
    test::ScriptedUiServices ui;
    EXPECT_FALSE(ComputeScalingMap(d, {}, ui, {}).computed) << bad;
    EXPECT_TRUE(ui.Saw("items 2 and 4")) << bad;
  }
  test::ScriptedUiServices ui;
  EXPECT_FALSE(ComputeScalingMap(T2dMatrix(4, 5), {}, ui, {}).computed);
  EXPECT_TRUE(ui.Saw("not square"));
}

TEST(ScalingMap, SeedTexts) {
  // Surrounding spaces are allowed, and 0 and 4294967295 are the ends of the accepted range. An
  // empty string, a plus sign and a decimal point are refused, as well as values past 32 bits.
  EXPECT_EQ(ParseSeedText(" 42 "), 42u);
  EXPECT_EQ(ParseSeedText("4294967295"), 4294967295u);
  EXPECT_EQ(ParseSeedText("0"), 0u);
  for (const char* bad : {"12x", "-1", "4294967296", "", "+5", "1.0"}) EXPECT_FALSE(ParseSeedText(bad)) << bad;
}

TEST(ScalingMap, BelowTheMinimumNothingHappens) {
  struct Case {
    int n, dims;
    bool computed;
    int iterations;
  };
  // One item in 2 dimensions and three items in 3 dimensions are not computed. Two items in 2
  // dimensions are computed with no iterations, and four items in 3 dimensions run the maximum of
  // 2. None of these cases shows anything.
  for (Case c : {Case{1, 2, false, 0}, Case{3, 3, false, 0}, Case{2, 2, true, 0}, Case{4, 3, true, 2}}) {
    T2dMatrix d(c.n, c.n);
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n; ++j) d.Put(i, j, i == j ? 0 : 1 + 0.1 * (i + j));
    test::ScriptedUiServices ui;
    ScalingOptions o;
    o.dimensions = c.dims;
    o.maxIterations = 2;
    const ScalingMap map = ComputeScalingMap(d, o, ui, {});
    EXPECT_EQ(map.computed, c.computed) << c.n;
    EXPECT_EQ(map.iterations, c.iterations) << c.n;
    EXPECT_TRUE(ui.shown.empty()) << c.n;
    if (c.n == 2) {  // the random start stays: the seed's uniform x 10 - 5
      // The seed comes from the scripted services' fixedSeed, and the start fills rows and then
      // columns, each with a uniform draw x 10 - 5.
      SplitMix64 rng(ui.fixedSeed);
      for (int i = 1; i <= 2; ++i)
        for (int k = 1; k <= 2; ++k) EXPECT_EQ(map.configuration.Get(i, k), rng.Uniform() * 10 - 5);
    }
  }
}

TEST(ScalingMap, ARandomStartIsReproducedFromItsSeedAndReported) {
  auto ref = ReadMatrices("smacof.csv");
  ScalingOptions o;
  o.classical = false;
  o.seedText = " 42 ";
  o.maxIterations = 30;
  test::ScriptedUiServices a, b;
  int displays = 0;
  ScalingCallbacks cb;
  cb.display = [&](const T2dMatrix&) {
    ++displays;
    // Only the first run's clock advances, by 200 ms per display, so the time it reports must be
    // 0.2 s x displays.
    a.Advance(std::chrono::milliseconds(200));
  };
  const ScalingMap first = ComputeScalingMap(ref.at("D"), o, a, cb);
  // The second run uses other services and no callbacks, yet reproduces the first configuration
  // exactly from seed 42.
  const ScalingMap second = ComputeScalingMap(ref.at("D"), o, b, {});
  EXPECT_EQ(first.seed, 42u);
  EXPECT_EQ(MaxDifference(first.configuration, second.configuration), 0.0);
  EXPECT_NEAR(first.stress, Stress1(ref.at("D"), first.configuration), 1e-15);
  EXPECT_EQ(first.historyLine, SeedHistoryLine(2, first.stress, 42));
  // The time comes from the services' clock: 0.2 s per display here.
  const std::string time = first.infoText.substr(first.infoText.rfind(' ') + 1);
  EXPECT_NEAR(std::stod(time), 0.2 * displays, 1e-9);
  // The time is the last word and follows "  Time: ", which is 8 characters.
  EXPECT_EQ(first.infoText.rfind("  Time: "), first.infoText.size() - time.size() - 8);
  // A classical start leaves no seed line.
  o.classical = true;
  EXPECT_EQ(ComputeScalingMap(ref.at("D"), o, b, {}).historyLine, "");
}

TEST(ScalingTexts, Formats) {
  // The panel shows the stress with the given number of decimals, rounded, followed by the
  // iteration.
  EXPECT_EQ(IterationPanelText(0.1234564, 6, 5), "Stress = 0.123456     Iteration = 5");
  EXPECT_EQ(IterationPanelText(0.5, 9, 12), "Stress = 0.500000000     Iteration = 12");
  // The info line shows the stress with 5 decimals, the second value squared with 4 decimals (0.9
  // gives 0.8100 and -0.1 gives 0.0100), and the time with 1 decimal.
  EXPECT_EQ(ScalingInfoText(0.0123456, 0.9, 1.26), "Stress = 0.01235    R\xB2 = 0.8100  Time: 1.3");
  EXPECT_EQ(ScalingInfoText(0.2, -0.1, 0.04), "Stress = 0.20000    R\xB2 = 0.0100  Time: 0.0");
  // The history line gives the dimension count, the stress with 8 decimals and the seed.
  EXPECT_EQ(SeedHistoryLine(2, 0.123456789, 42), "2D - Stress: 0.12345679  Seed: 42");
  EXPECT_EQ(SeedHistoryLine(3, 0.05, 4294967295u), "3D - Stress: 0.05000000  Seed: 4294967295");
}

}  // namespace scaling_test
}  // namespace lexi
