/*
 * Builds the Apply page and runs its commands: a Classify click reads the combo box, builds a
 * ModelApplier from the learner and source in context_, and fills ClassificationGrid from the
 * editor's text, the file list or the data file's records. Every command dereferences context_, so
 * SetContext must be given valid pointers before any click. During a run, busy_ and the learner's
 * Busy flag are raised together, so that other commands, a learning pass or the dialog's closing
 * wait. After each change, UpdateControls derives visibility and enabling from the page's state.
 * gridFromDatabase_ records that the grid holds data-file records; only then may Export write them
 * back.
 */
#include "classify/ui/ApplyModelPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "analysis/GridSaving.h"
#include "analysis/ui/ViewGridSource.h"
#include "classify/ApplyExport.h"
#include "classify/Learning.h"
#include "classify/ui/FileListDialog.h"
#include "classify/ui/LoadDocument.h"
#include "classify/ui/RunStatusRow.h"
#include "classify/ui/SaveClassDialog.h"
#include "engine/AnalysisOptions.h"
#include "engine/DataModule.h"
#include "engine/HostVariables.h"
#include "engine/Preprocess.h"
#include "engine/UiServices.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"
#include "platform/Cp1252.h"

namespace lexi {

namespace apply_model_page_impl {

// The tooltip is set only when one is given, so buttons made without one keep Qt's empty default.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& tip = {}) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

// Marks the page and the learner busy while a command pumps events, so
// that neither a learning pass nor the dialog's closing runs meanwhile.
struct BusyScope {
  bool& page;
  bool& learner;
  // Both flags become true on entry and false on exit; their earlier values are not restored.
  BusyScope(bool& p, bool& l) : page(p), learner(l) { page = learner = true; }
  ~BusyScope() { page = learner = false; }
};

// Stop in the button panel's place for a run's whole scope, on every way
// out the panel back and the meter at 0.
struct StopShown {
  ApplyModelPage& page;
  UiServices& ui;
  // Escape reaches StopClick only while this object lives, that is, only while a run is under way.
  StopShown(ApplyModelPage& p, UiServices& u) : page(p), ui(u) {
    page.ButtonPanel->hide();
    page.StopBtn->show();
    page.EscapeStop()->setEnabled(true);
  }
  // Because the restoring happens in the destructor, an exception escaping the run still brings
  // the panel back, disables Escape and resets the meter.
  ~StopShown() {
    page.EscapeStop()->setEnabled(false);
    page.StopBtn->hide();
    page.ButtonPanel->show();
    ui.ShowProgress(0);
  }
};

}  // namespace apply_model_page_impl

ApplyModelPage::ApplyModelPage(QWidget* parent) : QWidget(parent) {
  namespace impl = apply_model_page_impl;
  setObjectName("ApplyPage");
  ClassifyWhat = new QComboBox(this);
  ClassifyWhat->setObjectName("ClassifyWhat");
  // UpdateControls and ClassifyClick cast the current index straight to ClassifyWhatItem, so
  // kClassifyWhatItems must keep that enum's order.
  for (const char* item : kClassifyWhatItems) ClassifyWhat->addItem(item);
  MethodName = new QLineEdit(this);
  MethodName->setObjectName("MethodName");
  MethodName->setReadOnly(true);

  EditorPanel = new QWidget(this);
  EditorPanel->setObjectName("EditorPanel");
  RichMemo = new QTextEdit(EditorPanel);
  RichMemo->setObjectName("RichMemo");
  RichMemo->setAcceptRichText(false);
  OpenFileBtn = impl::Button(EditorPanel, "OpenFileBtn", "Open file");
  ListofFiles = new QListWidget(EditorPanel);
  ListofFiles->setObjectName("ListofFiles");
  EditListBtn = impl::Button(EditorPanel, "EditListBtn", "Edit list");
  auto* panelButtons = new QHBoxLayout;
  panelButtons->addWidget(OpenFileBtn);
  panelButtons->addWidget(EditListBtn);
  panelButtons->addStretch(1);
  auto* panel = new QVBoxLayout(EditorPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(RichMemo, 1);
  panel->addWidget(ListofFiles, 1);
  panel->addLayout(panelButtons);

  ClassificationGrid = new QTableWidget(this);
  ClassificationGrid->setObjectName("ClassificationGrid");
  // The grid's text comes only from SetHeader and SetRow, and is read back through Cell for
  // Export.
  ClassificationGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ClassificationGrid->verticalHeader()->hide();

  ClassifyBtn = impl::Button(this, "ClassifyBtn", "Classify");
  SaveBtn = impl::Button(this, "SaveBtn", "Save", "Save Classification Table");
  PrintBtn = impl::Button(this, "PrintBtn", "Print", "Document Classification Results");
  ExportBtn = impl::Button(this, "ExportBtn", "Export results");
  ButtonPanel = new QWidget(this);
  ButtonPanel->setObjectName("ButtonPanel");
  StopBtn = impl::Button(this, "StopBtn", "Stop");
  StopBtn->hide();
  // Escape stops at once while a run goes on (a button's own shortcut
  // would click only after a delay); otherwise it is the dialog's.
  escapeStop_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Only StopShown enables the shortcut, and only for the length of a run.
  escapeStop_->setEnabled(false);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Classify:", this));
  top->addWidget(ClassifyWhat);
  top->addSpacing(12);
  top->addWidget(new QLabel("Method:", this));
  top->addWidget(MethodName, 1);
  auto* buttonRow = new QHBoxLayout(ButtonPanel);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* b : {ClassifyBtn, SaveBtn, PrintBtn, ExportBtn}) buttonRow->addWidget(b);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonPanel);
  buttons->addWidget(StopBtn);
  buttons->addStretch(1);
  auto* run = new QHBoxLayout;
  const RunStatusRow status = MakeRunStatusRow(this, *run);
  StatusText = status.StatusText;
  Meter = status.Meter;
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(EditorPanel, 1);
  layout->addWidget(ClassificationGrid, 1);
  layout->addLayout(buttons);
  layout->addLayout(run);

