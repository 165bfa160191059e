#pragma once
// The classification dialog ("Automated Text Classification "): the
// features of the last count by the classes of the chosen cross variable,
// their selection, and the learning and testing of a classifier on them.
// The statistics are computed once, when it opens; the model lives until
// it closes.
#include <QDialog>
#include <QTabWidget>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

#include "classify/BatchExperiments.h"
#include "classify/ClassificationDialogRules.h"
#include "classify/ClassifierSettings.h"
#include "classify/FeatureSelection.h"
#include "classify/Learning.h"
#include "classify/ui/DialogUiServices.h"
#include "engine/DataModule.h"

namespace lexi {

class ClassificationResults;
class ApplyModelPage;
class LearnTestPage;
class SelectFeaturesPage;
class TFileListDlg;
class TSaveInfoDlg;
class TSelectFeaturesDlg;
class TSplitDlg;
class TBatchAnalysisDlg;

class TClassificationDlg : public QDialog {
  Q_OBJECT
 public:
  // ui: the program's services; saveInfo: the one grid saving dialog.
  TClassificationDlg(ClassificationSource source, UiServices& ui, TSaveInfoDlg& saveInfo, QWidget* parent = nullptr);
  ~TClassificationDlg() override;

  // The matrix (with the main window's meter and Stop) and the statistics.
  // False when Stop ended the matrix build: the dialog is then not shown.
  bool FormCreate();

  QTabWidget* PageControl = nullptr;
  SelectFeaturesPage* FeaturesPage = nullptr;  // "Select Features"
  LearnTestPage* LearnPage = nullptr;          // " Learn && Test "
  ApplyModelPage* ApplyPage = nullptr;         // " Apply "
  // The result panel, "History" and "Graph".
  std::unique_ptr<ClassificationResults> Results;

  // Created with the dialog and freed with it, so that their settings
  // persist while it is open.
  TFileListDlg* FileListDlg = nullptr;
  TSelectFeaturesDlg* SelectFeaturesDlg = nullptr;
  TSplitDlg* SplitDlg = nullptr;
  TBatchAnalysisDlg* BatchDlg = nullptr;  // "Experiment": its table lives as long as this dialog

  int ClassVariableIndex() const { return source_.ClassVariableIndex; }
  FeatureSelection& Selection() { return *selection_; }
  ClassificationLearner& Learner() { return learner_; }
  // The last test's result, for the result pages.
  const std::optional<TestResult>& LastResult() const { return lastResult_; }
  // The lemmatizer of an external test could not be loaded: the main window
  // unticks lemmatization.
  bool UncheckStemmingActive() const;

  // The page's commands.
  void RunClick();
  void SelectClick();
  void SavePredictorsClick();
  void ContrastAllClick();
  void isIDFChange();
  void MethodChange();
  void SettingsChange();
  void CrossvalidationMethodChange(int item);

  // "Drag && Drop editor..." of the feature grid's menu: enabled once the
  // opener is given; it loads the grid (as shown, number format included)
  // into the dictionary editor.
  void SetDragEditorOpener(std::function<void(const QTableView&)> open);

  // The settings of the options file: read at the first activation,
  // written when the dialog is destroyed (not when they were never read).
  void LoadClassifierSettings();
  void SaveClassifierSettings();
  ClassifierSettings CurrentClassifierSettings() const;

  // "Export classification model to disk": a model learned with the
  // settings shown, by naive Bayes or k nearest neighbours.
  bool ExportEnabled() const;
  void ExportClick();

  // What the batch experiments drive.
  void ExperimentClick();
  LearnSettings CurrentLearnSettings() const;
  // "External data": the test database dialog; true when a choice is in force.
  bool ChooseExternalData();
  // The "FILE: " and "VAR: " labels of the external choice ("" when none).
  std::pair<QString, QString> ExternalLabelTexts() const;
  // A batch starts and ends: Quiet, the settings locked, the status.
  void BatchBegin();
  void BatchEnd();
  bool BatchRunning() const { return batchRunning_; }
  // A row's settings, set into the boxes as changes (the weights are
  // recomputed; relearning is asked for). Throws when the row cannot run.
  void BatchApplyRow(const BatchRowSettings& row);
  // One number of features: the selection, the pass, the chart. False when
  // Stop ended the pass; throws on an error.
  bool BatchRunCount(int count, const std::string& prefix);
  void BatchStop();
  void ShowHistoryPage(bool graph);
  void EditHistoryChart();

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Each activation (a sub-dialog closing among them) asks for relearning.
  bool event(QEvent* event) override;

 private:
  void BuildWindow();
  void EnableSettings(bool enabled);
  // The " Apply " page: enabled once a model is in memory, not while a pass runs.
  void EnableApplyPage(bool enabled);
  void ShowExternalLabels();
  LearnInput MakeLearnInput();
  // One Run: learns when needed, tests, shows the result. False when
  // stopped; throws on an error.
  bool RunPass();
  void EndPass();
  void UpdateExportBtn();
  void ApplyClassifierSettings(const ClassifierSettings& settings);
  void RestoreExternalChoice(const ClassifierSettings& settings);

  ClassificationSource source_;
  UiServices& ui_;
  TSaveInfoDlg& saveInfo_;
  std::unique_ptr<DialogUiServices> dialogUi_;
  std::unique_ptr<DialogUiServices> applyUi_;  // the " Apply " page's meter and status
  std::unique_ptr<CrosstabTable> ownMatrix_;  // when the crosstab's own cannot serve
  std::unique_ptr<FeatureSelection> selection_;
  std::vector<double> weights_;
  ClassificationLearner learner_;
  std::optional<TestResult> lastResult_;
  bool running_ = false;  // a Run is in progress
  int testMethod_ = 0;  // the validation in force (kept when the external choice is cancelled)
  ExternalTestSource external_;
  TFileDialog defaultChartDialog_;  // when the source brings none
  std::function<void(const QTableView&)> dragEditor_;
  bool settingsLoaded_ = false;   // the first activation read them
  bool settingsSkipped_ = false;  // no options file, or one that could not be read
  bool batchRunning_ = false;
  bool uniform_ = true;  // the hidden prior choice "Uniform"
  std::filesystem::path lastModelFolder_;
};

}  // namespace lexi
