/*
 * A dialog for composing one rule line (a name, two or three terms joined by operators, a scope, a
 * distance and a weight) and storing it at a place in a category tree. BuildFields creates and
 * wires the widgets once, and every field change goes through FieldsChanged, which reads the whole
 * form back with Form and sets what is shown and enabled. Activate must run before the dialog is
 * used: exec calls it, and it loads the dictionary copy that supplies the tree, the term lists and
 * the existing rule names. AddClick checks the form against that copy, then either adds the line
 * through the tree editor (add mode) or leaves RuleLine and RuleLocation for the caller and
 * accepts (EditMode).
 */
#include "mainwin/ui/RuleEditorDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "engine/UiHelpers.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/CategoryTreeEdit.h"
#include "mainwin/DictionaryCommands.h"
#include "mainwin/MainSession.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/DictionaryDialogControls.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

namespace {

// Converts any range of string-like texts (the rule operator, connector and scope tables) into
// combo items, in order.
QStringList Items(const auto& texts) {
  QStringList items;
  for (std::string_view t : texts) items << ToQString(std::string(t));
  return items;
}

QComboBox* List(QWidget* parent, const QStringList& items, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems(items);
  return box;
}

}  // namespace

using dictdialogs::Button;
using dictdialogs::FilterTyping;

namespace {
// The brackets and the separator delimit a rule line's fields: typed into a
// name or a term they would make a line that does not read back.
const QString kRuleFieldDropped = QStringLiteral("[]") + QChar(0xA0);
}  // namespace

TRuleEditor::TRuleEditor(MainSession& session, CategoryTreeEditor& editor, std::string selectedPath, QWidget* parent)
    : QDialog(parent), s_(session), editor_(editor), selectedPath_(std::move(selectedPath)) {
  setObjectName("RuleEditor");
  setWindowTitle("Rule Editor");
  BuildFields();
  setMinimumSize(551, 310);
  resize(600, 360);
}

TRuleEditor::~TRuleEditor() = default;