  // Each combo change and each edit of the text re-evaluates the rules, so filling or emptying the
  // editor changes Classify's state at once.
  connect(ClassifyWhat, &QComboBox::currentIndexChanged, this, &ApplyModelPage::UpdateControls);
  connect(RichMemo, &QTextEdit::textChanged, this, &ApplyModelPage::UpdateControls);
  connect(ClassifyBtn, &QPushButton::clicked, this, &ApplyModelPage::ClassifyClick);
  connect(StopBtn, &QPushButton::clicked, this, &ApplyModelPage::StopClick);
  connect(escapeStop_, &QShortcut::activated, this, &ApplyModelPage::StopClick);
  connect(OpenFileBtn, &QPushButton::clicked, this, &ApplyModelPage::OpenFileClick);
  connect(EditListBtn, &QPushButton::clicked, this, &ApplyModelPage::EditListClick);
  connect(SaveBtn, &QPushButton::clicked, this, &ApplyModelPage::SaveClick);
  connect(PrintBtn, &QPushButton::clicked, this, &ApplyModelPage::PrintClick);
  connect(ExportBtn, &QPushButton::clicked, this, &ApplyModelPage::ExportClick);
  // Sets the initial visibility while the grid and the list are still empty.
  UpdateControls();
}

void ApplyModelPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Recomputes on every show, so the controls match the page's state when it appears.
  UpdateControls();
}

// Row 0 reads the horizontal header, and row r reads grid row r-1, so Cell(1, 1) is item (0, 1). A
// missing item or header gives an empty string.
std::string ApplyModelPage::Cell(int row, int col) const {
  if (row == 0) {
    const QTableWidgetItem* h = ClassificationGrid->horizontalHeaderItem(col);
    return h ? FromQString(h->text()) : std::string();
  }
  const QTableWidgetItem* item = ClassificationGrid->item(row - 1, col);
  return item ? FromQString(item->text()) : std::string();
}

