/*
 * A keyword retrieval dialog with two tabs: Criterion, holding keyword lists, two variable
 * filters, the unit and index search; and Results, holding the hit grid over Result.Grid, a text
 * pane and the coding controls. Almost every control change ends in CheckButtons. It gathers the
 * controls into a RetrievalControlState, gets a RetrievalButtons from lexi::CheckButtons, and
 * applies the visibility, enabled states, spin limits and value editors that come back. filling_
 * is the shared guard: while the dialog fills or adjusts controls itself, their change signals
 * must not rerun CheckButtons or rewrite criteria. Each filler saves and restores the previous
 * value. showEvent sets up coding and then FormActivate, which consumes any pending retrieval
 * request.
 */
#include "analysis/ui/KeywordRetrieveDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/RetrievalReport.h"
#include "analysis/ui/CheckComboBox.h"
#include "analysis/ui/CodeTreeBox.h"
#include "analysis/ui/HitTableModel.h"
#include "analysis/ui/ReportDialog.h"
#include "engine/CaseText.h"
#include "engine/TokenizerSetup.h"
#include "engine/UiHelpers.h"
#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"
#include "platform/Cp1252.h"
#include "platform/RtfWriter.h"

namespace lexi {

namespace keyword_retrieve_dialog {

QPushButton* Button(QWidget* parent, const char* caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// Creates a named combo box holding the given items, with the first item current.
QComboBox* Box(QWidget* parent, QStringList items, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems(items);
  return box;
}

CheckComboBox* CheckList(QWidget* parent, const char* name) {
  auto* box = new CheckComboBox(parent);
  box->setObjectName(name);
  box->setMinimumWidth(180);
  return box;
}

// Enabled value controls are white, disabled ones take the button face.
void SetValueControlEnabled(QWidget* w, bool enabled) {
  w->setEnabled(enabled);
  QPalette p = w->palette();
  p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
  w->setPalette(p);
}

}  // namespace keyword_retrieve_dialog

TKeywordRetrieveDlg::TKeywordRetrieveDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("KeywordRetrieveDlg");
  setWindowTitle("Keyword retrieval");
  auto* layout = new QVBoxLayout(this);
  CRNotebook = new QTabWidget(this);
  CRNotebook->setObjectName("CRNotebook");
  CRNotebook->addTab(BuildCriterionPage(), "Criterion");
  CRNotebook->addTab(BuildResultsPage(), "Results");
  // The Results tab starts disabled.
  CRNotebook->setTabEnabled(1, false);
  layout->addWidget(CRNotebook, 1);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  Panel1 = new QLabel(StatusBar);
  Panel1->setObjectName("Panel1");
  Gauge1 = new QProgressBar(StatusBar);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setRange(0, 100);
  Gauge1->setMaximumWidth(200);
  StatusBar->addWidget(Panel1);
  StatusBar->addPermanentWidget(Gauge1);
  Panel1->hide();
  Gauge1->hide();
  layout->addWidget(StatusBar);
  // Needs the widgets the criterion page has just created.
  WireCriterionControls();
  // Changing the page shows the grid's sort indicator again.
  connect(CRNotebook, &QTabWidget::currentChanged, this,
          [this] { HitGrid->horizontalHeader()->setSortIndicatorShown(true); });
  resize(760, 560);
}

TKeywordRetrieveDlg::~TKeywordRetrieveDlg() {
  // The grid lets go of the model before the hits it shows are freed.
  HitGrid->setModel(nullptr);
  delete model_;
  delete report_;
}

void TKeywordRetrieveDlg::SetHost(Host host) { host_ = std::move(host); }

// ---- The pages ----

QWidget* TKeywordRetrieveDlg::BuildCriterionPage() {
  using namespace keyword_retrieve_dialog;
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* keywords = new QGroupBox("Keywords", page);
  auto* g = new QGridLayout(keywords);
  RetrieveIf = Box(keywords, {"Include at least", "No keyword"}, "RetrieveIf");
  // No "If:" choice at first; FormActivate gives index 0 a default. Index 1 ("No keyword") maps to
  // NoKeyword in CheckButtons and Request.
  RetrieveIf->setCurrentIndex(-1);
  SpinNbCat = new QSpinBox(keywords);
  SpinNbCat->setObjectName("SpinNbCat");
  SpinNbCat->setRange(1, 9);
  KeywordListLabel = new QLabel("of these keywords:", keywords);
  KeywordList = CheckList(keywords, "KeywordList");
  Button1 = Button(keywords, "More \xC2\xBB", "Button1");
  // A hidden flag for whether the second keyword row is shown; Button1Click toggles it and
  // CheckButtons reads it.
  IsSecond = new QCheckBox(keywords);
  IsSecond->setObjectName("IsSecond");
  IsSecond->hide();
  g->addWidget(new QLabel("If:", keywords), 0, 0);
  g->addWidget(RetrieveIf, 0, 1);
  g->addWidget(SpinNbCat, 0, 2);
  g->addWidget(KeywordListLabel, 0, 3);
  g->addWidget(KeywordList, 0, 4);
  g->addWidget(Button1, 0, 5);
  // The item order must match RetrievalBoolean, because Request casts the index to it and
  // CheckButtons sets the index from RetrievalBoolean::Or.
  TheBoolean = Box(keywords, {"And ", "Or", "Not"}, "TheBoolean");
  SpinNbCat2 = new QSpinBox(keywords);
  SpinNbCat2->setObjectName("SpinNbCat2");
  SpinNbCat2->setRange(1, 9);
  CodeList2Label = new QLabel("of these keywords:", keywords);
  CodeList2 = CheckList(keywords, "CodeList2");
  g->addWidget(TheBoolean, 1, 1);
  g->addWidget(SpinNbCat2, 1, 2);
  g->addWidget(CodeList2Label, 1, 3);
  g->addWidget(CodeList2, 1, 4);
  g->setColumnStretch(4, 1);
  v->addWidget(keywords);
  v->addWidget(BuildVariablePanel());

  auto* bottom = new QGridLayout;
  VarList = CheckList(page, "VarList");
  bottom->addWidget(new QLabel("Variables in report", page), 0, 0);
  bottom->addWidget(VarList, 0, 1);
  // The item order must match RetrievalUnit, which Request and FormActivate convert to and from
  // the index.
  RetrieveWhat = Box(page, {"Documents", "Paragraphs", "Sentences"}, "RetrieveWhat");
  RetrieveWhat->setCurrentIndex(-1);
  bottom->addWidget(new QLabel("Retrieve:", page), 1, 0);
  bottom->addWidget(RetrieveWhat, 1, 1);
  isIndexSearch = new QCheckBox("Index Search", page);
  isIndexSearch->setObjectName("isIndexSearch");
  isIndexSearch->setChecked(true);
  bottom->addWidget(isIndexSearch, 2, 1);
  RetrieveBtn = Button(page, "&Search", "RetrieveBtn");
  bottom->addWidget(RetrieveBtn, 2, 2);
  bottom->setColumnStretch(1, 1);
  v->addLayout(bottom);
  v->addStretch(1);
  return page;
}

QWidget* TKeywordRetrieveDlg::BuildVariablePanel() {
  using namespace keyword_retrieve_dialog;
  auto* box = new QGroupBox("Variable filtering");
  auto* g = new QGridLayout(box);
  // Builds criterion 1 in grid row 0 and criterion 2 in row 2, with Bool2 between them in row 1.
  // The three value editors share one cell, and ShowEditors makes one visible.
  for (int c = 1; c <= 2; ++c) {
    auto* var = Box(box, {}, c == 1 ? "Var1" : "Var2");
    auto* op = Box(box, {}, c == 1 ? "Operator1" : "Operator2");
    auto* value = new QLineEdit(box);
    value->setObjectName(c == 1 ? "Criteria1" : "Criteria2");
    auto* labels = CheckList(box, c == 1 ? "ValueList1" : "ValueList2");
    auto* date = new QDateEdit(QDate::currentDate(), box);
    date->setObjectName(c == 1 ? "Date1" : "Date2");
    date->setCalendarPopup(true);
    date->setDisplayFormat("yyyy-MM-dd");
    const int row = c == 1 ? 0 : 2;
    g->addWidget(var, row, 0);
    g->addWidget(op, row, 1);
    auto* values = new QHBoxLayout;
    values->addWidget(value);
    values->addWidget(labels);
    values->addWidget(date);
    g->addLayout(values, row, 2);
    (c == 1 ? Var1 : Var2) = var;
    (c == 1 ? Operator1 : Operator2) = op;
    (c == 1 ? Criteria1 : Criteria2) = value;
    (c == 1 ? ValueList1 : ValueList2) = labels;
    (c == 1 ? Date1 : Date2) = date;
    // The "tag" property marks which criterion each widget belongs to; Bool2 is tagged 2 because
    // it goes with the second criterion.
    for (QWidget* w : std::initializer_list<QWidget*>{var, op, value, labels, date}) w->setProperty("tag", c);
    labels->hide();
    date->hide();
  }
  Bool2 = Box(box, {"AND", "OR"}, "Bool2");
  Bool2->setProperty("tag", 2);
  g->addWidget(Bool2, 1, 0);
  g->setColumnStretch(2, 1);
  return box;
}

QWidget* TKeywordRetrieveDlg::BuildResultsPage() {
  using namespace keyword_retrieve_dialog;
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* split = new QSplitter(Qt::Vertical, page);
  HitGrid = new QTableView(split);
  HitGrid->setObjectName("HitGrid");
  // The model holds a reference to Result.Grid, so the grid changes in place and Refill makes the
  // view show it.
  model_ = new HitTableModel(Result.Grid, this);
  HitGrid->setModel(model_);
  HitGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HitGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  HitGrid->setWordWrap(true);
  HitGrid->verticalHeader()->hide();
  RecMemo = new QTextEdit(split);
  RecMemo->setObjectName("RecMemo");
  RecMemo->setReadOnly(true);
  RecMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  v->addWidget(split, 1);
  auto* buttons = new QHBoxLayout;
  CodeLabel = new QLabel("CODE:", page);
  CodeLabel->setObjectName("CodeLabel");
  CodeList = new CodeTreeBox(page);
  CodeList->setObjectName("CodeList");
  CodeList->setMinimumWidth(160);
  CodeBtn = Button(page, "Code selected hit", "CodeBtn");
  codeallbtn = Button(page, "Code all hits", "codeallbtn");
  DelBtn = Button(page, "Delete hit from the list", "DelBtn");
  ReportBtn = Button(page, "Create retrieved segments report", "ReportBtn");
  isMultiLines = new QCheckBox("Multilines grid", page);
  isMultiLines->setObjectName("isMultiLines");
  isMultiLines->setChecked(true);
  SaveBtn = Button(page, "Save", "SaveBtn");
  SaveBtn->setToolTip("Save the text as an RTF document");
  // The code controls are enabled once the data file's codes are loaded.
  for (QWidget* w : std::initializer_list<QWidget*>{CodeLabel, CodeList, CodeBtn, codeallbtn}) w->setEnabled(false);
  for (QWidget* w :
       std::initializer_list<QWidget*>{CodeLabel, CodeList, CodeBtn, codeallbtn, DelBtn, ReportBtn, isMultiLines, SaveBtn})
    buttons->addWidget(w);
  buttons->addStretch(1);
  v->addLayout(buttons);

  MemoMenu = new QMenu(this);
  MemoMenu->setObjectName("MemoMenu");
  Cut1 = MemoMenu->addAction("Cut", RecMemo, &QTextEdit::cut);
  Copy1 = MemoMenu->addAction("Copy", RecMemo, &QTextEdit::copy);
  Paste1 = MemoMenu->addAction("Paste", RecMemo, &QTextEdit::paste);
  MemoMenu->addSeparator();
  ToCategorization =
      MemoMenu->addAction("To &Categorization dictionary...", this, [this] { ToCategorizationClick(); });
  ToExclusion = MemoMenu->addAction("To &Exclusion list...", this, [this] { ToExclusionClick(); });
  ToKwic = MemoMenu->addAction("&Key-Word-In-Context", this, [this] { ToKwicClick(); });
  connect(RecMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupMemoMenu(at); });
  connect(HitGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // Selection changes made while the dialog is filling do not load a hit.
            if (!filling_ && current.isValid()) HitGridSelectCell(current.row());
          });
  // Rechecks the buttons because a blank code text disables the coding buttons.
  connect(CodeList, &CodeTreeBox::CodeChosen, this, [this] { CheckButtons(); });
  connect(CodeBtn, &QPushButton::clicked, this, [this] { CodeBtnClick(); });
  connect(codeallbtn, &QPushButton::clicked, this, [this] { codeallbtnClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
  connect(ReportBtn, &QPushButton::clicked, this, [this] { ReportBtnClick(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
  connect(isMultiLines, &QCheckBox::toggled, this, [this] { isMultiLinesClick(); });
  connect(HitGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitRows(); });
  return page;
}

void TKeywordRetrieveDlg::WireCriterionControls() {
  // Shared handler for the controls whose only effect is a button recheck.
  auto check = [this] {
    if (!filling_) CheckButtons();
  };
  connect(RetrieveIf, &QComboBox::currentIndexChanged, this, check);
  connect(SpinNbCat, &QSpinBox::valueChanged, this, check);
  connect(SpinNbCat2, &QSpinBox::valueChanged, this, check);
  connect(TheBoolean, &QComboBox::currentIndexChanged, this, check);
  connect(KeywordList, &CheckComboBox::CheckedChanged, this, check);
  connect(CodeList2, &CheckComboBox::CheckedChanged, this, check);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(RetrieveBtn, &QPushButton::clicked, this, [this] { RetrieveBtnClick(); });
  for (int c = 1; c <= 2; ++c) {
    const CriterionControls k = Criterion(c);
    connect(k.Var, &QComboBox::currentIndexChanged, this, [this, c] {
      if (filling_) return;
      Var1Change(c);
      CheckButtons();
    });
    connect(k.Operator, &QComboBox::currentIndexChanged, this, [this, c] {
      if (!filling_) OperatorChange(c);
    });
    // Passes true so the button logic knows the change came from typing in the value box.
    connect(k.Criteria, &QLineEdit::textChanged, this, [this] {
      if (!filling_) CheckButtons(true);
    });
    // The date picker and label list both write into the Criteria line edit, whose text is the
    // criterion value that CriterionOf reads whichever editor is shown. k holds widget pointers,
    // so capturing it by value is enough.
    connect(k.Date, &QDateEdit::dateChanged, this, [this, k](const QDate& d) {
      if (filling_) return;
      k.Criteria->setText(ToQString(DateCriterionValue(d.year(), d.month(), d.day())));
    });
    connect(k.ValueList, &CheckComboBox::CheckedChanged, this, [this, k] {
      if (filling_) return;
      k.Criteria->setText(ToQString(CheckedLabelsValue(FromQString(k.ValueList->CheckedText()))));
    });
  }
  connect(Bool2, &QComboBox::currentIndexChanged, this, check);
}

TKeywordRetrieveDlg::CriterionControls TKeywordRetrieveDlg::Criterion(int criterion) const {
  // Any criterion number other than 1 gives the second row.
  if (criterion == 1) return {Var1, Operator1, Criteria1, ValueList1, Date1};
  return {Var2, Operator2, Criteria2, ValueList2, Date2};
}

// ---- Keyword lists and activation ----

void TKeywordRetrieveDlg::GetCodes() {
  if (!host_.State) return;
  // The checked keywords are saved before both lists are refilled, and only names still present in
  // KeywordFreqList are checked again.
  const std::vector<std::string> checked1 = KeywordList->CheckedItems();
  const std::vector<std::string> checked2 = CodeList2->CheckedItems();
  if (host_.State->RecountNeeded && host_.CompileDictionaries) {
    const WaitCursor hourglass;
    host_.CompileDictionaries();
  }
  std::vector<std::string> names;
  const FastStringList& keywords = host_.State->KeywordFreqList;
  for (int i = 0; i < keywords.Count(); ++i) names.push_back(keywords.Strings(i));
  // Keeps an outer caller's filling_ value instead of clearing it.
  const bool was = filling_;
  filling_ = true;
  for (auto [list, checked] : {std::pair{KeywordList, &checked1}, std::pair{CodeList2, &checked2}}) {
    list->SetItems(names);
    for (size_t i = 0; i < names.size(); ++i)
      if (std::find(checked->begin(), checked->end(), names[i]) != checked->end()) list->SetChecked(int(i), true);
  }
  filling_ = was;
}

void TKeywordRetrieveDlg::FillVariableBoxes() {
  if (!Table()) return;
  const std::vector<std::string> fields = RetrievalVariables(*Table());
  const std::vector<std::string> reported = VarList->CheckedItems();
  const bool was = filling_;
  filling_ = true;
  for (QComboBox* box : {Var1, Var2}) {
    box->clear();
    // kNoVariable is always item 0 and is selected, so both filters start unset; CheckButtons
    // treats index 0 of Var2 as no variable.
    box->addItem(kNoVariable);
    for (const std::string& f : fields) box->addItem(ToQString(f));
    box->setCurrentIndex(0);
  }
  VarList->SetItems(fields);
  for (size_t i = 0; i < fields.size(); ++i)
    if (std::find(reported.begin(), reported.end(), fields[i]) != reported.end()) VarList->SetChecked(int(i), true);
  filling_ = was;
  // Runs after filling_ is restored so each criterion's operator and value boxes match the reset
  // variable.
  Var1Change(1);
  Var1Change(2);
}

void TKeywordRetrieveDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Coding is set up first so codingEnabled_ is known when FormActivate's CheckButtons runs.
  SetUpCoding();
  FormActivate();
}


void TKeywordRetrieveDlg::FormActivate() {
  if (Module.PendingRetrieval) {
    const int spin = SpinNbCat->value();
    GetCodes();
    filling_ = true;
    // Defaults only fill a unit or "If:" choice that is still unset.
    if (RetrieveWhat->currentIndex() < 0) RetrieveWhat->setCurrentIndex(static_cast<int>(RetrievalUnit::Paragraphs));
    if (RetrieveIf->currentIndex() < 0) RetrieveIf->setCurrentIndex(0);
    filling_ = false;
    FillVariableBoxes();
    Bool2->setCurrentIndex(0);
    if (const auto preset = ParseFilterPreset(Module.PendingFilter)) ApplyFilterPreset(*preset);
    // Pumps pending events before the spin is restored and any automatic search starts.
    if (host_.State) host_.State->Ui->ProcessEvents();
    SpinNbCat->setMaximum(9);
    SpinNbCat->setValue(spin);
    // The request is consumed before its search, which pumps events.
    Module.PendingRetrieval = false;
    if (Module.PendingAutoRun) RetrieveBtnClick();
  } else if (Var1->count() == 0) {
    // Opened without a request before any: the boxes get their items and
    // the unit and "If:" their defaults, as a request would give them.
    filling_ = true;
    RetrieveWhat->setCurrentIndex(static_cast<int>(RetrievalUnit::Paragraphs));
    RetrieveIf->setCurrentIndex(0);
    filling_ = false;
    FillVariableBoxes();
  }
  // Runs on both branches and when neither applies.
  CheckButtons();
}

void TKeywordRetrieveDlg::ApplyFilterPreset(const FilterPreset& preset) {
  // The variable comes from the command line as typed; field names are
  // matched regardless of letter case, as everywhere else.
  const int at = Var1->findText(ToQString(preset.Variable), Qt::MatchFixedString);
  // With no matching variable the preset is ignored and the filter stays unset.
  if (at < 0) return;
  filling_ = true;
  Var1->setCurrentIndex(at);
  filling_ = false;
  // Var1Change refills the operators and labels for the new variable. Selecting operator 0 then
  // fires OperatorChange, because filling_ is false again.
  Var1Change(1);
  if (Operator1->count() > 0) Operator1->setCurrentIndex(0);
  for (int i = 0; i < ValueList1->count(); ++i)
    if (FromQString(ValueList1->itemText(i)) == preset.Value) ValueList1->SetChecked(i, true);
}

void TKeywordRetrieveDlg::done(int result) {
  // The coder pumps events between documents: the dialog stays until it ends.
  if (coding_) {
    // Beeps and keeps the dialog open while coding runs.
    if (host_.State) host_.State->Ui->Beep();
    return;
  }
  // Closing clears the text pane and the status and returns to "Criterion".
  RecMemo->clear();
  StatusBar->clearMessage();
  CRNotebook->setCurrentIndex(0);
  QDialog::done(result);
}

// ---- Criteria ----

CriterionFieldKind TKeywordRetrieveDlg::KindOf(const std::string& variable) const {
  const DbfTable* table = Table();
  if (!table) return CriterionFieldKind::Other;
  // Takes the first field whose name matches exactly, so this lookup is case-sensitive. With no
  // table or no match the kind is Other.
  for (int i = 0; i < table->FieldCount(); ++i)
    if (table->Field(i).name == variable) return CriterionFieldKindOf(table->FieldClass(i));
  return CriterionFieldKind::Other;
}

std::vector<std::string> TKeywordRetrieveDlg::LabelLines(const std::string& variable) const {
  if (!host_.Variables) return {};
  const int index = host_.Variables->IndexOfVariable(variable);
  // Empty when there is no variable list or the variable is not in it.
  return index < 0 ? std::vector<std::string>() : (*host_.Variables)[index].ValueLabels;
}

bool TKeywordRetrieveDlg::HasLabels(const std::string& variable) const { return !LabelLines(variable).empty(); }

void TKeywordRetrieveDlg::Var1Change(int criterion) {
  const CriterionControls k = Criterion(criterion);
  const bool was = filling_;
  filling_ = true;
  try {
    // Resets the criterion to a plain value box with no operator chosen.
    k.ValueList->SetItems({});
    k.ValueList->hide();
    k.Criteria->show();
    k.Criteria->clear();
    k.Operator->clear();
    const std::string var = FromQString(k.Var->currentText());
    // kNoVariable and an empty name both leave the operator box empty and disabled.
    const bool set = !var.empty() && var != kNoVariable;
    k.Operator->setEnabled(set);
    if (set) {
      const CriterionFieldKind kind = KindOf(var);
      const std::vector<std::string> lines = LabelLines(var);
      // The operators offered depend on the field kind and whether the variable has value labels.
      for (const std::string& op : CriterionOperators(kind, !lines.empty())) k.Operator->addItem(ToQString(op));
      // Only Other-kind variables with labels get captions in the label list; ShowEditors later
      // decides whether it is visible.
      if (kind == CriterionFieldKind::Other && !lines.empty()) {
        std::vector<std::string> captions;
        for (const std::string& line : lines) captions.push_back(ValueLabelCaption(line));
        k.ValueList->SetItems(captions);
        const int rowHeight = QFontMetrics(k.ValueList->font()).height() + 1;
        k.ValueList->SetDropDown(2, rowHeight);
      }
    }
    k.Operator->setCurrentIndex(-1);
  } catch (const std::exception&) {
    // A variable that cannot be described leaves its boxes as they are.
  }
  // Restored after the try block, so an exception in it still resets filling_.
  filling_ = was;
}

void TKeywordRetrieveDlg::OperatorChange(int criterion) {
  const CriterionControls k = Criterion(criterion);
  const QString op = k.Operator->currentText();
  if (op == "is true" || op == "is false") {
    // Writes the operator as its value with the line edit's signals blocked, so CheckButtons(true)
    // is not triggered; the plain CheckButtons below runs instead.
    const QSignalBlocker block(k.Criteria);
    k.Criteria->setText(op);
  }
  CheckButtons();
}

FilterCriterion TKeywordRetrieveDlg::CriterionOf(int criterion) const {
  const CriterionControls k = Criterion(criterion);
  FilterCriterion c;
  c.Variable = FromQString(k.Var->currentText());
  c.Operator = FromQString(k.Operator->currentText());
  c.Value = FromQString(k.Criteria->text());
  // Label values are gathered only when the label list is the editor in use; Value always comes
  // from the line edit.
  c.LabelListShown = editors_[criterion - 1] == ValueEditor::LabelList;
  if (c.LabelListShown && host_.Variables)
    for (const std::string& label : k.ValueList->CheckedItems())
      c.CheckedLabelValues.push_back(host_.Variables->ValueOfLabel(label, c.Variable));
  return c;
}

void TKeywordRetrieveDlg::ShowEditors(int criterion, ValueEditor editor) {
  const CriterionControls k = Criterion(criterion);
  // Records the editor that CriterionOf checks, then shows exactly one of the three.
  editors_[criterion - 1] = editor;
  k.Criteria->setVisible(editor == ValueEditor::ValueBox);
  k.Date->setVisible(editor == ValueEditor::DatePicker);
  k.ValueList->setVisible(editor == ValueEditor::LabelList);
}

void TKeywordRetrieveDlg::CheckButtons(bool fromValueBox) {
  using namespace keyword_retrieve_dialog;
  RetrievalControlState s;
  const int row = SelectedRow();
  s.RowSelected = row >= 0;
  // Grid row row+1 because grid row 0 is the header. The row text counts as empty when nothing is
  // selected, when the row has no column 1, or when that cell is empty.
  s.RowTextEmpty = row < 0 || Result.Grid[size_t(row) + 1].size() < 2 || Result.Grid[size_t(row) + 1][1].empty();
  s.CodeTextBlank = CodeList->currentText().trimmed().isEmpty();
  s.RetrieveIf = RetrieveIf->currentIndex() == 1 ? RetrieveIfItem::NoKeyword : RetrieveIfItem::IncludeAtLeast;
  s.CheckedKeywords = KeywordList->CheckedCount();
  s.SpinNbCat = SpinNbCat->value();
  s.IsSecond = IsSecond->isChecked();
  s.CheckedKeywords2 = CodeList2->CheckedCount();
  s.SpinNbCat2 = SpinNbCat2->value();
  s.Criterion1 = CriterionOf(1);
  s.Criterion2 = CriterionOf(2);
  s.Kind1 = KindOf(s.Criterion1.Variable);
  s.Kind2 = KindOf(s.Criterion2.Variable);
  s.HasLabels1 = HasLabels(s.Criterion1.Variable);
  s.HasLabels2 = HasLabels(s.Criterion2.Variable);
  s.FromValueBox = fromValueBox;
  const RetrievalButtons b = lexi::CheckButtons(s);

  const bool was = filling_;
  // Setting spin values, maxima and TheBoolean below would fire their handlers; filling_ stops
  // those handlers from rerunning CheckButtons.
  filling_ = true;
  // The coding buttons also need loaded codes and no coding in progress, whatever the button logic
  // says.
  CodeBtn->setEnabled(codingEnabled_ && !coding_ && b.CodeBtn);
  codeallbtn->setEnabled(codingEnabled_ && !coding_ && b.codeallbtn);
  DelBtn->setEnabled(b.DelBtn && !coding_);
  for (QWidget* w : std::initializer_list<QWidget*>{SpinNbCat, KeywordListLabel, KeywordList})
    w->setVisible(b.KeywordListVisible);
  SpinNbCat->setMaximum(b.SpinMax);
  SpinNbCat->setValue(b.SpinValue);
  for (QWidget* w : std::initializer_list<QWidget*>{TheBoolean, SpinNbCat2, CodeList2Label, CodeList2})
    w->setVisible(b.SecondVisible);
  TheBoolean->setEnabled(b.TheBooleanEnabled);
  if (b.TheBooleanToOr) TheBoolean->setCurrentIndex(static_cast<int>(RetrievalBoolean::Or));
  SpinNbCat2->setMaximum(b.Spin2Max);
  SpinNbCat2->setValue(b.Spin2Value);
  RetrieveBtn->setEnabled(b.SearchEnabled);
  Bool2->setEnabled(b.Tag2Enabled);
  Var2->setEnabled(b.Tag2Enabled);
  // Index 0 is kNoVariable, so the second operator box is enabled only once a real variable is
  // chosen.
  Operator2->setEnabled(b.Tag2Enabled && Var2->currentIndex() > 0);
  for (QWidget* w : std::initializer_list<QWidget*>{Criteria2, ValueList2, Date2}) SetValueControlEnabled(w, b.Tag2Enabled);
  // The first criterion's value editors are always enabled.
  for (QWidget* w : std::initializer_list<QWidget*>{Criteria1, ValueList1, Date1}) SetValueControlEnabled(w, true);
  // Editors change only when the button logic names one.
  if (b.Editor1) ShowEditors(1, *b.Editor1);
  if (b.Editor2) ShowEditors(2, *b.Editor2);
  filling_ = was;
}

void TKeywordRetrieveDlg::Button1Click() {
  IsSecond->setChecked(!IsSecond->isChecked());
  Button1->setText(IsSecond->isChecked() ? "\xC2\xAB Less" : "More \xC2\xBB");
  CheckButtons();
}

bool TKeywordRetrieveDlg::BuildVariableFilter(std::string& filter) {
  try {
    // filter is written only on success. A RetrievalFilterError shows its message and returns
    // false; other exceptions propagate.
    filter = VariableFilterOf(CriterionOf(1), CriterionOf(2), FromQString(Bool2->currentText()));
    return true;
  } catch (const RetrievalFilterError& e) {
    if (host_.State) ShowErrorBox(*host_.State->Ui, e.what());
    return false;
  }
}

RetrievalRequest TKeywordRetrieveDlg::Request() const {
  RetrievalRequest r;
  r.KeywordList = KeywordList->CheckedItems();
  r.CodeList2 = CodeList2->CheckedItems();
  r.RetrieveIf = RetrieveIf->currentIndex() == 1 ? RetrieveIfItem::NoKeyword : RetrieveIfItem::IncludeAtLeast;
  r.SpinNbCat = SpinNbCat->value();
  // No selection (-1) becomes the first RetrievalBoolean.
  r.TheBoolean = static_cast<RetrievalBoolean>(std::max(0, TheBoolean->currentIndex()));
  r.SpinNbCat2 = SpinNbCat2->value();
  r.IsSecond = IsSecond->isChecked();
  // Clamped to the three units, so no selection (-1) becomes index 0, Documents.
  r.RetrieveWhat = static_cast<RetrievalUnit>(std::clamp(RetrieveWhat->currentIndex(), 0, 2));
  r.isIndexSearch = isIndexSearch->isChecked();
  r.VarList = VarList->CheckedItems();
  // The callback captures this and writes each hit count into Panel1, so it must not be called
  // after the dialog is gone.
  r.ShowHitCount = [this](int64_t hits) { Panel1->setText(QString::number(hits)); };
  return r;
}

}  // namespace lexi
