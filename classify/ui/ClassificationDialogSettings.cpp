// The classification dialog's settings in the options file and the export
// of the learned model.
#include <QSignalBlocker>
#include <exception>

#include "analysis/GridSaving.h"
#include "classify/ModelExport.h"
#include "classify/ui/ApplyModelPage.h"
#include "classify/ui/BatchAnalysisDialog.h"
#include "classify/ui/ClassificationDialog.h"
#include "classify/ui/ClassificationResults.h"
#include "classify/ui/HistoryGraphPage.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/SelectFeaturesDialog.h"
#include "classify/ui/SplitDialog.h"
#include "engine/HostVariables.h"
#include "engine/OptionsFiles.h"
#include "engine/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace classification_settings_impl {

// An integer selects the item of that index; an index the box lacks, its first.
void SetIndex(QComboBox* box, int index) {
  // Signals are blocked so that setting the box fires no change handler; ApplyClassifierSettings
  // performs the derived steps itself, once.
  const QSignalBlocker block(box);
  box->setCurrentIndex(ListIndexOrFirst(index, box->count()));
}

// A text that is a whole number sets the box, held to its range; any other
// text leaves it as it is.
void SetNumber(QSpinBox* box, const std::string& text) {
  // Example: "250" on a box ranged 1..100 sets 100; "abc" leaves the box as it was.
  if (auto n = WholeNumberOf(text)) {
    const QSignalBlocker block(box);
    box->setValue(std::clamp(*n, box->minimum(), box->maximum()));
  }
}

void SetChecked(QAbstractButton* box, bool on) {
  const QSignalBlocker block(box);
  box->setChecked(on);
}

}  // namespace classification_settings_impl

// A snapshot of the boxes for the options file; the split fields are filled only when an external
// file is in force.
ClassifierSettings TClassificationDlg::CurrentClassifierSettings() const {
  ClassifierSettings s;
  const LearnTestPage& p = *LearnPage;
  s.Classifier = p.ClassificationMethodList->currentIndex();
  s.ClassifierData = p.LearnUsing->currentIndex();
  s.Crossvalidation = testMethod_;
  s.FeatureWeighting = p.isIDF->currentIndex();
  // NBK and NbFeatures are stored as the spin boxes' text, and SetNumber parses them back.
  s.NBK = FromQString(p.NbKNN->text());
  s.PlotX = Results->Graph->PlotWhat->currentIndex();
  s.PlotY = Results->Graph->PlotWhat2->currentIndex();
  s.Classify = ApplyPage->ClassifyWhat->currentIndex();
  const TSelectFeaturesDlg& d = *SelectFeaturesDlg;
  // The type is 1 for All, 2 for None and 3 otherwise; ApplyClassifierSettings maps it back the
  // same way.
  s.SelectType = d.AllBtn->isChecked() ? 1 : d.NoneBtn->isChecked() ? 2 : 3;
  s.NbFeatures = FromQString(d.NBFeatures->text());
  s.SelectionMethod = d.OnStat->currentIndex();
  s.Optimize = d.isCycle2->isChecked();
  s.BatchSamples = FromQString(BatchDlg->QuantityList->text());
  s.BatchSelection = BatchDlg->OnStat->currentIndex();
  s.BatchOptimize = BatchDlg->isCycle2->isChecked();
  if (!external_.Table.empty()) {
    // The path is stored as cp1252; RestoreExternalChoice converts it back to UTF-8.
    s.SplitFile = cp1252::FromUtf8(external_.Table.string());
    s.SplitText = external_.TextField;
    s.SplitClass = external_.ClassField;
  }
  return s;
}

void TClassificationDlg::LoadClassifierSettings() {
  if (settingsLoaded_) return;
  // The flag is set before any early return, so a missing or unreadable file is not tried again on
  // the next activation.
  settingsLoaded_ = true;
  if (!source_.Settings) {
    settingsSkipped_ = true;
    return;
  }
  // Without a selection the reader gets a feature count of 0.
  const int features = selection_ ? selection_->Input().FeatureCount() : 0;
  std::optional<ClassifierSettings> read = lexi::LoadClassifierSettings(*source_.Settings, features, ui_);
  // No file, or one that could not be read (reported): the defaults stay,
  // and nothing is written back at the end.
  if (!read) {
    settingsSkipped_ = true;
    return;
  }
  ApplyClassifierSettings(*read);
}

void TClassificationDlg::ApplyClassifierSettings(const ClassifierSettings& s) {
  namespace impl = classification_settings_impl;
  LearnTestPage& p = *LearnPage;
  impl::SetIndex(p.ClassificationMethodList, s.Classifier);
  impl::SetIndex(p.LearnUsing, s.ClassifierData);
  impl::SetIndex(p.isIDF, s.FeatureWeighting);
  impl::SetNumber(p.NbKNN, s.NBK);
  impl::SetIndex(Results->Graph->PlotWhat, s.PlotX);
  impl::SetIndex(Results->Graph->PlotWhat2, s.PlotY);
  impl::SetIndex(ApplyPage->ClassifyWhat, s.Classify);
  TSelectFeaturesDlg& d = *SelectFeaturesDlg;
  // The selection dialog is prepared for the feature count and method before its buttons and
  // number are set from the file.
  if (selection_) d.Prepare(selection_->Input().FeatureCount(), FromQString(p.ClassificationMethodList->currentText()));
  impl::SetChecked(s.SelectType == 1 ? d.AllBtn : s.SelectType == 2 ? d.NoneBtn : d.SelectBtn, true);
  // Enablement is updated after the type button is set and before the number is set.
  d.UpdateEnabled();
  impl::SetNumber(d.NBFeatures, s.NbFeatures);
  impl::SetIndex(d.OnStat, s.SelectionMethod);
  impl::SetChecked(d.isCycle2, s.Optimize);
  BatchDlg->QuantityList->setText(ToQString(s.BatchSamples));
  impl::SetIndex(BatchDlg->OnStat, s.BatchSelection);
  impl::SetChecked(BatchDlg->isCycle2, s.BatchOptimize);
  RestoreExternalChoice(s);
  // Example: a stored 4 with no external table restored gives 0, so a test never starts on
  // external data without a file.
  int test = ListIndexOrFirst(s.Crossvalidation, p.CrossvalidationMethod->count());
  if (test == 4 && external_.Table.empty()) test = 0;
  impl::SetIndex(p.CrossvalidationMethod, test);
  testMethod_ = test;
  // The boxes were set without their change handlers: what those derive
  // follows here, and the reading asks for no relearning by itself.
  const bool retrain = learner_.RetrainNeeded;
  p.ShowMethodOptions();
  if (selection_) weights_ = selection_->Weights(static_cast<FeatureWeighting>(p.Settings().Weighting));
  ShowExternalLabels();
  SettingsChange();
  learner_.RetrainNeeded = retrain;
  Results->Graph->Redraw();
}

