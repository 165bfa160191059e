#pragma once
// Binds the option controls of the main window's pages to the analysis
// options: each control shows its member of AnalysisOptions, and a change
// by the user writes the member, does the control's own work
// (OptionChanged), shows the options again with the states that follow
// from them and, for the controls that call for it, marks a recount
// (SetRecountNeeded: `RecountNeeded` set and "Recount" enabled).
//
// Options set in one go (after LoadOptions, or the changes a count hands
// back) go through OptionsSet: the controls are set with their signals
// blocked, so no recount is marked, after the handlers' work was done once
// on the options (AfterOptionsSet).
#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/RunState.h"
#include "mainwin/OptionRules.h"
#include "mainwin/ui/MainPages.h"

namespace lexi {

struct BoundPages {
  DictionariesPage* Dictionaries = nullptr;
  OptionsPage* Options = nullptr;
  FrequenciesPage* Frequencies = nullptr;
  CrosstabPage* Crosstab = nullptr;
  FeatureExtractionPage* FeatureExtraction = nullptr;
};

class OptionsBinder : public QObject {
  Q_OBJECT
 public:
  OptionsBinder(const BoundPages& pages, AnalysisOptions& options, RunState& state,
                std::filesystem::path tempFolder, QObject* parent = nullptr);

  AnalysisOptions& Options() { return options_; }

  // Items of the boxes filled from the program's files and the data file.
  // The options then select their item again.
  void SetStemmingItems(const std::vector<std::string>& items);
  void SetPreprocessingItems(const std::vector<std::string>& items);
  // Numeric fields of the data file, after "<none>".
  void SetWeightItems(const std::vector<std::string>& fields);
  // Character and memo fields of the data file, after "<none>".
  void SetNoteItems(const std::vector<std::string>& fields);
  void SetSpellingDictionaries(const std::vector<std::string>& names);

  // The options were set in one go: the handlers' work on them, then the
  // controls and their states, without marking a recount.
  void OptionsSet();
  // The option changes a count handed back, applied the same way.
  void ApplyCountChanges(const CountOptionChanges& changes);
  // A change that does not come from the control itself (a path set by a
  // file command, a tree item checked, expanded or collapsed): the same
  // work as the control's own change.
  void ControlChanged(OptionControl control);

  // The controls show the options, with the states that follow.
  void ShowOptions();
  const OptionViewState& ViewState() const { return view_; }

  // Called after the states were shown (the window enables its Crosstab
  // page by them).
  std::function<void(const OptionViewState&)> StatesShown;
  // "Lemmatization:"'s language changed: the lemma monitor is emptied
  // before the recount is marked.
  std::function<void()> LemmaListChanged;
  // The percentage format changed (the grids show it anew).
  std::function<void()> PercentFormatChanged;
  // The `Show` box changed by the user, or set from the options (without
  // its signals).
  std::function<void()> ShowChanged;
  std::function<void()> ShowSet;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Bind();
  // One page's controls each; the pointers are the window's pages.
  void BindDictionariesPage(DictionariesPage* d);
  void BindOptionsPage(OptionsPage* o);
  void BindFrequenciesPage(FrequenciesPage* f);
  void BindCrosstabPage(CrosstabPage* c);
  void BindFeatureExtractionPage(FeatureExtractionPage* x);
  // Without a control, a change only stores the option (no rules, no recount).
  void BindCheck(QCheckBox* box, bool AnalysisOptions::*member, std::optional<OptionControl> control = {});
  void BindSpin(QSpinBox* spin, int AnalysisOptions::*member, std::optional<OptionControl> control = {});
  void BindIndex(QComboBox* combo, int AnalysisOptions::*member, std::optional<OptionControl> control = {});
  // A pair of radio buttons for one Boolean: `first` checked when true.
  void BindRadios(QRadioButton* first, QRadioButton* second, bool AnalysisOptions::*member,
                  std::optional<OptionControl> firstControl = {}, std::optional<OptionControl> secondControl = {});
  // A combo box holding texts: the member is the selected text; with
  // `noneFirst`, item 0 ("<none>") stands for the empty text.
  void BindText(QComboBox* combo, std::string AnalysisOptions::*member, OptionControl control, bool noneFirst);
  void BindGuidelines(QToolButton* button, QAbstractItemView* view, bool AnalysisOptions::*member);
  void Changed(OptionControl control);
  void ShowStates();
  OptionFiles Files() const;

  BoundPages pages_;
  AnalysisOptions& options_;
  RunState& state_;
  std::filesystem::path tempFolder_;
  std::vector<QObject*> bound_;
  std::vector<std::function<void()>> shows_;
  OptionViewState view_;
};

}  // namespace lexi
