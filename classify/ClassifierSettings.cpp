/*
 * Reads and writes the classification dialog's settings in one section of the options file, and
 * also parses whole numbers and builds the default lists of feature counts. ReadClassifierSettings
 * and WriteClassifierSettings map the same eighteen keys one to one. LoadClassifierSettings and
 * SaveClassifierSettings wrap them with the file checks, and Save writes to disk only when the ini
 * reports a change. Reading falls back key by key to DefaultClassifierSettings, so each missing
 * key takes its default.
 */
#include "classify/ClassifierSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/OptionsFiles.h"
#include "engine/UiServices.h"
#include "platform/IniFile.h"

namespace lexi {

namespace fs = std::filesystem;

namespace classifier_settings_impl {

// The single section name used for every key.
constexpr std::string_view S = kClassifierSection;

// A file that exists but that nobody may write: written anyway, the atomic
// rename would replace it, which the user forbade.
bool ReadOnly(const fs::path& file) {
  std::error_code ec;
  const auto st = fs::status(file, ec);
  // A file whose status cannot be read is not counted as read-only here.
  if (ec) return false;
  constexpr auto anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // The file counts as read-only when it has no write bit at all, or when access() refuses writing
  // for this process.
  return (st.permissions() & anyWrite) == fs::perms::none || ::access(file.c_str(), W_OK) != 0;
}

bool Exists(const fs::path& file) {
  std::error_code ec;
  // An empty path counts as absent without touching the disk, and an error from exists also counts
  // as absent.
  return !file.empty() && fs::exists(file, ec);
}

}  // namespace classifier_settings_impl

std::optional<int32_t> WholeNumberOf(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  size_t i = text.front() == '-' || text.front() == '+' ? 1 : 0;
  // A lone sign is rejected; otherwise a leading '+' or '-' is skipped before the digits.
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    // Inner blanks are refused, so "1 2" gives nothing.
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    // The check runs after each digit, so the accepted range is -2147483647 to 2147483647.
    if (v > INT32_MAX) return std::nullopt;
  }
  return static_cast<int32_t>(text.front() == '-' ? -v : v);
}

std::string MakeFeatureCountSteps(int n) {
  std::string out;
  // For small n every count is listed: n = 3 gives "1 2 3 ", and n <= 0 gives "".
  if (n < 20) {
    for (int i = 1; i <= n; ++i) out += std::to_string(i) + ' ';
    return out;
  }
  // Example: n = 250 takes step 100, the loop adds "100 200 ", and 250 % 100 = 50 then adds "250".
  const int step = n < 150 ? 10 : n < 1500 ? 100 : n < 15000 ? 1000 : 2000;
  for (int m = step; m < n; m += step) out += std::to_string(m) + ' ';
  if (n % step != 0) out += std::to_string(n);
  return out;
}

ClassifierSettings DefaultClassifierSettings(int featureCount) {
  ClassifierSettings s;
  s.BatchSamples = MakeFeatureCountSteps(featureCount);
  return s;
}

