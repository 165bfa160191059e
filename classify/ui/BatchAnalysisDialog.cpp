/*
 * Keeps a list of analysis setups in rows_ and runs them one after another through the owning
 * classification dialog. While idle, each show copies the owner's current choices into the
 * settings panel. Add stores the panel as a new row, and every change redraws HGrid from rows_
 * through ShowRows. A run calls BatchBegin, then, for each row not yet executed, BatchApplyRow and
 * one BatchRunCount per feature count, then BatchEnd, and stores a result text for each row.
 * running_ blocks editing, a second run and closing; stop_ is read between rows and between
 * counts.
 */
#include "classify/ui/BatchAnalysisDialog.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QSignalBlocker>
#include <QValidator>
#include <QVBoxLayout>
#include <exception>
#include <set>

#include "classify/ui/ClassificationDialog.h"
#include "classify/ui/LearnTestPage.h"
#include "engine/UiServices.h"
#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"

namespace lexi {

namespace batch_dialog_impl {

// Items follow the array's order, so box indexes are array indexes.
template <size_t N>
QComboBox* Box(QWidget* parent, const char* name, const std::array<std::string_view, N>& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (std::string_view item : items) box->addItem(ToQString(std::string(item)));
  return box;
}

// Digits and control characters up to the space, typed or pasted.
class QuantityValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // The whole text is checked on each change, so a paste with one unaccepted character is
    // rejected outright. Characters above 0xFF fail before the narrowing to char, and Intermediate
    // is never returned.
    for (const QChar c : input)
      if (c.unicode() > 0xFF || !QuantityKeyAccepted(static_cast<char>(c.unicode()))) return Invalid;
    return Acceptable;
  }
};

}  // namespace batch_dialog_impl

TBatchAnalysisDlg::TBatchAnalysisDlg(TClassificationDlg& owner, UiServices& ui, QWidget* parent)
    : QDialog(parent), owner_(owner), ui_(ui) {
  setWindowTitle("Experiment");
  setObjectName("BatchAnalysisDlg");
  setModal(true);
  // The panel and the grid must exist before the layout places them.
  BuildSettings();
  BuildTable();
  AddBtn = new QPushButton("Add analysis", this);
  AddBtn->setObjectName("AddBtn");
  DeleteBtn = new QPushButton("Delete selected analyses", this);
  DeleteBtn->setObjectName("DeleteBtn");
  RunBtn = new QPushButton("Run all analyses", this);
  RunBtn->setObjectName("RunBtn");
  StopBtn = new QPushButton("Stop batch processing", this);
  StopBtn->setObjectName("StopBtn");
  StopBtn->hide();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {AddBtn, DeleteBtn, RunBtn, StopBtn}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SettingsPanel);
  layout->addWidget(HGrid, 1);
  layout->addLayout(buttons);
  connect(AddBtn, &QPushButton::clicked, this, &TBatchAnalysisDlg::AddClick);
  connect(DeleteBtn, &QPushButton::clicked, this, &TBatchAnalysisDlg::DeleteClick);
  connect(RunBtn, &QPushButton::clicked, this, &TBatchAnalysisDlg::RunClick);
  connect(StopBtn, &QPushButton::clicked, this, &TBatchAnalysisDlg::StopClick);
  BuildShortcuts();
  resize(820, 520);
}