// Editable term box: NoInsert keeps typed text out of the item list, so the list stays the
// dictionary's terms. Every edit is filtered before FieldsChanged re-reads the form.
QComboBox* TRuleEditor::TokenBox(const char* name) {
  QComboBox* box = List(this, {}, name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumWidth(130);
  connect(box, &QComboBox::editTextChanged, this, [this, box] {
    FilterTyping(box->lineEdit(), !s_.Options.CaseSensitive, kRuleFieldDropped, '_');
    FieldsChanged();
  });
  return box;
}

void TRuleEditor::BuildFields() {
  NameStr = new QLineEdit(this);
  NameStr->setObjectName("NameStr");
  Token1 = TokenBox("Token1");
  Token2 = TokenBox("Token2");
  Token3 = TokenBox("Token3");
  Operator1 = List(this, Items(kRuleOperators), "Operator1");
  Operator2 = List(this, Items(kRuleConnectors), "Operator2");
  Operator3 = List(this, Items(kRuleOperators), "Operator3");
  // Never shown: its checked state is the one record of whether the second term and its operators
  // are in use, read by Form and toggled through ShowSecond.
  IsSecond = new QCheckBox(this);
  IsSecond->setObjectName("IsSecond");
  IsSecond->hide();
  Button1 = Button(this, "More \xC2\xBB", "Button1");
  ConditionStr = List(this, Items(kRuleScopes), "ConditionStr");
  // Scope index 1 is the starting choice, and the distance starts at 5 within a 1 to 99 range.
  ConditionStr->setCurrentIndex(1);
  NbWords = new QSpinBox(this);
  NbWords->setObjectName("NbWords");
  NbWords->setRange(1, 99);
  NbWords->setValue(5);
  DistanceLbl = new QLabel("Distance:", this);
  DistanceLbl->setBuddy(NbWords);
  dictdialogs::MakeWeightControls(this, ToWeight, SpinButton1, SpinUp, SpinDown);
  ToStr = dictdialogs::CopyTreeView(this, copy_.Tree, model_);
  AddBtn = Button(this, "Add", "AddBtn");
  CloseBtn = Button(this, "&Close", "CloseBtn");
  OKBtn = Button(this, "OK", "OKBtn");
  CancelBtn = Button(this, "Cancel", "CancelBtn");
  AddClose = Button(this, "&X", "AddClose");
  AddClose->setFixedWidth(28);

  // Each term box under its own label, which shows and hides with it.
  QComboBox* tokens[3] = {Token1, Token2, Token3};
  for (int i = 0; i < 3; ++i) {
    TermLabels[i] = new QLabel(QString("Term %1:").arg(i + 1), this);
    TermLabels[i]->setBuddy(tokens[i]);
  }

  // Row 4 holds the second half (connector, operator, third term), which FieldsChanged shows only
  // when IsSecond is checked.
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Name:", this), 0, 0);
  grid->addWidget(NameStr, 0, 1);
  grid->addWidget(AddClose, 0, 4, Qt::AlignRight);
  grid->addWidget(TermLabels[0], 1, 0);
  grid->addWidget(TermLabels[1], 1, 2);
  grid->addWidget(Token1, 2, 0);
  grid->addWidget(Operator1, 2, 1);
  grid->addWidget(Token2, 2, 2);
  grid->addWidget(Button1, 2, 3);
  grid->addWidget(TermLabels[2], 3, 2);
  grid->addWidget(Operator2, 4, 0);
  grid->addWidget(Operator3, 4, 1);
  grid->addWidget(Token3, 4, 2);
  auto* within = new QHBoxLayout;
  within->addWidget(new QLabel("Within:", this));
  within->addWidget(ConditionStr);
  within->addWidget(DistanceLbl);
  within->addWidget(NbWords);
  within->addWidget(new QLabel("Weight:", this));
  within->addWidget(ToWeight);
  within->addWidget(SpinButton1);
  within->addStretch();
  grid->addLayout(within, 5, 0, 1, 5);
  grid->addWidget(new QLabel("Store in:", this), 6, 0, 1, 5);
  grid->addWidget(ToStr, 7, 0, 1, 5);
  grid->setRowStretch(7, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {AddBtn, OKBtn, CancelBtn, CloseBtn}) buttons->addWidget(b);
  grid->addLayout(buttons, 8, 0, 1, 5);

  connect(NameStr, &QLineEdit::textChanged, this, [this] {
    // A name also loses spaces and parentheses, on top of the characters that delimit a rule
    // line's fields.
    FilterTyping(NameStr, !s_.Options.CaseSensitive, QString(" ()") + kRuleFieldDropped, ' ');
    FieldsChanged();
  });
  for (QComboBox* box : {Operator1, Operator2, Operator3, ConditionStr})
    connect(box, &QComboBox::currentIndexChanged, this, &TRuleEditor::FieldsChanged);
  connect(Button1, &QPushButton::clicked, this, [this] { ShowSecond(!IsSecond->isChecked()); });
  connect(ToWeight, &QLineEdit::textChanged, this, &TRuleEditor::FieldsChanged);
  // Add and OK share one handler; EditMode decides whether it adds and stays open or accepts.
  connect(AddBtn, &QPushButton::clicked, this, &TRuleEditor::AddClick);
  connect(OKBtn, &QPushButton::clicked, this, &TRuleEditor::AddClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(AddClose, &QPushButton::clicked, this, &QDialog::accept);
  installEventFilter(this);
  // Called last, because FieldsChanged touches every widget built above; it sets the first
  // visibility and enabled states.
  ShowSecond(false);
}

RuleForm TRuleEditor::Form() const {
  RuleForm f;
  f.Name = FromQString(NameStr->text());
  f.Token1 = FromQString(Token1->currentText());
  f.Token2 = FromQString(Token2->currentText());
  f.Token3 = FromQString(Token3->currentText());
  f.Operator1 = Operator1->currentIndex();
  f.Operator2 = Operator2->currentIndex();
  f.Operator3 = Operator3->currentIndex();
  f.IsSecond = IsSecond->isChecked();
  f.Scope = ConditionStr->currentIndex();
  f.Distance = NbWords->value();
  // The weight is trimmed here, so a weight of only spaces counts as empty and keeps Add and OK
  // disabled.
  f.Weight = FromQString(ToWeight->text().trimmed());
  return f;
}

void TRuleEditor::ShowSecond(bool on) {
  IsSecond->setChecked(on);
  Button1->setText(on ? "\xC2\xAB Less" : "More \xC2\xBB");
  FieldsChanged();
}

void TRuleEditor::FieldsChanged() {
  const RuleForm f = Form();
  for (QWidget* w : {static_cast<QWidget*>(Operator2), static_cast<QWidget*>(Operator3),
                     static_cast<QWidget*>(Token3), static_cast<QWidget*>(TermLabels[2])})
    w->setVisible(f.IsSecond);
  const bool distance = RuleDistanceShown(f);
  DistanceLbl->setVisible(distance);
  NbWords->setVisible(distance);
  // Beyond the form's own rule, the buttons also need a weight.
  const bool enabled = RuleAddEnabled(f) && !f.Weight.empty();
  AddBtn->setEnabled(enabled);
  OKBtn->setEnabled(enabled);
}

void TRuleEditor::Activate() {
  // Runs once: later exec calls only reopen the dialog.
  if (!needsInit_) return;
  WaitCursor wait;
  LoadDictionaryCopy(copy_, StoredPathFile(s_.Options.ChangeL), CopyKind::Rules, s_.Ui);
  QStringList terms;
  for (const std::string& t : copy_.Terms) terms << ToQString(t);
  // Adding items to an empty combo box selects the first one and replaces the edit text, so the
  // text already typed or set by RuleToForm is saved and put back.
  for (QComboBox* box : {Token1, Token2, Token3}) {
    const QString text = box->currentText();
    box->addItems(terms);
    box->setEditText(text);
  }
  ToStr->expandAll();
  CategoryItem* item = copy_.ItemOfLocation(TrimSpaces(selectedPath_));
  // A path not found in the copy falls back to the root.
  if (!item) item = copy_.Root();
  const QModelIndex index = model_->IndexOf(item);
  ToStr->setCurrentIndex(index);
  ToStr->scrollTo(index);
  if (TreeFont) ToStr->setFont(TreeFont());
  NameStr->setFocus();
  needsInit_ = false;
  // Edit mode offers OK and Cancel; add mode offers Add and Close so several rules can be added in
  // a row.
  OKBtn->setVisible(EditMode);
  CancelBtn->setVisible(EditMode);
  AddBtn->setVisible(!EditMode);
  CloseBtn->setVisible(!EditMode);
  FieldsChanged();
}

int TRuleEditor::exec() {
  Activate();
  return QDialog::exec();
}

void TRuleEditor::RuleToForm(const std::string& line) {
  // Fields the line does not give keep their current values, because the current form is passed in
  // as the starting point.
  const RuleForm f = lexi::RuleToForm(line, Form());
  // Kept so that, in EditMode, the check does not refuse the rule for clashing with its own name.
  ownName_ = f.Name;
  NameStr->setText(ToQString(f.Name));
  Token1->setEditText(ToQString(f.Token1));
  Token2->setEditText(ToQString(f.Token2));
  Token3->setEditText(ToQString(f.Token3));
  Operator1->setCurrentIndex(f.Operator1);
  Operator2->setCurrentIndex(f.Operator2);
  Operator3->setCurrentIndex(f.Operator3);
  ConditionStr->setCurrentIndex(f.Scope);
  NbWords->setValue(f.Distance);
  ToWeight->setText(ToQString(f.Weight));
  ShowSecond(f.IsSecond);
}

// Scope, distance, weight and the chosen tree location stay as they are, so they carry over to the
// next rule.
void TRuleEditor::ClearForm() {
  NameStr->clear();
  for (QComboBox* box : {Token1, Token2, Token3}) box->setEditText("");
  for (QComboBox* box : {Operator1, Operator2, Operator3}) box->setCurrentIndex(0);
  FieldsChanged();
}

void TRuleEditor::Refuse(const RuleRefusal& refusal) {
  ShowInformation(s_.Ui, refusal.Message);
  QWidget* fields[] = {NameStr, Token1, Token2, Token3};
  // The refused field's index selects 0 for the name and 1 to 3 for the terms, in that order.
  fields[refusal.Field]->setFocus();
}

void TRuleEditor::AddClick() {
  const RuleForm f = Form();
  // Repeats the buttons' enabled check, since the buttons' enabled state does not include the
  // weight test used here.
  if (!RuleAddEnabled(f)) return;
  CategoryItem* item = model_->ItemOf(ToStr->currentIndex());
  // No selection, or the root, gives the location "\\".
  RuleLocation = item && item != copy_.Root() ? LocationOfCopyPath(item->FullPath()) : "\\";
  const RuleRefusal refusal = CheckRuleForm(f, copy_.RuleNames, copy_.Terms, EditMode ? ownName_ : "");
  if (!refusal.Message.empty()) {
    Refuse(refusal);
    return;
  }
  RuleLine = BuildRuleLine(f);
  if (!EditMode) {
    const bool added = editor_.AddInclusionWord(RuleLine, RuleLocation) != nullptr;
    // Recorded so that adding the same name again in this session is refused by CheckRuleForm.
    if (added) copy_.RuleNames.insert(f.Name);
    // The caller is told even when the add failed.
    if (Changed) Changed();
    // A rule that did not land stays in the fields to be corrected.
    if (!added) return;
  }
  // Reached after a successful add, or in EditMode after the check passes; the fields are cleared
  // for the next rule in both cases.
  SetRecountNeeded(s_.State);
  ClearForm();
  if (EditMode) accept();
}

bool TRuleEditor::eventFilter(QObject* watched, QEvent* event) {
  // F1 opens this dialog's help topic and is consumed; every other event goes on to the base
  // filter.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    s_.Ui.ShowHelpTopic(kHelpContext);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lexi
