/*
 * Builds the three tabs and the sub-dialogs, then FormCreate fills the dialog with the
 * feature-by-class matrix and its statistics before it is shown. A Run goes from RunClick through
 * RunPass to the learner and on to Results, and EndPass then puts the controls back. The flags
 * running_, batchRunning_ and learner_.Busy together block a new run, closing, and the work done
 * on activation. testMethod_ holds the validation item in force; item 4 means the external data
 * chosen in the split dialog and kept in external_. The options-file settings are read at the
 * first activation and written by the destructor.
 */
#include "classify/ui/ClassificationDialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cstdlib>
#include <exception>

#include "analysis/GridSaving.h"
#include "analysis/ui/ViewGridSource.h"
#include "classify/ui/ApplyModelPage.h"
#include "classify/ui/BatchAnalysisDialog.h"
#include "classify/ui/ClassificationResults.h"
#include "classify/ui/FeatureTableModel.h"
#include "classify/ui/FileListDialog.h"
#include "classify/ui/HistoryPage.h"
#include "classify/ui/LearnTestPage.h"
#include "classify/ui/SaveClassDialog.h"
#include "classify/ui/SelectFeaturesDialog.h"
#include "classify/ui/SelectFeaturesPage.h"
#include "classify/ui/SplitDialog.h"
#include "engine/Preprocess.h"
#include "engine/ui/ColumnFont.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace classification_dialog_impl {

// The "Contrast all" message: one line per class whose TAB columns line up
// only in a fixed-width font.
void ShowContrastMessage(QWidget* parent, const std::string& text) {
  // The box lives on the stack and exec blocks until OK, so the memo and buttons parented to it
  // are freed when the function returns.
  QDialog box(parent);
  box.setObjectName("ContrastMessage");
  box.setWindowTitle("Contrast all");
  auto* memo = new QPlainTextEdit(&box);
  memo->setObjectName("ContrastText");
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  const QFont fixed = ColumnFont();
  memo->setFont(fixed);
  // Each tab stop is twelve widths of the digit 0 in the fixed font, so every TAB column starts at
  // the same place on every line.
  memo->setTabStopDistance(QFontMetricsF(fixed).horizontalAdvance(QLatin1Char('0')) * 12);
  memo->setPlainText(ToQString(text));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(memo);
  layout->addWidget(buttons);
  box.resize(560, 300);
  box.exec();
}

}  // namespace classification_dialog_impl

// The order matters: BuildWindow creates LearnPage, whose Meter and StatusText dialogUi_ needs,
// and Results needs dialogUi_, PageControl and LearnPage.
TClassificationDlg::TClassificationDlg(ClassificationSource source, UiServices& ui, TSaveInfoDlg& saveInfo,
                                       QWidget* parent)
    : QDialog(parent), source_(std::move(source)), ui_(ui), saveInfo_(saveInfo) {
  BuildWindow();
  dialogUi_ = std::make_unique<DialogUiServices>(ui_, LearnPage->Meter, LearnPage->StatusText);
  Results = std::make_unique<ClassificationResults>(
      ResultsContext{source_.ClassVariable, source_.Variables, source_.DataFileName, source_.TextVariables}, ui_,
      *dialogUi_, saveInfo_, source_.SaveChartDialog1 ? *source_.SaveChartDialog1 : defaultChartDialog_,
      *PageControl, *LearnPage);
  FileListDlg = new TFileListDlg(this);
  SelectFeaturesDlg = new TSelectFeaturesDlg(this);
  // With no text variables, the split dialog gets an empty first text.
  const std::string firstText = source_.TextVariables.empty() ? std::string() : source_.TextVariables.front();
  SplitDlg = new TSplitDlg(ui_, source_.DataFileName, firstText, source_.ClassVariable, this);
  BatchDlg = new TBatchAnalysisDlg(*this, ui_, this);
  // The learner starts with the settings the page shows before any change handler has fired.
  learner_.ChangeSettings(LearnPage->Settings());
  // The batch experiments are switched on here: they drive this dialog.
  Results->History->ExperimentBtn->setEnabled(true);
  connect(Results->History->ExperimentBtn, &QPushButton::clicked, this, &TClassificationDlg::ExperimentClick);
  // The PATH environment value, or an empty string when it is unset, goes into the Apply page's
  // context.
  const char* path = std::getenv("PATH");
  applyUi_ = std::make_unique<DialogUiServices>(ui_, ApplyPage->Meter, ApplyPage->StatusText);
  ApplyPage->SetContext({&learner_, &source_, &ui_, applyUi_.get(), &saveInfo_, FileListDlg, path ? path : ""});
}

