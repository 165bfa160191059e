/*
 * Carries out the frequency page's norm commands over the session's run state. The two save
 * commands share Save, which refuses when nothing was counted, proposes a name from the
 * categorization dictionary and writes the file with the current settings string. Each compare
 * command sets one of NormFile and FrequencyFile, clears the other and applies it; Reapply later
 * repeats whichever is set, without the warning. Both comparisons read their file through
 * LoadCompared, which checks the file's settings line against the current options.
 * RemoveNormStatistics clears the files, the cache, the lemmatizer and the added columns together.
 */
#include "mainwin/NormCommands.h"

#include "mainwin/SettingString.h"
#include "platform/Cp1252.h"
#include "platform/PathLookup.h"

namespace lexi {

// The norm commands follow categorization: a norm file is saved and compared only while
// categorization is active, and plain frequencies are saved only without it. "Remove norm
// statistics" shows once the grid has more columns than kWordGridColumns.
NormMenuShown NormMenuRules(const NormMenuState& s) {
  NormMenuShown m;
  m.SaveNorm = s.CategorizationActive;
  m.SaveFrequencies = !s.CategorizationActive;
  m.CompareNorm = m.SaveNorm;
  m.CompareFrequencies = true;
  m.RemovenormsVisible = s.GridColumns > kWordGridColumns;
  return m;
}

std::filesystem::path NormCommands::InitialFolder() const {
  // The data module's remembered norms folder wins; the models folder of the settings is used when
  // none is remembered.
  return s_.DM.NormsInitialDir.empty() ? s_.Settings.ModelsFolder : s_.DM.NormsInitialDir;
}

std::string NormCommands::ProposedName(std::string_view extension) const {
  // The proposal is the dictionary's file name with the new extension, so a dictionary
  // "Topics.cat" gives "Topics.wnorm". Separators are normalized first so that filename() also
  // splits a stored backslash path. Without a dictionary nothing is proposed.
  const std::string& dictionary = s_.Options.ChangeL;
  if (dictionary.empty()) return {};
  std::filesystem::path name = std::filesystem::path(NormalizeSeparators(dictionary)).filename();
  name.replace_extension(extension);
  return name.string();
}

std::optional<std::filesystem::path> NormCommands::Save(const TFileDialog& dialog, std::string_view extension,
                                                       bool sortByName) {
  // Nothing counted, nothing to divide by: refused before the dialog.
  if (!(s_.State.TotalWordsRead > 0)) {
    s_.Ui.ShowError(kNothingCounted);
    return std::nullopt;
  }
  // An empty result means the dialog was cancelled, and nothing is written.
  const auto chosen = s_.DM.Execute(dialog, {}, InitialFolder(), ProposedName(extension));
  if (!chosen) return std::nullopt;
  try {
    // The settings string goes into the file so that a later comparison can check the settings it
    // was made with. Norms are written sorted by name; frequencies are not.
    SaveNormFile(*chosen, s_.State, GetSettingString(s_.Options), sortByName);
  } catch (const std::exception& e) {
    s_.Ui.ShowError(e.what());
    return std::nullopt;
  }
  return chosen;
}

bool NormCommands::SaveNormClick() { return Save(s_.DM.SaveNormsDlg, ".wnorm", true).has_value(); }

bool NormCommands::SaveFrequenciesClick() {
  const auto saved = Save(s_.DM.SaveFreqListDlg, ".wfreq", false);
  if (!saved) return false;
  // The path is converted from UTF-8 to code page 1252 for the message.
  s_.Ui.ShowInformation("File " + cp1252::FromUtf8(saved->string()) + " saved!");
  return true;
}

bool NormCommands::CompareNormClick() {
  const auto chosen = s_.DM.Execute(s_.DM.OpenNormsDlg, {}, InitialFolder());
  if (!chosen) return false;
  // Choosing a norm file ends any frequency comparison, so the two files are never compared at
  // once.
  NormFile = chosen->string();
  FrequencyFile.clear();
  ApplyNorms(true);
  // NormFile stays set, so a later ApplyNorms or Reapply adds the columns once the display is
  // Included.
  if (s_.State.Show != ShowMode::Included) s_.Ui.ShowInformation(kNormNeedsIncluded);
  return true;
}

bool NormCommands::CompareFrequenciesClick(CountOptionChanges& changes) {
  const auto chosen = s_.DM.Execute(s_.DM.OpenFreqListDlg, {}, InitialFolder());
  if (!chosen) return false;
  NormFile.clear();
  FrequencyFile = chosen->string();
  ApplyFrequencies(true, changes);
  return true;
}

void NormCommands::ApplyNorms(bool showWarning) {
  RunState& st = s_.State;
  // Without a norm file, or outside the Included display, the added columns are removed rather
  // than left over from an earlier comparison.
  if (NormFile.empty() || st.Show != ShowMode::Included) {
    st.WordGrid.SetAddedColumns(nullptr);
    return;
  }
  bool sameLevel = true;
  if (const ComparisonFile* file = LoadCompared(NormFile, kNormNotANumber, showWarning, sameLevel))
    ApplyNormFile(st, *file, sameLevel, st.Dictionary);
}

const ComparisonFile* NormCommands::LoadCompared(const std::string& path, int64_t notANumber, bool showWarning,
                                                 bool& sameLevel) {
  const ComparisonFile* file = nullptr;
  try {
    // Only a FileError is caught and shown here; any other exception reaches the caller.
    file = &file_.Load(path, notANumber);
  } catch (const FileError& e) {
    s_.Ui.ShowError(e.what());
    return nullptr;
  }
  // Reapply passes showWarning false, so refilling the table does not warn about differing
  // settings again.
  sameLevel = CompareDictionarySettings(file->SettingsLine, GetSettingString(s_.Options), showWarning, s_.Ui);
  return file;
}

TLemmatizer* NormCommands::FrequencyLemmatizer(CountOptionChanges& changes) {
  if (!s_.Options.StemmingActive) return nullptr;
  // The loaded lemmatizer is reused while the compared file and the language are both unchanged; a
  // change in either loads a new one.
  if (lemmatizer_ && lemmatizerFile_ == FrequencyFile && lemmatizerLanguage_ == s_.Options.StemmingList)
    return lemmatizer_.get();
  lemmatizer_ = std::make_unique<TLemmatizer>(LanguageRuleFileName(s_.Options.StemmingList),
                                              s_.Settings.ProgramFolder, s_.Ui);
  lemmatizerFile_ = FrequencyFile;
  lemmatizerLanguage_ = s_.Options.StemmingList;
  // A failed load unticks lemmatization in changes for the window to apply and passes on the
  // lemmatizer's URL. It then drops the lemmatizer, so nullptr is returned and the next call tries
  // the load again.
  if (!lemmatizer_->Loaded) {
    changes.UncheckStemmingActive = true;
    changes.UrlToOpen = lemmatizer_->UrlToOpen;
    lemmatizer_.reset();
  }
  return lemmatizer_.get();
}

void NormCommands::ApplyFrequencies(bool showWarning, CountOptionChanges& changes) {
  if (FrequencyFile.empty()) return;
  TLemmatizer* lemmatizer = FrequencyLemmatizer(changes);
  bool sameLevel = true;  // not used here
  if (const ComparisonFile* file = LoadCompared(FrequencyFile, kFrequencyNotANumber, showWarning, sameLevel))
    ApplyFrequencyFile(s_.State, *file, s_.State.Dictionary, s_.Options, lemmatizer);
}

void NormCommands::Reapply(CountOptionChanges& changes) {
  // NormFile is checked first; since the compare commands clear the other file, only one
  // comparison applies.
  if (!NormFile.empty())
    ApplyNorms(false);
  else if (!FrequencyFile.empty())
    ApplyFrequencies(false, changes);
}

void NormCommands::RemoveNormStatistics() {
  NormFile.clear();
  FrequencyFile.clear();
  // The cache is emptied too, so a later comparison reads its file anew.
  file_.Clear();
  lemmatizer_.reset();
  s_.State.WordGrid.SetAddedColumns(nullptr);
}

}  // namespace lexi