bool ApplyModelPage::RowOneHasPrediction() const {
  // A list row for an unreadable file holds only its name, so an empty column 1 means the first
  // row has no prediction.
  return ClassificationGrid->rowCount() > 0 && !Cell(1, 1).empty();
}

void ApplyModelPage::UpdateControls() {
  ApplyPageState s;
  // currentIndex is -1 when nothing is selected; max turns that into item 0.
  s.What = static_cast<ClassifyWhatItem>(std::max(0, ClassifyWhat->currentIndex()));
  s.EditorHasLine = !RichMemo->document()->isEmpty();
  s.Files = ListofFiles->count();
  s.RowOneHasPrediction = RowOneHasPrediction();
  s.GridFromDatabase = gridFromDatabase_;
  const ApplyPageControls c = ApplyPageRules(s);
  RichMemo->setVisible(c.EditorShown);
  OpenFileBtn->setVisible(c.EditorShown);
  ListofFiles->setVisible(c.FileListShown);
  EditListBtn->setVisible(c.FileListShown);
  EditorPanel->setVisible(c.EditorPanelShown);
  ExportBtn->setVisible(c.ExportShown);
  // busy_ disables every command button during a run, on top of ApplyPageRules; Print follows
  // Save's rule.
  ClassifyBtn->setEnabled(c.ClassifyEnabled && !busy_);
  SaveBtn->setEnabled(c.SaveEnabled && !busy_);
  PrintBtn->setEnabled(c.SaveEnabled && !busy_);
  ExportBtn->setEnabled(c.ExportEnabled && !busy_);
}

std::vector<std::filesystem::path> ApplyModelPage::Files() const {
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < ListofFiles->count(); ++i) files.emplace_back(ListofFiles->item(i)->text().toStdString());
  return files;
}

void ApplyModelPage::SetFiles(const std::vector<std::filesystem::path>& files) {
  ListofFiles->clear();
  for (const auto& f : files) ListofFiles->addItem(QString::fromStdString(f.string()));
  // The file count feeds ApplyPageRules, so the controls are refreshed after the list is replaced.
  UpdateControls();
}

ConverterSettings ApplyModelPage::Converters() const {
  ConverterSettings c;
  c.SearchPath = context_.SearchPath;
  // Dereferences context_.Source; the temp folder comes from the source, and the search path,
  // time-out and progress services come from the context.
  c.TempFolder = context_.Source->Folders.tempFolder;
  c.Timeout = context_.ConverterTimeout;
  c.Ui = context_.Progress;
  return c;
}

LabelOf ApplyModelPage::ClassLabel() const {
  const ClassificationSource& src = *context_.Source;
  // The lambda holds a reference to the source, so the LabelOf stays valid only while that object
  // lives. Without variables, the raw class value is returned.
  return [&src](const std::string& value) {
    return src.Variables ? src.Variables->ValueLabelText(value, src.ClassVariable) : value;
  };
}

void ApplyModelPage::SetHeader(const std::vector<std::string>& header) {
  // The header's size fixes the column count, and SetRow drops any cells beyond it.
  ClassificationGrid->setColumnCount(static_cast<int>(header.size()));
  QStringList labels;
  for (const std::string& h : header) labels << ToQString(h);
  ClassificationGrid->setHorizontalHeaderLabels(labels);
}

void ApplyModelPage::SetRow(int row, const std::vector<std::string>& cells) {
  // Rows are 1-based, and the grid only grows: SetRow(3, ...) on a one-row grid makes three rows
  // and leaves row 2 without items.
  if (ClassificationGrid->rowCount() < row) ClassificationGrid->setRowCount(row);
  for (size_t c = 0; c < cells.size() && static_cast<int>(c) < ClassificationGrid->columnCount(); ++c)
    ClassificationGrid->setItem(row - 1, static_cast<int>(c), new QTableWidgetItem(ToQString(cells[c])));
}