// Settings are written on destruction; SaveClassifierSettings does nothing when they were never
// read or the read was skipped.
TClassificationDlg::~TClassificationDlg() { SaveClassifierSettings(); }

void TClassificationDlg::BuildWindow() {
  setWindowTitle("Automated Text Classification ");
  setObjectName("ClassificationDlg");
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  FeaturesPage = new SelectFeaturesPage(PageControl);
  LearnPage = new LearnTestPage(PageControl);
  ApplyPage = new ApplyModelPage(PageControl);
  PageControl->addTab(FeaturesPage, "Select Features");
  PageControl->addTab(LearnPage, " Learn && Test ");
  PageControl->addTab(ApplyPage, " Apply ");
  // The Apply tab stays disabled until a pass leaves a model; EndPass and BatchEnd enable it.
  EnableApplyPage(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button goes through reject, so it has no effect while a pass or a batch runs.
  connect(buttons, &QDialogButtonBox::rejected, this, &TClassificationDlg::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  layout->addWidget(buttons);
  resize(860, 620);

  connect(FeaturesPage->SelectBtn, &QPushButton::clicked, this, &TClassificationDlg::SelectClick);
  connect(FeaturesPage->SavePredictorsBtn, &QPushButton::clicked, this, &TClassificationDlg::SavePredictorsClick);
  connect(FeaturesPage->ContrastAllItem, &QAction::triggered, this, &TClassificationDlg::ContrastAllClick);
  // The menu item does nothing until SetDragEditorOpener has given an opener.
  connect(FeaturesPage->DragDropItem, &QAction::triggered, this, [this] {
    if (dragEditor_) dragEditor_(*FeaturesPage->LGrid);
  });
  LearnTestPage& p = *LearnPage;
  connect(p.RunBtn, &QPushButton::clicked, this, &TClassificationDlg::RunClick);
  connect(p.ExportBtn, &QPushButton::clicked, this, &TClassificationDlg::ExportClick);
  // A method change also shows that method's options before the settings are pushed.
  connect(p.ClassificationMethodList, &QComboBox::currentIndexChanged, this, &TClassificationDlg::MethodChange);
  connect(p.NbKNN, &QSpinBox::valueChanged, this, &TClassificationDlg::SettingsChange);
  connect(p.LearnUsing, &QComboBox::currentIndexChanged, this, &TClassificationDlg::SettingsChange);
  connect(p.isIDF, &QComboBox::currentIndexChanged, this, &TClassificationDlg::isIDFChange);
  connect(p.CrossvalidationMethod, &QComboBox::currentIndexChanged, this,
          &TClassificationDlg::CrossvalidationMethodChange);
}

bool TClassificationDlg::FormCreate() {
  // The main window's services are used when the source brings them, otherwise the dialog's own.
  UiServices& main = source_.MainUi ? *source_.MainUi : ui_;
  const CrosstabTable* matrix =
      OccurrenceMatrixFor(*source_.Crosstab, source_.Choices, *source_.KeywordFreqList);
  if (!matrix) {
    // When the pass cannot begin, FormCreate fails just as it does on Stop, and the dialog is not
    // shown.
    const PassRun pass(main, kClassificationPass);
    if (!pass) return false;
    main.SetStopButtonVisible(true);
    FeatureClassMatrix built =
        BuildFeatureClassMatrix(*source_.Store, source_.Crosstab->Groups, *source_.KeywordFreqList, &main);
    main.SetStopButtonVisible(false);
    main.ShowProgress(0);
    // A stopped walk saw only part of the cases: its statistics would be
    // wrong for the file, so the dialog does not open on them.
    if (built.Stopped) return false;
    // The dialog owns the built matrix, so the pointer handed to the selection stays valid while
    // the dialog lives.
    ownMatrix_ = std::move(built.Matrix);
    matrix = ownMatrix_.get();
  }
  FeatureClassInput input = FeatureInputFor(*source_.KeywordFreqList, *source_.Crosstab, source_.Variables,
                                            source_.ClassVariable, source_.ValidCases, matrix);
  selection_ = std::make_unique<FeatureSelection>(std::move(input), &main);
  main.ShowProgress(0);
  // The weights follow the weighting box; isIDFChange and ApplyClassifierSettings recompute them
  // in the same way.
  weights_ = selection_->Weights(static_cast<FeatureWeighting>(LearnPage->Settings().Weighting));
  FeaturesPage->SetSelection(selection_.get());
  return true;
}

void TClassificationDlg::EnableSettings(bool enabled) {
  LearnPage->SettingsPanel->setEnabled(enabled);
  FeaturesPage->SelectBtn->setEnabled(enabled);
  // The selection a pass learns from stays as shown until it ends: the
  // grid's clicks and its menu wait too.
  FeaturesPage->LGrid->setEnabled(enabled);
}

void TClassificationDlg::EnableApplyPage(bool enabled) {
  PageControl->setTabEnabled(PageControl->indexOf(ApplyPage), enabled);
}

bool TClassificationDlg::UncheckStemmingActive() const {
  // Either the learner's external test or the Apply page may have failed to load the lemmatizer.
  return learner_.UncheckStemmingActive || ApplyPage->UncheckStemmingActive;
}

// Every box change pushes the page's settings plus testMethod_ to the learner, then rechecks
// whether the export still matches the learned model.
void TClassificationDlg::SettingsChange() {
  learner_.ChangeSettings(CurrentLearnSettings());
  UpdateExportBtn();
}

void TClassificationDlg::MethodChange() {
  LearnPage->ShowMethodOptions();
  SettingsChange();
}

void TClassificationDlg::isIDFChange() {
  // Before FormCreate has made a selection, only the settings are pushed.
  if (selection_) weights_ = selection_->Weights(static_cast<FeatureWeighting>(LearnPage->Settings().Weighting));
  SettingsChange();
}

// Item 4 opens the split dialog. On a cancel, the box goes back to testMethod_ with its signals
// blocked, so this handler is not re-entered. Example: with testMethod_ 1, choosing 4 and
// cancelling shows item 1 again and keeps 1.
void TClassificationDlg::CrossvalidationMethodChange(int item) {
  if (item == 4) {
    // The previous file and choice stay when the choice is cancelled.
    if (SplitDlg->exec() == QDialog::Accepted) {
      external_.Table = SplitDlg->Table();
      external_.TextField = SplitDlg->TextField();
      external_.ClassField = SplitDlg->ClassField();
      testMethod_ = 4;
    } else {
      const QSignalBlocker block(LearnPage->CrossvalidationMethod);
      LearnPage->CrossvalidationMethod->setCurrentIndex(testMethod_);
    }
    // Relearning is asked for after the external choice, whether it was accepted or cancelled.
    learner_.RequestRetrain();
  } else if (item >= 0) {
    testMethod_ = item;
  }
  ShowExternalLabels();
  SettingsChange();
}

void TClassificationDlg::ShowExternalLabels() {
  const bool external = testMethod_ == 4;
  LearnPage->FileLabel->setText(external ? ToQString(ExternalFileLabel(external_.Table)) : QString());
  LearnPage->VarLabel->setText(external ? ToQString(ExternalVarLabel(external_.TextField, external_.ClassField))
                                        : QString());
}

LearnInput TClassificationDlg::MakeLearnInput() {
  LearnInput in;
  in.Store = source_.Store;
  in.KeywordFreqList = source_.KeywordFreqList;
  in.ClassVariable = source_.ClassVariableIndex - 2;
  in.ValidCases = source_.ValidCases;
  in.FeatureWeights = weights_;
  // selection_ must exist here; RunClick refuses to run without it.
  in.Selected = selection_->SelectedByFeature();
  in.Ui = dialogUi_.get();
  // The learner gets the external source only when the test method is external; otherwise it gets
  // null.
  in.External = testMethod_ == 4 ? &external_ : nullptr;
  return in;
}

void TClassificationDlg::RunClick() {
  // A click that arrives while anything else uses the learner beeps and is dropped, not queued.
  if (running_ || learner_.Busy || !selection_ || batchRunning_) {
    ui_.Beep();
    return;
  }
  try {
    RunPass();
  } catch (const std::exception& e) {
    ui_.ShowError(e.what());
  }
}

bool TClassificationDlg::RunPass() {
  // running_ is set first, so reject, close and activation ignore their events for the whole pass.
  running_ = true;
  EnableSettings(false);
  EnableApplyPage(false);
  ApplyPage->ClearResults();
  bool completed = false;
  try {
    // The learner takes the boxes' current settings before the input is built.
    SettingsChange();
    LearnInput in = MakeLearnInput();
    // The external texts are read as the count reads case texts, through
    // the preprocessing routine in force.
    Preprocessor preprocess(source_.Folders, *dialogUi_);
    external_.Dictionary = source_.Dictionary;
    external_.Options = source_.Options;
    external_.ProgramFolder = source_.Folders.programFolder;
    external_.AllWordsAreKeywords = source_.AllWordsAreKeywords;
    external_.Preprocess = nullptr;
    // Preprocessing applies only to an external test, when options exist and their preprocessing
    // info loads and is active.
    if (in.External && source_.Options && preprocess.LoadPreprocessInfo(*source_.Options) &&
        preprocess.PreprocessInfo.Active)
      external_.Preprocess = &preprocess;
    std::optional<TestResult> result = learner_.Run(in);
    external_.Preprocess = nullptr;
    // An empty result means Stop ended the pass: lastResult_ keeps the previous test, and RunPass
    // returns false.
    if (result) {
      Results->ShowTestResult(*result, {selection_->SelectionLabel(), selection_->HandEdited(),
                                        FromQString(LearnPage->CrossvalidationMethod->itemText(testMethod_))},
                              &external_, learner_.Quiet);
      lastResult_ = std::move(result);
      completed = true;
    }
  } catch (...) {
    external_.Preprocess = nullptr;
    EndPass();
    throw;
  }
  EndPass();
  return completed;
}

void TClassificationDlg::EndPass() {
  // The meter tells a run in progress: it goes back to 0 when the run ends.
  dialogUi_->ShowProgress(0);
  learner_.Busy = false;
  running_ = false;
  // During a batch the settings stay locked between passes; BatchEnd unlocks them.
  EnableSettings(!batchRunning_);
  if (learner_.ModelReady())
    ApplyPage->MethodName->setText(LearnPage->ClassificationMethodList->itemText(learner_.LearnedSettings().Method));
  EnableApplyPage(learner_.ModelReady() && !batchRunning_);
  UpdateExportBtn();
}

void TClassificationDlg::SelectClick() {
  if (!selection_) return;
  const LearnSettings s = LearnPage->Settings();
  SelectFeaturesDlg->Prepare(selection_->Input().FeatureCount(),
                             FromQString(LearnPage->ClassificationMethodList->itemText(s.Method)));
  // A selection accepted while a pass runs is dropped.
  if (SelectFeaturesDlg->exec() == QDialog::Accepted && !running_) {
    selection_->SelectFeatures(SelectFeaturesDlg->Criteria());
    FeaturesPage->RowsChanged();
  }
  // Relearning is asked for even when the dialog was cancelled.
  learner_.RequestRetrain();
}

void TClassificationDlg::SavePredictorsClick() {
  // The grid is saved as the view shows it.
  const ViewGridSource grid(*FeaturesPage->LGrid);
  saveInfo_.SaveTableToDisk(true, "Save predictors table", grid);
}

void TClassificationDlg::ContrastAllClick() {
  if (!selection_) return;
  const std::string message = selection_->ContrastAll();
  classification_dialog_impl::ShowContrastMessage(this, message);
  // The feature grid is refreshed after the message is closed.
  FeaturesPage->RowsChanged();
}

void TClassificationDlg::reject() {
  // Nothing closes the dialog while a pass or a batch uses it.
  if (running_ || learner_.Busy || batchRunning_) return;
  QDialog::reject();
}

bool TClassificationDlg::event(QEvent* event) {
  // LoadClassifierSettings reads only once, so later activations only ask for relearning; nothing
  // happens while a pass or batch runs.
  if (event->type() == QEvent::WindowActivate && !running_ && !batchRunning_) {
    learner_.RequestRetrain();
    LoadClassifierSettings();
  }
  return QDialog::event(event);
}

void TClassificationDlg::closeEvent(QCloseEvent* event) {
  // A window close is ignored under the same conditions as reject.
  if (running_ || learner_.Busy || batchRunning_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TClassificationDlg::SetDragEditorOpener(std::function<void(const QTableView&)> open) {
  dragEditor_ = std::move(open);
  // The menu item is enabled only for a non-empty function.
  FeaturesPage->DragDropItem->setEnabled(static_cast<bool>(dragEditor_));
}

}  // namespace lexi
