// What the batch experiments ("Experiment") drive in the classification
// dialog: its boxes, the selection, the pass and the history.
#include <QSignalBlocker>
#include <stdexcept>

#include "classify/ui/BatchAnalysisDialog.h"
#include "classify/ui/ClassificationDialog.h"
#include "classify/ui/ClassificationResults.h"
#include "classify/ui/DialogUiServices.h"
#include "classify/ui/HistoryGraphPage.h"
#include "classify/ui/HistoryPage.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/SelectFeaturesDialog.h"
#include "classify/ui/SelectFeaturesPage.h"
#include "classify/ui/SplitDialog.h"
#include "engine/CaseRecords.h"
#include "engine/ui/QtText.h"

namespace lexi {

LearnSettings TClassificationDlg::CurrentLearnSettings() const {
  LearnSettings s = LearnPage->Settings();
  s.TestMethod = testMethod_;
  return s;
}

void TClassificationDlg::ExperimentClick() {
  if (running_ || batchRunning_ || !selection_) return;
  BatchDlg->exec();
}

bool TClassificationDlg::ChooseExternalData() {
  const bool chosen = SplitDlg->exec() == QDialog::Accepted;
  if (chosen) {
    external_.Table = SplitDlg->Table();
    external_.TextField = SplitDlg->TextField();
    external_.ClassField = SplitDlg->ClassField();
    learner_.RequestRetrain();
  }
  ShowExternalLabels();
  return chosen;
}

std::pair<QString, QString> TClassificationDlg::ExternalLabelTexts() const {
  if (external_.Table.empty()) return {};
  return {ToQString(ExternalFileLabel(external_.Table)),
          ToQString(ExternalVarLabel(external_.TextField, external_.ClassField))};
}

void TClassificationDlg::BatchBegin() {
  batchRunning_ = true;
  learner_.Quiet = true;
  EnableSettings(false);
  EnableApplyPage(false);
  UpdateExportBtn();
  // The passes read the cases by record number; in memory that is the
  // order the rows are sorted to.
  if (source_.Store && !source_.Store->OnDisk()) dialogUi_->SetStatusText(" Sorting ");
}

void TClassificationDlg::BatchEnd() {
  dialogUi_->SetStatusText("");
  dialogUi_->ShowProgress(0);
  learner_.Quiet = false;
  batchRunning_ = false;
  EnableSettings(true);
  EnableApplyPage(learner_.ModelReady());
  UpdateExportBtn();
}

void TClassificationDlg::BatchApplyRow(const BatchRowSettings& row) {
  learner_.RequestRetrain();
  LearnTestPage& p = *LearnPage;
  p.ClassificationMethodList->setCurrentIndex(row.Method);
  // A naive-Bayes row's text carries no K: the box keeps its value.
  if (row.Method == 1) p.NbKNN->setValue(row.K);
  // A change of the weighting box: the weights are recomputed.
  p.isIDF->setCurrentIndex(row.Weighting);
  p.LearnUsing->setCurrentIndex(row.ValueKind);
  TSelectFeaturesDlg& d = *SelectFeaturesDlg;
  d.Prepare(selection_->Input().FeatureCount(), FromQString(p.ClassificationMethodList->currentText()));
  d.SelectBtn->setChecked(true);
  d.OnStat->setCurrentIndex(row.Statistic);
  d.isCycle->setChecked(row.Cycle);
  d.isCycle2->setChecked(row.Optimization);
  d.isOptimize->setChecked(row.Contrast);
  d.UpdateEnabled();
  ShowHistoryPage(true);
  // The test method is the item with the row's text; external data uses
  // the choice in force.
  const int item = p.CrossvalidationMethod->findText(ToQString(BatchRowTexts(row)[4]), Qt::MatchExactly);
  if (item < 0) throw std::runtime_error("Unknown test method");
  if (item == 4 && external_.Table.empty()) throw std::runtime_error("No external data file is chosen.");
  {
    const QSignalBlocker block(p.CrossvalidationMethod);
    p.CrossvalidationMethod->setCurrentIndex(item);
  }
  testMethod_ = item;
  ShowExternalLabels();
  SettingsChange();
}

bool TClassificationDlg::BatchRunCount(int count, const std::string& prefix) {
  dialogUi_->SetStatusText(BatchCountStatus(prefix, count));
  SelectionCriteria criteria = SelectFeaturesDlg->Criteria();
  criteria.How = SelectionCriteria::Mode::Select;
  // A number above the feature count selects all features and keeps the
  // criterion's label.
  criteria.Count = count;
  {
    const QSignalBlocker block(SelectFeaturesDlg->NBFeatures);
    SelectFeaturesDlg->NBFeatures->setValue(count);
  }
  selection_->SelectFeatures(criteria);
  FeaturesPage->RowsChanged();
  const bool completed = RunPass();
  Results->Graph->Redraw();
  return completed;
}

void TClassificationDlg::BatchStop() { learner_.StopFlag = true; }

void TClassificationDlg::ShowHistoryPage(bool graph) {
  PageControl->setCurrentWidget(graph ? static_cast<QWidget*>(Results->Graph) : Results->History);
}

void TClassificationDlg::EditHistoryChart() { Results->Graph->EditClick(); }

}  // namespace lexi