void TBatchAnalysisDlg::BuildSettings() {
  namespace impl = batch_dialog_impl;
  SettingsPanel = new QWidget(this);
  SettingsPanel->setObjectName("SettingsPanel");
  // The filter watches the panel for double clicks, which reveal the duration column.
  SettingsPanel->installEventFilter(this);
  ClassificationMethodList = impl::Box(SettingsPanel, "ClassificationMethodList", kBatchMethods);
  NbLabel = new QLabel("Nb:", SettingsPanel);
  NbKNN = new QSpinBox(SettingsPanel);
  NbKNN->setObjectName("NbKNN");
  // k runs from 1 to 100 and starts at 30 until CopyOwnerSettings overwrites it.
  NbKNN->setRange(1, 100);
  NbKNN->setValue(30);
  NbLabel->setBuddy(NbKNN);
  LearnUsing = impl::Box(SettingsPanel, "LearnUsing", kBatchValueKinds);
  isIDF = impl::Box(SettingsPanel, "isIDF", kBatchWeightings);
  SelectionGroup = new QGroupBox("Feature selection", SettingsPanel);
  SelectionGroup->setObjectName("SelectionGroup");
  OnStat = impl::Box(SelectionGroup, "OnStat", kBatchStatistics);
  QuantityList = new QLineEdit(ToQString(std::string(kDefaultQuantities)), SelectionGroup);
  QuantityList->setObjectName("QuantityList");
  QuantityList->setValidator(new impl::QuantityValidator(QuantityList));
  isCycle2 = new QCheckBox("Optimization", SelectionGroup);
  isCycle2->setObjectName("isCycle2");
  isCycle = new QCheckBox("Cycle through classes", SelectionGroup);
  isCycle->setObjectName("isCycle");
  // isCycle and isOptimize stay hidden but are still read by Settings: isCycle gives Cycle,
  // isOptimize gives Contrast, and the visible isCycle2 gives Optimization.
  isCycle->hide();
  isOptimize = new QCheckBox("Optimization", SelectionGroup);
  isOptimize->setObjectName("isOptimize");
  isOptimize->hide();
  CrossvalidationMethod = impl::Box(SettingsPanel, "CrossvalidationMethod", kBatchTestMethods);
  // Set before TestMethodChange is connected, so this first choice brings no prompt.
  CrossvalidationMethod->setCurrentIndex(testMethod_);
  FileLabel = new QLabel(SettingsPanel);
  FileLabel->setObjectName("FileLabel");
  VarLabel = new QLabel(SettingsPanel);
  VarLabel->setObjectName("VarLabel");

  auto* selection = new QFormLayout(SelectionGroup);
  selection->addRow(OnStat);
  selection->addRow(QuantityList);
  selection->addRow(isCycle2);
  selection->addRow(isCycle);
  selection->addRow(isOptimize);
  auto* method = new QHBoxLayout;
  method->addWidget(ClassificationMethodList, 1);
  method->addWidget(NbLabel);
  method->addWidget(NbKNN);
  auto* form = new QFormLayout;
  form->addRow("Method:", method);
  form->addRow("Use:", LearnUsing);
  form->addRow("Weighting:", isIDF);
  form->addRow("Testing:", CrossvalidationMethod);
  form->addRow(FileLabel);
  form->addRow(VarLabel);
  auto* panel = new QHBoxLayout(SettingsPanel);
  panel->addLayout(form, 1);
  panel->addWidget(SelectionGroup, 1);
  auto showK = [this] {
    // The neighbour count shows only for method index 1.
    const bool knn = ClassificationMethodList->currentIndex() == 1;
    NbLabel->setVisible(knn);
    NbKNN->setVisible(knn);
  };
  connect(ClassificationMethodList, &QComboBox::currentIndexChanged, this, showK);
  connect(CrossvalidationMethod, &QComboBox::currentIndexChanged, this, &TBatchAnalysisDlg::TestMethodChange);
  // Called once, so the initial visibility matches the initial method.
  showK();
}

void TBatchAnalysisDlg::BuildTable() {
  // Five settings columns, the executed state, and a duration column hidden until
  // ShowDurationColumn.
  HGrid = new QTableWidget(1, 7, this);
  HGrid->setObjectName("HGrid");
  QStringList headers;
  for (std::string_view h : kBatchHeaders) headers << ToQString(std::string(h));
  HGrid->setHorizontalHeaderLabels(headers);
  HGrid->setColumnHidden(6, true);
  HGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  HGrid->verticalHeader()->hide();
  HGrid->horizontalHeader()->setStretchLastSection(false);
  ShowRows();
}