void TClassificationDlg::RestoreExternalChoice(const ClassifierSettings& s) {
  if (s.SplitFile.empty()) return;
  const std::filesystem::path table(cp1252::ToUtf8(s.SplitFile));
  // When the file cannot be restored, the previous external choice stays.
  if (!SplitDlg->Restore(table, s.SplitText, s.SplitClass)) return;
  // Both fields are needed for a test; without them the file is only offered.
  if (SplitDlg->TextField() != s.SplitText || SplitDlg->ClassField() != s.SplitClass) return;
  external_.Table = SplitDlg->Table();
  external_.TextField = s.SplitText;
  external_.ClassField = s.SplitClass;
}

void TClassificationDlg::SaveClassifierSettings() {
  // Nothing is written unless the settings were read from an options file that exists.
  if (!settingsLoaded_ || settingsSkipped_ || !source_.Settings) return;
  lexi::SaveClassifierSettings(*source_.Settings, CurrentClassifierSettings(), ui_);
}

bool TClassificationDlg::ExportEnabled() const {
  // Export needs a learned model and the categorization-info callback, with no pass or batch
  // running.
  if (running_ || batchRunning_ || !learner_.ModelReady() || !source_.GetCategorizationInfo) return false;
  const LearnSettings& learned = learner_.LearnedSettings();
  const LearnSettings now = CurrentLearnSettings();
  // Only methods 0 and 1 qualify, and the boxes must still match the learned settings. Example:
  // after learning with weighting 1, switching the box to 2 disables export until a new pass.
  return learned.Method <= 1 && learned.Method == now.Method && learned.ValueKind == now.ValueKind &&
         learned.Weighting == now.Weighting && learned.TestMethod == now.TestMethod;
}

void TClassificationDlg::UpdateExportBtn() { LearnPage->ExportBtn->setEnabled(ExportEnabled()); }

void TClassificationDlg::ExportClick() {
  if (!ExportEnabled()) return;
  FileChoice choice;
  choice.caption = "Save as";
  choice.filter = std::string(kClassificationModelFilter);
  choice.defaultExtension = "wcl";
  // The folder comes from the source's shared last folder when it has one, otherwise the dialog's
  // own; the first save starts in the models folder.
  std::filesystem::path& lastFolder = source_.LastModelFolder ? *source_.LastModelFolder : lastModelFolder_;
  choice.initialFolder = !lastFolder.empty() ? lastFolder
                         : source_.Settings ? source_.Settings->ModelsFolder
                                            : std::filesystem::path();
  const std::optional<std::filesystem::path> chosen = ui_.ChooseSaveFile(choice);
  if (!chosen) return;
  // The folder is remembered even when the replace question is then declined.
  lastFolder = chosen->parent_path();
  const std::filesystem::path file = ClassificationModelFileName(*chosen);
  // The dialog asked only about the name chosen.
  if (!saveInfo_.MayReplace(file, *chosen)) return;
  ClassificationModelInput in;
  source_.GetCategorizationInfo(in.CategorizationModelSection);
  const LearnSettings& learned = learner_.LearnedSettings();
  in.Method = learned.Method;
  in.MethodText = FromQString(LearnPage->ClassificationMethodList->itemText(learned.Method));
  in.ValueKind = learned.ValueKind;
  in.Weighting = learned.Weighting;
  in.KText = FromQString(LearnPage->NbKNN->text());
  in.Uniform = uniform_;
  // Feature names follow the keyword list's order.
  for (int i = 0; i < source_.KeywordFreqList->Count(); ++i) in.FeatureNames.push_back(source_.KeywordFreqList->Strings(i));
  in.Weights = weights_;
  in.NaiveBayes = &learner_.NaiveBayes();
  in.Knn = &learner_.Knn();
  in.LabelOf = [this](const std::string& value) { return Results->Label(value); };
  in.DataFile = cp1252::FromUtf8(source_.DataFileName.string());
  in.TextVariables = source_.TextVariables;
  in.ClassVariable = source_.ClassVariable;
  if (source_.Variables) {
    const int v = source_.Variables->IndexOfVariable(source_.ClassVariable);
    // Value labels are added only when the class variable is found among the variables.
    if (v >= 0) in.ValueLabelLines = (*source_.Variables)[v].ValueLabels;
  }
  // A failed write is reported to the user, not thrown.
  try {
    SaveClassificationModel(file, ClassificationModelLines(in));
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
  }
}

}  // namespace lexi