void ApplyModelPage::ShowStopped(size_t done, size_t total) {
  context_.Progress->SetStatusText(StoppedStatus(done, total));
}

void ApplyModelPage::ClassifySingle(ModelApplier& applier) {
  SetHeader(ApplyHeaderRow("Document", applier.Classes(), ClassLabel()));
  const AppliedText r = applier.ClassifyTheText(FromQString(RichMemo->toPlainText()), true);
  // Stop pressed while the preprocessing routine ran: the text may have
  // been cut short.
  if (context_.Progress->StopRequested()) return ShowStopped(0, 1);
  // Row 1 is written only when the text was not cut short by a Stop.
  SetRow(1, ApplyResultRow("Open document", r, ClassLabel()));
}

void ApplyModelPage::ClassifyList(ModelApplier& applier) {
  SetHeader(ApplyHeaderRow("Document", applier.Classes(), ClassLabel()));
  const std::vector<std::filesystem::path> files = Files();
  const ConverterSettings converters = Converters();
  UiServices& ui = *context_.Progress;
  size_t done = 0;
  // Stop is checked before each file as well as after each classification; the editor serves as
  // the loading buffer for every document.
  for (; done < files.size() && !ui.StopRequested(); ++done) {
    // The name is written first, so an unreadable file still shows a row.
    const int row = static_cast<int>(done) + 1;
    // The file name goes from UTF-8 to cp1252, the encoding that Cell and ApplyResultRow deal in.
    const std::string name = cp1252::FromUtf8(files[done].filename().string());
    SetRow(row, {name});
    // A file that cannot be read keeps its name only; the next one follows.
    std::optional<AppliedText> result;
    if (LoadDocument(*RichMemo, files[done], converters))
      result = applier.ClassifyTheText(FromQString(RichMemo->toPlainText()), true);
    // Stop pressed while the preprocessing routine ran (it lets events
    // run): this document may be cut short, so its row goes; the rows
    // before it stay.
    if (ui.StopRequested()) {
      // Leaving through break skips ++done, so done counts the documents fully classified: a Stop
      // during the third of five files keeps rows 1 and 2 and reports 2 of 5.
      ClassificationGrid->setRowCount(row - 1);
      break;
    }
    if (result) SetRow(row, ApplyResultRow(name, *result, ClassLabel()));
    // With 4 files, the second finished document sets the meter to 50. ProcessEvents lets a Stop
    // click register before the next file.
    ui.ShowProgress(100.0 * static_cast<double>(row) / static_cast<double>(files.size()));
    ui.ProcessEvents();
  }
  RichMemo->clear();
  ui.ShowProgress(0);
  // done can fall short of the file count only after a Stop.
  if (done < files.size()) ShowStopped(done, files.size());
}

bool ApplyModelPage::ClassifyRecords(ModelApplier& applier) {
  const ClassificationSource& src = *context_.Source;
  // Without an open Table1 there are no records; returning false keeps Export disabled.
  if (!src.DM || !src.DM->Table1Active()) {
    context_.Ui->ShowError("The data file is not open.");
    return false;
  }
  SetHeader(ApplyHeaderRow("Record", applier.Classes(), ClassLabel(), src.ClassVariable));
  DatabaseApplyInput in;
  in.Cursor = &src.DM->Table1Cursor();
  in.TextVariables = src.TextVariables;
  in.ClassVariable = src.ClassVariable;
  if (src.Options)
    in.CodeFilter = CodeFilterOptions{src.Options->CodeFilterActive, src.Options->CodeFilterInclude,
                                      src.Options->CodeFilterList};
  in.Variables = src.Variables;
  // Records get their own Preprocessor, because ClassifyClick leaves preprocessing off in this
  // mode; it is used only when the options load and mark it active.
  Preprocessor preprocess(src.Folders, *context_.Progress);
  if (src.Options && preprocess.LoadPreprocessInfo(*src.Options) && preprocess.PreprocessInfo.Active)
    in.Preprocess = &preprocess;
  std::vector<std::vector<std::string>> rows;
  // The total is read before the run, so a partial result can be reported against it.
  const size_t total = in.Cursor->OrderCount();
  const bool complete = ClassifyDatabase(applier, in, *context_.Progress, rows);
  // The rows are collected first and then written in one pass, with the row count set to match
  // exactly.
  ClassificationGrid->setRowCount(static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) SetRow(static_cast<int>(r) + 1, rows[r]);
  if (!complete && rows.size() < total) ShowStopped(rows.size(), total);
  // The records classified before a Stop can be written too.
  return !rows.empty();
}