void TBatchAnalysisDlg::BuildShortcuts() {
  auto add = [this](QKeySequence keys, auto slot) {
    auto* s = new QShortcut(keys, this);
    // The window context makes the keys work from any widget of the dialog; Ctrl+R, which re-arms
    // the current row, has no button.
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, slot);
  };
  add(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { owner_.ShowHistoryPage(false); });
  add(QKeySequence(Qt::CTRL | Qt::Key_2), [this] { owner_.ShowHistoryPage(true); });
  add(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { AddClick(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { DeleteClick(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { RearmClick(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { owner_.EditHistoryChart(); });
}

BatchRowSettings TBatchAnalysisDlg::Settings() const {
  // The boxes shared with LearnTestPage are read the same way it reads them; the feature-selection
  // values are added here.
  const LearnSettings boxes =
      LearnTestPage::SettingsOf(ClassificationMethodList, NbKNN, LearnUsing, isIDF, CrossvalidationMethod);
  BatchRowSettings s;
  s.Method = boxes.Method;
  s.K = boxes.K;
  s.ValueKind = boxes.ValueKind;
  s.Weighting = boxes.Weighting;
  s.TestMethod = boxes.TestMethod;
  // An index of -1 becomes 0.
  s.Statistic = std::max(0, OnStat->currentIndex());
  s.Quantities = FromQString(QuantityList->text());
  s.Cycle = isCycle->isChecked();
  s.Optimization = isCycle2->isChecked();
  s.Contrast = isOptimize->isChecked();
  return s;
}

void TBatchAnalysisDlg::showEvent(QShowEvent* event) {
  // During a run the panel is disabled and left as it is.
  if (!running_) CopyOwnerSettings();
  QDialog::showEvent(event);
}

void TBatchAnalysisDlg::CopyOwnerSettings() {
  const LearnSettings s = owner_.CurrentLearnSettings();
  // The method index is clamped into the list's range; the other indexes are taken unchanged.
  ClassificationMethodList->setCurrentIndex(std::clamp(s.Method, 0, ClassificationMethodList->count() - 1));
  LearnUsing->setCurrentIndex(s.ValueKind);
  isIDF->setCurrentIndex(s.Weighting);
  NbKNN->setValue(s.K);
  // With signals blocked, TestMethodChange does not run, so copying the external-data method does
  // not prompt.
  const QSignalBlocker block(CrossvalidationMethod);
  CrossvalidationMethod->setCurrentIndex(s.TestMethod);
  testMethod_ = s.TestMethod;
  ShowExternalLabels();
}

void TBatchAnalysisDlg::TestMethodChange(int item) {
  // Choosing item 4 asks the owner for external data. On refusal the previous method is restored
  // with signals blocked, so this handler does not run again.
  if (item == 4 && !owner_.ChooseExternalData()) {
    // No external data: the previous choice stays.
    const QSignalBlocker block(CrossvalidationMethod);
    CrossvalidationMethod->setCurrentIndex(testMethod_);
  } else if (item >= 0) {
    testMethod_ = item;
  }
  ShowExternalLabels();
}

void TBatchAnalysisDlg::ShowExternalLabels() {
  const auto [file, var] = owner_.ExternalLabelTexts();
  // The file and variable texts show only while item 4 is selected.
  const bool external = CrossvalidationMethod->currentIndex() == 4;
  FileLabel->setText(external ? file : QString());
  VarLabel->setText(external ? var : QString());
}

void TBatchAnalysisDlg::ShowRows() {
  // Signals stay blocked during the rebuild, and the current row is restored if it still exists.
  const QSignalBlocker block(HGrid);
  const int current = HGrid->currentRow();
  HGrid->clearContents();
  // An empty rows_ still shows one blank row; DeleteClick and RearmClick skip it, since its index
  // is not below rows_.size().
  HGrid->setRowCount(std::max<int>(1, static_cast<int>(rows_.size())));
  for (size_t r = 0; r < rows_.size(); ++r) {
    const auto texts = BatchRowTexts(rows_[r].Settings);
    const int row = static_cast<int>(r);
    for (int c = 0; c < 5; ++c) HGrid->setItem(row, c, new QTableWidgetItem(ToQString(texts[size_t(c)])));
    auto* executed = new QTableWidgetItem(ToQString(rows_[r].Executed));
    // The executed cell carries the row's error message as its tooltip.
    executed->setToolTip(ToQString(rows_[r].Message));
    HGrid->setItem(row, 5, executed);
    HGrid->setItem(row, 6, new QTableWidgetItem(ToQString(rows_[r].Duration)));
  }
  if (current >= 0 && current < HGrid->rowCount()) HGrid->setCurrentCell(current, 0);
  HGrid->resizeColumnsToContents();
}

void TBatchAnalysisDlg::AddClick() {
  if (running_) return;
  // A new row has empty Executed, Message and Duration, so the next run executes it.
  rows_.push_back({Settings(), {}, {}});
  ShowRows();
}

void TBatchAnalysisDlg::DeleteClick() {
  if (running_) return;
  std::set<int> chosen;
  for (const QModelIndex& i : HGrid->selectionModel()->selectedRows()) chosen.insert(i.row());
  // With no selection, the current row is deleted instead.
  if (chosen.empty() && HGrid->currentRow() >= 0) chosen.insert(HGrid->currentRow());
  // Indexes are erased from the highest down, so earlier ones stay valid: selecting rows 1 and 3
  // erases 3, then 1.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
    if (*it < static_cast<int>(rows_.size())) rows_.erase(rows_.begin() + *it);
  HGrid->clearSelection();
  ShowRows();
}

void TBatchAnalysisDlg::RearmClick() {
  const int r = HGrid->currentRow();
  if (running_ || r < 0 || r >= static_cast<int>(rows_.size())) return;
  // Clearing Executed makes the next run execute this row again.
  rows_[size_t(r)].Executed.clear();
  ShowRows();
}

void TBatchAnalysisDlg::ShowDurationColumn() {
  // Only rows executed from now on get a duration.
  durationShown_ = true;
  HGrid->setColumnHidden(6, false);
}

bool TBatchAnalysisDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SettingsPanel && event->type() == QEvent::MouseButtonDblClick) ShowDurationColumn();
  return QDialog::eventFilter(watched, event);
}

void TBatchAnalysisDlg::StopClick() {
  // Read between rows and between feature counts; the owner is told as well.
  stop_ = true;
  owner_.BatchStop();
}

void TBatchAnalysisDlg::ShowRunning(bool running) {
  for (QPushButton* b : {AddBtn, DeleteBtn, RunBtn}) b->setVisible(!running);
  StopBtn->setVisible(running);
  // Disabling the panel keeps its settings fixed during the run.
  SettingsPanel->setEnabled(!running);
}

void TBatchAnalysisDlg::RunClick() {
  // Ignored while this dialog or the owner already runs a batch.
  if (running_ || owner_.BatchRunning()) return;
  running_ = true;
  stop_ = false;
  ShowRunning(true);
  // The batch ends and the buttons come back however the pass is left,
  // an escaping exception included.
  struct RunEnd {
    TBatchAnalysisDlg& dlg;
    bool begun = false;
    // BatchEnd runs only if BatchBegin was reached; the buttons and running_ come back on every
    // exit.
    ~RunEnd() {
      if (begun) dlg.owner_.BatchEnd();
      dlg.ShowRunning(false);
      dlg.running_ = false;
    }
  } end{*this};
  WaitCursor wait;
  owner_.BatchBegin();
  // Set only after BatchBegin returns, so a throwing BatchBegin is not paired with BatchEnd.
  end.begun = true;
  for (size_t r = 0; r < rows_.size(); ++r) {
    const auto start = ui_.SteadyNow();
    // The row is selected before the Stop check, so the grid shows where the run ended.
    HGrid->selectRow(static_cast<int>(r));
    if (stop_) break;
    // Rows that already hold a result are skipped, so a new run goes on with fresh or re-armed
    // rows.
    if (!rows_[r].Executed.empty()) continue;
    rows_[r].Executed = RunRow(rows_[r]);
    if (durationShown_)
      rows_[r].Duration = DurationText(std::chrono::duration<double>(ui_.SteadyNow() - start).count());
    ShowRows();
  }
}

std::string TBatchAnalysisDlg::RunRow(BatchRow& row) {
  // Cleared so the tooltip shows only this run's error.
  row.Message.clear();
  try {
    // If applying the settings throws, no count runs and the row is marked as an error.
    owner_.BatchApplyRow(row.Settings);
  } catch (const std::exception& e) {
    row.Message = e.what();
    return std::string(kExecutedError);
  }
  const std::string prefix = BatchPrefix(row.Settings);
  bool failed = false;
  // Every quantity from the row's text runs under the same prefix.
  for (const int count : FeatureCounts(row.Settings.Quantities)) {
    if (stop_) return std::string(kExecutedStopped);
    try {
      // A false return ends the row as stopped.
      if (!owner_.BatchRunCount(count, prefix)) return std::string(kExecutedStopped);
    } catch (const std::exception& e) {
      // The next number runs all the same; the row tells it was not clean.
      if (!failed) row.Message = e.what();
      failed = true;
    }
  }
  // A Stop seen after the last count still marks the row stopped; otherwise, any count that threw
  // makes it an error.
  if (stop_) return std::string(kExecutedStopped);
  return std::string(failed ? kExecutedError : kExecutedYes);
}

// Escape reaches the dialog through reject, so it is blocked during a run too.
void TBatchAnalysisDlg::reject() {
  // Nothing closes the dialog while its batch runs.
  if (running_) return;
  QDialog::reject();
}

void TBatchAnalysisDlg::closeEvent(QCloseEvent* event) {
  // A window close is ignored rather than accepted while a batch runs.
  if (running_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace lexi
