#pragma once
// The frequency page's norm commands without the window: saving the
// keyword frequencies of the last count as a norm file or a word-frequency
// file, comparing the frequency table with such a file, and the popup
// menu's rules. The window runs the dialogs' answers through here and then
// shows the table and its sort box as the table's columns say.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "analysis/NormComparison.h"
#include "mainwin/MainSession.h"
#include "mainwin/OptionRules.h"

namespace lexi {

// `TForm1.NormPopupMenuPopup`.
struct NormMenuState {
  bool CategorizationActive = false;
  int GridColumns = kWordGridColumns;
};
struct NormMenuShown {
  bool SaveNorm = false;                // "Save as a norm file..."
  bool SaveFrequencies = false;         // "Save as word frequencies..."
  bool CompareNorm = false;             // "Compare to norm file..."
  bool CompareFrequencies = true;       // "Compare to word frequencies..."
  bool RemovenormsVisible = false;      // "Remove norm statistics" and the separator before it
};
NormMenuShown NormMenuRules(const NormMenuState& s);

// After "Compare to norm file..." while the table does not show the
// included words: the comparison waits for that display.
inline constexpr const char* kNormNeedsIncluded =
    "The norm file is compared with the included words only: its columns show when \"Display:\" is set to "
    "\"Included\".";

class NormCommands {
 public:
  explicit NormCommands(MainSession& session) : s_(session) {}

  // The file being compared: at most one of them is set.
  std::string NormFile;
  std::string FrequencyFile;

  // "Save as a norm file..." and "Save as word frequencies...": the save
  // dialog, then the file; errors are shown. True when a file was written.
  bool SaveNormClick();
  bool SaveFrequenciesClick();
  // "Compare to norm file..." and "Compare to word frequencies...": the
  // open dialog, then the comparison with the warning (a norm file while
  // other words than the included ones are shown: kNormNeedsIncluded).
  // False when cancelled.
  bool CompareNormClick();
  bool CompareFrequenciesClick(CountOptionChanges& changes);

  // `TForm1.ApplyNorms`: the comparison with NormFile while the table shows
  // the included words; otherwise the added columns go.
  void ApplyNorms(bool showWarning);
  // `TForm1.ApplyFrequencies`: the comparison with FrequencyFile.
  // Lemmatization that cannot be loaded is switched off in changes.
  void ApplyFrequencies(bool showWarning, CountOptionChanges& changes);
  // The table was filled again: the comparison in force, without the
  // warning.
  void Reapply(CountOptionChanges& changes);
  // "Remove norm statistics": the columns go and nothing is compared any
  // more.
  void RemoveNormStatistics();

 private:
  std::filesystem::path InitialFolder() const;
  std::string ProposedName(std::string_view extension) const;
  std::optional<std::filesystem::path> Save(const TFileDialog& dialog, std::string_view extension, bool sortByName);
  TLemmatizer* FrequencyLemmatizer(CountOptionChanges& changes);
  // The compared file read (or kept) and its settings compared with the
  // current ones; nullptr after the error was shown.
  const ComparisonFile* LoadCompared(const std::string& path, int64_t notANumber, bool showWarning, bool& sameLevel);

  MainSession& s_;
  ComparisonFileCache file_;
  // The lemmatizer of the compared frequency file, loaded once per file and
  // language.
  std::unique_ptr<TLemmatizer> lemmatizer_;
  std::string lemmatizerFile_, lemmatizerLanguage_;
};

}  // namespace lexi