void ApplyModelPage::ClassifyClick() {
  // A click does nothing while a command runs here, while the learner is busy, or while there is
  // no learner.
  if (busy_ || !context_.Learner || context_.Learner->Busy) return;
  const PassRun pass(*context_.Progress, kClassificationPass);
  // If the pass does not start, nothing has been cleared yet.
  if (!pass) return;
  // Held in an optional so it can be released before the last UpdateControls, which would
  // otherwise leave every button disabled.
  std::optional<apply_model_page_impl::BusyScope> busy(std::in_place, busy_, context_.Learner->Busy);
  UpdateControls();
  const ClassificationSource& src = *context_.Source;
  const auto what = static_cast<ClassifyWhatItem>(ClassifyWhat->currentIndex());
  // Clearing first means gridFromDatabase_ stays false unless a record run yields rows.
  ClearResults();
  context_.Progress->SetStatusText("");
  try {
    // Declared first in the try, so it is destroyed last there: after the applier, the
    // preprocessor and the wait cursor, even when an exception escapes.
    const apply_model_page_impl::StopShown stop(*this, *context_.Progress);
    WaitCursor wait;
    Preprocessor preprocess(src.Folders, *context_.Progress);
    Preprocessor* active = nullptr;
    // Record mode leaves active null; ClassifyRecords sets up preprocessing from the same options.
    if (what != ClassifyWhatItem::CurrentDatabase && src.Options && preprocess.LoadPreprocessInfo(*src.Options) &&
        preprocess.PreprocessInfo.Active)
      active = &preprocess;
    ModelApplier applier(*context_.Learner, ApplySourceOf(*context_.Source, active), *context_.Progress);
    // The flag is only ever raised, never lowered, so one such Classify is enough for the main
    // window to untick lemmatization.
    if (applier.UncheckStemmingActive()) UncheckStemmingActive = true;
    switch (what) {
      case ClassifyWhatItem::SingleDocument:
        ClassifySingle(applier);
        break;
      case ClassifyWhatItem::ListOfDocuments:
        ClassifyList(applier);
        break;
      case ClassifyWhatItem::CurrentDatabase:
        gridFromDatabase_ = ClassifyRecords(applier);
        break;
    }
  } catch (const std::exception& e) {
    // Rows written before the exception stay in the grid.
    context_.Ui->ShowError(e.what());
  }
  ClassificationGrid->resizeColumnsToContents();
  // Both busy flags drop before the refresh, so the buttons come back enabled as the rules allow.
  busy.reset();
  UpdateControls();
}

void ApplyModelPage::StopClick() {
  // Outside a run, a stray Stop or Escape leaves the shared flag untouched.
  if (busy_) context_.Progress->SetStopRequested(true);
}

void ApplyModelPage::ClearResults() {
  // Setting both counts to 0 drops the items and the headers alike.
  ClassificationGrid->setRowCount(0);
  ClassificationGrid->setColumnCount(0);
  gridFromDatabase_ = false;
  UpdateControls();
}

