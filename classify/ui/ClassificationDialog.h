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

#include "classify/ClassificationDialogRules.h"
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

  ClassificationSource source_;
  UiServices& ui_;
  TSaveInfoDlg& saveInfo_;
  std::unique_ptr<DialogUiServices> dialogUi_;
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
};

}  // namespace lexi
