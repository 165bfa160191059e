/*
 * Builds a categorization model as text and saves it packed to a .wcat file chosen in a save
 * dialog. The model is a setting line, then bracketed section headings, each followed by
 * tab-separated lines. Those lines come from the options, the exclusion words, the run's compiled
 * dictionary, its statistics and its keyword frequencies. The section order is the order of the
 * pushes below, followed by an end marker.
 */
#include "mainwin/CategorizationModel.h"

#include "engine/DataModule.h"
#include "engine/NumberFormat.h"
#include "engine/UiHelpers.h"
#include "mainwin/MainSession.h"
#include "mainwin/SettingString.h"
#include "platform/PackedList.h"

namespace lexi {

namespace fs = std::filesystem;

void GetCategorizationInfo(const AnalysisOptions& o, const std::vector<std::string>& exclusionWords,
                           const RunState& state, std::vector<std::string>& list) {
  const CompiledDictionary& d = state.Dictionary;
  // The setting string comes first, ahead of every section heading.
  list.push_back(GetSettingString(o));

  list.emplace_back("[Exclusion list]");
  // Every heading is written even when its list is off, so every model has every section, possibly
  // empty.
  if (o.ExclusionActive) list.insert(list.end(), exclusionWords.begin(), exclusionWords.end());

  list.emplace_back("[Categorization list]");
  if (o.SubstitutionActive) {
    const FastStringList& inc = d.InclusionList;
    list.reserve(list.size() + static_cast<size_t>(inc.Count()));
    // Each line holds the entry's string, its item text and value column 1 formatted as a general
    // number.
    for (int i = 0; i < inc.Count(); ++i)
      list.push_back(inc.Strings(i) + '\t' + inc.GetItemText(i) + '\t' + FormatGeneral(inc.GetValue(i, 1)));
  }

  list.emplace_back("[Rules]");
  for (const RuleInfo& r : d.RuleList) {
    // The operators, connector, scope and distance are written as plain integers.
    list.push_back(r.Name + '\t' + r.Term1 + '\t' + std::to_string(r.Op1) + '\t' + r.Term2 + '\t' +
                   std::to_string(r.Connector) + '\t' + std::to_string(r.Op2) + '\t' + r.Term3 + '\t' +
                   std::to_string(r.Scope) + '\t' + std::to_string(r.Distance));
  }

  list.emplace_back("[Rule words]");
  for (int i = 0; i < d.CategoryNames.Count(); ++i)
    list.push_back(d.CategoryNames.Strings(i) + '\t' + d.CategoryNames.GetItemText(i));

  list.emplace_back("[Statistics]");
  list.push_back("Cases\t" + std::to_string(state.ValidCaseCount));
  list.push_back("Words\t" + FormatGeneral(state.ProcessedWords));
  list.push_back("Processed\t" + FormatGeneral(state.TotalWordsRead));

  list.emplace_back("[Inclusion list]");
  const FastStringList& keys = state.KeywordFreqList;
  // Each keyword is followed by the value of its column 2.
  for (int i = 0; i < keys.Count(); ++i) list.push_back(keys.Strings(i) + '\t' + FormatGeneral(keys.GetValue(i, 2)));
}

void SaveCategorizationModel(const fs::path& file, const AnalysisOptions& options,
                             const std::vector<std::string>& exclusionWords, const RunState& state) {
  std::vector<std::string> lines;
  GetCategorizationInfo(options, exclusionWords, state, lines);
  // The end marker follows the last section.
  lines.emplace_back(kModelEnd);
  SavePackedList(file, lines);
}

void GetCategorizationInfo(const MainSession& s, std::vector<std::string>& list) {
  GetCategorizationInfo(s.Options, s.ExclusionWords, s.State, list);
}

void ContentAnalysisModel1Click(MainSession& s, fs::path& lastFolder) {
  const TFileDialog dialog{TFileDialog::Kind::Save, "WCAT", std::string(kModelFilter), true};
  // The dialog opens in the folder last used, or in the settings' models folder when none was used
  // yet.
  std::optional<fs::path> chosen = s.DM.Execute(dialog, "", lastFolder.empty() ? s.Settings.ModelsFolder : lastFolder);
  if (!chosen) return;
  fs::path file = *chosen;
  // The extension is forced: "model.txt" becomes "model.wcat" and "model" becomes "model.wcat".
  file.replace_extension(".wcat");
  // The folder is remembered before saving, so it is kept even when the save fails.
  lastFolder = file.parent_path();
  try {
    SaveCategorizationModel(file, s.Options, s.ExclusionWords, s.State);
  } catch (const std::exception& e) {
    // Any std::exception from building or writing the model ends here in an error box; the caller
    // gets no result either way.
    ShowErrorBox(s.Ui, e.what());
  }
}

}  // namespace lexi