ClassifierSettings ReadClassifierSettings(const IniFile& ini, int featureCount) {
  using classifier_settings_impl::S;
  // The defaults depend on featureCount, so an absent "Batch samples" gets the step list for this
  // run.
  const ClassifierSettings d = DefaultClassifierSettings(featureCount);
  ClassifierSettings s;
  s.Classifier = ini.ReadInteger(S, "Classifier", d.Classifier);
  s.ClassifierData = ini.ReadInteger(S, "Classifier data", d.ClassifierData);
  s.Crossvalidation = ini.ReadInteger(S, "Crossvalidation", d.Crossvalidation);
  s.FeatureWeighting = ini.ReadInteger(S, "Feature Weighting", d.FeatureWeighting);
  s.NBK = ini.ReadString(S, "NBK", d.NBK);
  s.PlotX = ini.ReadInteger(S, "Plot X", d.PlotX);
  s.PlotY = ini.ReadInteger(S, "Plot Y", d.PlotY);
  s.Classify = ini.ReadInteger(S, "Classify", d.Classify);
  s.SelectType = ini.ReadInteger(S, "Select type", d.SelectType);
  s.NbFeatures = ini.ReadString(S, "Nb features", d.NbFeatures);
  s.SelectionMethod = ini.ReadInteger(S, "Selection method", d.SelectionMethod);
  s.Optimize = ini.ReadBool(S, "Optimize", d.Optimize);
  s.BatchSamples = ini.ReadString(S, "Batch samples", d.BatchSamples);
  s.BatchSelection = ini.ReadInteger(S, "Batch selection", d.BatchSelection);
  s.BatchOptimize = ini.ReadBool(S, "Batch Optimize", d.BatchOptimize);
  s.SplitFile = ini.ReadString(S, "Split file", d.SplitFile);
  s.SplitText = ini.ReadString(S, "Split text", d.SplitText);
  s.SplitClass = ini.ReadString(S, "Split class", d.SplitClass);
  return s;
}

void WriteClassifierSettings(const ClassifierSettings& s, IniFile& ini) {
  using classifier_settings_impl::S;
  ini.WriteInteger(S, "Classifier", s.Classifier);
  ini.WriteInteger(S, "Classifier data", s.ClassifierData);
  ini.WriteInteger(S, "Crossvalidation", s.Crossvalidation);
  ini.WriteInteger(S, "Feature Weighting", s.FeatureWeighting);
  ini.WriteString(S, "NBK", s.NBK);
  ini.WriteInteger(S, "Plot X", s.PlotX);
  ini.WriteInteger(S, "Plot Y", s.PlotY);
  ini.WriteInteger(S, "Classify", s.Classify);
  ini.WriteInteger(S, "Select type", s.SelectType);
  ini.WriteString(S, "Nb features", s.NbFeatures);
  ini.WriteInteger(S, "Selection method", s.SelectionMethod);
  ini.WriteBool(S, "Optimize", s.Optimize);
  ini.WriteString(S, "Batch samples", s.BatchSamples);
  ini.WriteInteger(S, "Batch selection", s.BatchSelection);
  ini.WriteBool(S, "Batch Optimize", s.BatchOptimize);
  ini.WriteString(S, "Split file", s.SplitFile);
  ini.WriteString(S, "Split text", s.SplitText);
  ini.WriteString(S, "Split class", s.SplitClass);
}

std::optional<ClassifierSettings> LoadClassifierSettings(const RunSettings& run, int featureCount, UiServices& ui) {
  const fs::path file = run.ProjectOptionsFile();
  // A missing options file gives nothing and shows no message.
  if (!classifier_settings_impl::Exists(file)) return std::nullopt;
  std::optional<IniFile> ini = run.LoadIni(file, ui, false);
  if (!ini) return std::nullopt;
  return ReadClassifierSettings(*ini, featureCount);
}

bool SaveClassifierSettings(const RunSettings& run, const ClassifierSettings& settings, UiServices& ui) {
  const fs::path file = run.ProjectOptionsFile();
  if (!classifier_settings_impl::Exists(file)) return false;
  std::optional<IniFile> ini = run.LoadIni(file, ui, false);
  if (!ini) return false;
  WriteClassifierSettings(settings, *ini);
  // Unchanged values leave the file untouched and count as success, so the read-only check matters
  // only when something changed.
  if (!ini->Modified()) return true;
  // The check runs before SaveIni, so a protected file is reported through OptionsSaveErrorText
  // and left as it was instead of being replaced by the save.
  if (classifier_settings_impl::ReadOnly(file)) {
    ui.ShowError(OptionsSaveErrorText(file, "The file is read-only."));
    return false;
  }
  return run.SaveIni(*ini, file, ui);
}

}  // namespace lexi