void ApplyModelPage::OpenFileClick() {
  FileChoice choice;
  choice.caption = "Open file";
  choice.filter = OpenDocumentFilter();
  // A cancelled choice leaves the editor as it was.
  const std::optional<std::filesystem::path> file = context_.Ui->ChooseOpenFile(choice);
  if (!file) return;
  std::string error;
  if (!LoadDocument(*RichMemo, *file, Converters(), &error)) context_.Ui->ShowError(error);
  UpdateControls();
}

void ApplyModelPage::EditListClick() {
  // The shared dialog is seeded with the current list; its result replaces the list only on
  // Accept.
  TFileListDlg& dlg = *context_.FileList;
  dlg.SetFiles(Files());
  if (dlg.exec() == QDialog::Accepted) SetFiles(dlg.Files());
  UpdateControls();
}

void ApplyModelPage::SaveClick() {
  const ViewGridSource grid(*ClassificationGrid);
  context_.SaveInfo->SaveTableToDisk(true, "Save Classification Table", grid);
  UpdateControls();
}

void ApplyModelPage::PrintClick() {
  // An empty grid prints nothing.
  if (ClassificationGrid->rowCount() == 0) return;
  PrintTheGrid(*context_.Ui, PrintTitle, "Document Classification Results",
               GridPrintSourceOf(*ClassificationGrid, GridKind::Other));
  UpdateControls();
}

void ApplyModelPage::ExportClick() {
  const ClassificationSource& src = *context_.Source;
  // Export needs a grid filled from records and a data module, with neither the page nor the
  // learner busy.
  if (!gridFromDatabase_ || !src.DM || busy_ || context_.Learner->Busy) return;
  TSaveClassDlg dlg(*context_.Ui, src.ClassVariable, this);
  if (dlg.exec() != QDialog::Accepted) return;
  PredictionChoice choice;
  choice.SavePredicted = dlg.SavePredicted->isChecked();
  choice.VarName = FromQString(dlg.VarName->text());
  choice.SaveScores = dlg.SaveScores->isChecked();
  choice.Prefix = FromQString(dlg.VarPrefix->text());
  PredictionRows rows;
  // Record number in column 0, prediction in column 1, scores from column 2: with 6 columns,
  // classes is 3 and columns 2 to 4 are read.
  const int classes = ClassificationGrid->columnCount() - 3;
  // The class labels come from the header, row 0 of Cell.
  for (int c = 0; c < classes; ++c) rows.ClassLabels.push_back(Cell(0, c + 2));
  for (int r = 1; r <= ClassificationGrid->rowCount(); ++r) {
    // A record cell that does not start with digits gives 0.
    rows.Records.push_back(static_cast<uint32_t>(std::strtoul(Cell(r, 0).c_str(), nullptr, 10)));
    rows.Predicted.push_back(Cell(r, 1));
    std::vector<std::string> scores;
    for (int c = 0; c < classes; ++c) scores.push_back(Cell(r, c + 2));
    rows.Scores.push_back(std::move(scores));
  }
  PredictionTarget target;
  target.DM = src.DM;
  target.DataFileName = src.DataFileName;
  target.IndexFileName = src.IndexFileName;
  target.TextVariables = src.TextVariables;
  target.CrossVariables = src.CrossVariables;
  target.WeightVariable = src.WeightVariable;
  target.ClassVariable = src.ClassVariable;
  target.Variables = src.Variables;
  target.ApplyCategoryFilter = src.ApplyCategoryFilter;
  target.ReloadVariables = src.ReloadVariables;
  {
    // The inner block ends the pass, the busy flags and the wait cursor before the final
    // UpdateControls.
    const PassRun pass(*context_.Progress, kClassificationPass);
    if (!pass) return;
    const apply_model_page_impl::BusyScope busy(busy_, context_.Learner->Busy);
    WaitCursor wait;
    ExportPredictions(target, choice, rows, *context_.Progress);
  }
  UpdateControls();
}

}  // namespace lexi
