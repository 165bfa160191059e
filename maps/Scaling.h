#pragma once
// Metric multidimensional scaling of the concept maps: a random or classical
// start, then Guttman-transform iterations that lower stress-1. The window
// passes the dissimilarities and its options; the run reports through the
// user-interface services (Stop, clock, seed, events) and through callbacks
// the window answers (the information panel, the map display).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Sampling.h"
#include "engine/UiServices.h"
#include "maps/Eigenpairs.h"
#include "maps/HugeArrays.h"

namespace lexi {

struct ScalingOptions {
  int dimensions = 2;          // 2 or 3
  int toleranceSetting = 6;    // 2..9: tolerance 10^-setting, stress shown with that many decimals
  int maxIterations = 500;     // 0..10,000
  bool classical = true;       // "Classical scaling"; false: "Randomized location"
  std::string seedText;        // `RandomSeed`'s text; empty: a seed from the services
  bool realTimeAnimation = false;
  EigenRoute eigenRoute = EigenRoute::Automatic;
};

// What the window answers while a map is computed.
struct ScalingCallbacks {
  std::function<void(const std::string& text)> showPanel;       // the information panel
  std::function<void(const T2dMatrix& configuration)> display;  // redraw the map
};

struct ScalingMap {
  bool computed = false;       // false: too few items, or refused input
  T2dMatrix configuration;     // n x dimensions
  double stress = 0;
  double correlation = 0;      // with n div 2 extra pairs
  uint32_t seed = 0;           // the generator's seed of this run
  int iterations = 0;
  std::string infoText;        // "Stress = ...    R² = ...  Time: ..."
  std::string historyLine;     // the seed-history line; empty for a classical start
};

// Computes the map of the n x n dissimilarities in 2 or 3 dimensions.
// Refused input (a seed text that is not a whole number 0..4,294,967,295, a
// matrix that is not square, a dissimilarity that is negative, NaN or
// infinite) is reported with ShowError and nothing is computed. Fewer than 2
// items (2-D) or 4 items (3-D) compute nothing and report nothing.
ScalingMap ComputeScalingMap(const T2dMatrix& dissimilarities, const ScalingOptions& options, UiServices& ui,
                             const ScalingCallbacks& callbacks);

// The seed in `RandomSeed`'s text: a whole number from 0 to 4,294,967,295,
// spaces around it ignored. Nothing for any other text.
std::optional<uint32_t> ParseSeedText(const std::string& text);

// Every coordinate := uniform x 10 - 5, row by row.
void RandomStart(SplitMix64& rng, T2dMatrix& configuration);

// Classical start: -d²/2 double-centred, the leading eigenpairs; column d :=
// eigenvector d divided by its component of largest magnitude, or uniform
// coordinates in [0, 10) when eigenvalue d is not positive (within rounding:
// at most 1e-10 x the largest eigenvalue). When the solver
// fails the configuration is left as it was.
void ClassicalStart(const T2dMatrix& dissimilarities, SplitMix64& rng, T2dMatrix& configuration,
                    EigenRoute route = EigenRoute::Automatic);

struct IterationSettings {
  int maxIterations = 500;
  double tolerance = 1e-6;
  int decimals = 6;            // of the stress in the panel text
  bool realTimeAnimation = false;
};

struct IterationOutcome {
  double stress = 0;           // stress-1 of the configuration returned
  int iterations = 0;
};

// The iteration loop (`RunScalingIterations`): Guttman transforms of the
// configuration (n x p) towards the dissimilarities. From the second
// iteration on it stops at the maximum or when the stress changed by less
// than the tolerance; it stops on Stop at any iteration. A maximum of 0 runs
// none. The panel is shown every 5 iterations and the map every 25, or both
// every iteration with real-time animation; events are processed with each
// panel refresh.
IterationOutcome RunScalingIterations(const T2dMatrix& dissimilarities, T2dMatrix& configuration,
                                      const IterationSettings& settings, UiServices& ui,
                                      const ScalingCallbacks& callbacks);

// stress-1 = sqrt(sum over i > j of (D - D^)² / sum over i > j of D²), D the
// configuration's distances, D^ the dissimilarities; 0 when the denominator is 0.
double Stress1(const T2dMatrix& dissimilarities, const T2dMatrix& configuration);

// Texts ("²" is the code page's 0xB2).
std::string IterationPanelText(double stress, int decimals, int iteration);
std::string ScalingInfoText(double stress, double correlation, double seconds);
std::string SeedHistoryLine(int dimensions, double stress, uint32_t seed);

}  // namespace lexi
