#pragma once
// The classification dialog's own settings, kept in section "Lexitune" of
// the data file's options file from one opening of the dialog to the next,
// and the default list of feature counts of the batch experiments.
//
// The file is read and written only when it exists already. A file that
// cannot be read is reported once: the dialog then keeps its defaults and
// writes nothing back, so the file stays as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexi {

class IniFile;
class RunSettings;
class UiServices;

inline constexpr std::string_view kClassifierSection = "Lexitune";

// The eighteen keys, with the defaults they read as when absent.
struct ClassifierSettings {
  int Classifier = 0;          // "Classifier": the method box
  int ClassifierData = 0;      // "Classifier data": the value kind
  int Crossvalidation = 0;     // "Crossvalidation": the test method
  int FeatureWeighting = 0;    // "Feature Weighting": the weighting
  std::string NBK = "30";      // "NBK": the "Nb:" box (text)
  int PlotX = 0;               // "Plot X": the history chart's PlotWhat
  int PlotY = 0;               // "Plot Y": the history chart's PlotWhat2
  int Classify = 0;            // "Classify": the Apply page's ClassifyWhat
  int SelectType = 3;          // "Select type": 1 "All", 2 "None", 3 "Select"
  std::string NbFeatures = "100";  // "Nb features" (text)
  int SelectionMethod = 1;     // "Selection method": the selection statistic
  bool Optimize = true;        // "Optimize"
  std::string BatchSamples;    // "Batch samples": MakeFeatureCountSteps(features)
  int BatchSelection = 1;      // "Batch selection"
  bool BatchOptimize = true;   // "Batch Optimize"
  std::string SplitFile, SplitText, SplitClass;  // the external test data choice

  bool operator==(const ClassifierSettings&) const = default;
};

// The defaults for a run with `featureCount` features.
ClassifierSettings DefaultClassifierSettings(int featureCount);
ClassifierSettings ReadClassifierSettings(const IniFile& ini, int featureCount);
// Writes every key (booleans as 1 or 0); other keys and lines stay.
void WriteClassifierSettings(const ClassifierSettings& settings, IniFile& ini);

// Reads the settings from the options file. Nothing when the file does not
// exist, or cannot be read (reported on ui).
std::optional<ClassifierSettings> LoadClassifierSettings(const RunSettings& run, int featureCount, UiServices& ui);
// Writes them into the options file when it exists; a failure (a file that
// cannot be read, a read-only file, a folder that refuses the file) is
// reported on ui and leaves the file as it was. True when written.
bool SaveClassifierSettings(const RunSettings& run, const ClassifierSettings& settings, UiServices& ui);

// The whole number a text box holds, or nothing when the text is not one.
std::optional<int32_t> WholeNumberOf(std::string_view text);

// The default list of feature counts of the batch experiments: below 20,
// every number 1..n; else the multiples of a step (10, 100, 1000 or 2000 as
// n is below 150, 1500, 15000 or not) below n, then n unless it is one of
// them; each number but a final n is followed by a space.
std::string MakeFeatureCountSteps(int n);

}  // namespace lexi
