/*
 * Builds and runs the "Case Filter" dialog. It has a condition edit fed by operator, digit,
 * function and variable buttons, a combo with the history of applied conditions, and two category
 * combos joined by a boolean operator. Every insertion reads the edit through CurrentEdit, passes
 * it to a rule function and writes it back with Show; remembered_ keeps the caret and selection
 * while another control has the focus. Apply checks the condition against Table1, records it in
 * the history and the project options file, and writes the condition and categories to the
 * session. Ignore clears them instead. Each closes the dialog with its own result code.
 */
#include "mainwin/ui/CaseFilterDialog.h"

#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "engine/UiHelpers.h"
#include "mainwin/ui/QtText.h"
#include "platform/TextFile.h"

namespace lexi {

TOpFilter::TOpFilter(MainSession& session, UiServices& ui, QWidget* parent)
    : QDialog(parent), session_(session), ui_(ui) {
  setObjectName("OpFilter");
  setWindowTitle("Case Filter");
  setModal(true);
  // The widgets must exist before the code combos are set and CodeList1Change runs.
  BuildWindow();
  CodeBoolean->setCurrentIndex(0);  // "OR"
  // This sets whether the second list and the operator show for the starting index; the lists are
  // still empty here, and Fill refills them later.
  CodeList1Change();
  // The history of the data file opened at start-up.
  const std::filesystem::path file = session_.Settings.ProjectOptionsFile();
  // With no options file, no history is read. A read failure is shown, but the dialog is still
  // built, with an empty history.
  if (!file.empty()) {
    try {
      history_ = ReadFilterHistory(IniFile::Load(file));
    } catch (const FileError& e) {
      ui_.ShowError(e.what());
    }
  }
  ShowHistory();
}

void TOpFilter::BuildWindow() {
  auto* layout = new QVBoxLayout(this);
  Condition1Label = new QLabel("Case &Filter:", this);
  Condition1 = new QLineEdit(this);
  Condition1->setObjectName("Condition1");
  Condition1->setFont(QFont("Arial"));
  Condition1Label->setBuddy(Condition1);
  // The filter lets eventFilter save and restore the caret around focus changes.
  Condition1->installEventFilter(this);
  Condition = new QComboBox(this);
  Condition->setObjectName("Condition");
  Condition->setMaxVisibleItems(10);
  // activated fires only on a user's choice, so ShowHistory's setCurrentIndex calls never
  // overwrite the edit.
  connect(Condition, &QComboBox::activated, this,
          [this](int index) { Condition1->setText(Condition->itemText(index)); });
  layout->addWidget(Condition1Label);
  layout->addWidget(Condition1);
  layout->addWidget(Condition);
  layout->addWidget(BuildButtons());
  // The stretch factor gives the two lists any spare height.
  layout->addWidget(BuildLists(), 1);
  layout->addWidget(BuildCodes());

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  buttons->addStretch(1);
  OKBtn = button("OKBtn", "&Apply");
  BitBtn1 = button("BitBtn1", "&Ignore");
  CancelBtn = button("CancelBtn", "Close");
  HelpBtn = button("HelpBtn", " &Help ");
  // As the default button, it applies the condition when Enter is pressed.
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &TOpFilter::OKBtnClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TOpFilter::BitBtn1Click);
  // Close ends with QDialog::Rejected and leaves the session unchanged.
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [this] { ui_.ShowHelpTopic(kHelpTopic); });
  layout->addLayout(buttons);
}

QWidget* TOpFilter::BuildButtons() {
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  // The buttons never take the focus: the edit keeps its caret.
  auto make = [&](const char* caption) {
    auto* b = new QToolButton(panel);
    b->setText(caption);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(36);
    return b;
  };
  int column = 0;
  for (const OperatorButton& op : kOperatorButtons) {
    QToolButton* b = make(op.caption);
    b->setToolTip(op.hint);
    // The piece is copied into a std::string so that each button's lambda owns its own text.
    const std::string piece = op.piece;
    connect(b, &QToolButton::clicked, this, [this, piece] { Insert(piece); });
    OperatorButtons.push_back(b);
    grid->addWidget(b, 0, column++);
  }
  column = 0;
  for (const char* digit : kDigitButtons) {
    QToolButton* b = make(digit);
    // Only the caption's first character is kept, and it is what gets inserted.
    const char d = digit[0];
    connect(b, &QToolButton::clicked, this, [this, d] {
      // "3" goes in as an ordinary piece, without a space in front.
      const ConditionEdit edit = d == '3' ? InsertPiece(CurrentEdit(), "3") : InsertDigit(CurrentEdit(), d);
      Show(edit);
    });
    DigitButtons.push_back(b);
    grid->addWidget(b, 1, column++);
  }
  return panel;
}

QWidget* TOpFilter::BuildLists() {
  auto* panel = new QWidget(this);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);

  auto* functions = new QVBoxLayout;
  functions->addWidget(new QLabel("xBase functions", panel));
  FunctionList = new QListWidget(panel);
  FunctionList->setObjectName("FunctionList");
  for (const char* f : kFunctionTemplates) FunctionList->addItem(f);
  functions->addWidget(FunctionList);
  row->addLayout(functions, 1);

  auto* variables = new QVBoxLayout;
  variables->addWidget(new QLabel("Variables", panel));
  FieldList = new QListWidget(panel);
  FieldList->setObjectName("FieldList");
  variables->addWidget(FieldList);
  auto* typeRow = new QHBoxLayout;
  ListType = new QComboBox(panel);
  ListType->setObjectName("ListType");
  for (const char* t : kListTypes) ListType->addItem(t);
  Sorted = new QCheckBox("Sorted", panel);
  Sorted->setObjectName("Sorted");
  typeRow->addWidget(ListType, 1);
  typeRow->addWidget(Sorted);
  variables->addLayout(typeRow);
  row->addLayout(variables, 1);

  // insertItem builds one click handler per list: the item's text goes in as a list piece, and the
  // selection is cleared so no item stays highlighted.
  auto insertItem = [this](QListWidget* list) {
    return [this, list](QListWidgetItem* item) {
      Insert(ListPiece(FromQString(item->text())));
      list->clearSelection();
    };
  };
  connect(FunctionList, &QListWidget::itemClicked, this, insertItem(FunctionList));
  connect(FieldList, &QListWidget::itemClicked, this, insertItem(FieldList));
  // Changing the list type or the sort order refills the variables and hands the focus back to the
  // edit, so the next insertion uses its live caret.
  auto rebuild = [this] {
    FillFieldList();
    Condition1->setFocus();
  };
  connect(ListType, &QComboBox::currentIndexChanged, this, rebuild);
  connect(Sorted, &QCheckBox::toggled, this, rebuild);
  return panel;
}

QGroupBox* TOpFilter::BuildCodes() {
  CodesGroup = new QGroupBox("Codes:", this);
  auto* row = new QHBoxLayout(CodesGroup);
  CodeList1 = new QComboBox(CodesGroup);
  CodeList1->setObjectName("CodeList1");
  CodeBoolean = new QComboBox(CodesGroup);
  CodeBoolean->setObjectName("CodeBoolean");
  CodeBoolean->addItems({"OR", "AND", "NOT"});
  CodeList2 = new QComboBox(CodesGroup);
  CodeList2->setObjectName("CodeList2");
  for (QComboBox* list : {CodeList1, CodeList2}) list->setMinimumContentsLength(16);
  Contains = new QRadioButton("Contains", CodesGroup);
  Contains->setObjectName("Contains");
  DoNotContains = new QRadioButton("Does not contain", CodesGroup);
  DoNotContains->setObjectName("DoNotContains");
  Contains->setChecked(true);
  auto* radios = new QVBoxLayout;
  radios->addWidget(Contains);
  radios->addWidget(DoNotContains);
  row->addLayout(radios);
  row->addWidget(CodeList1, 1);
  row->addWidget(CodeBoolean);
  row->addWidget(CodeList2, 1);
  connect(CodeList1, &QComboBox::currentIndexChanged, this, &TOpFilter::CodeList1Change);
  return CodesGroup;
}

void TOpFilter::Fill(const std::vector<std::string>& keywords, const std::string& condition,
                     const std::string& category1, const std::string& category2) {
  for (QComboBox* list : {CodeList1, CodeList2}) {
    // With signals blocked, clearing and refilling the lists does not call CodeList1Change on
    // half-filled lists; it is called once at the end instead.
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& item : CategoryListItems(keywords)) list->addItem(ToQString(item));
  }
  Condition1->setText(ToQString(condition));
  // findText returns -1 when the category is not in the list, and std::max turns that into item 0.
  CodeList1->setCurrentIndex(std::max(0, CodeList1->findText(ToQString(category1), Qt::MatchExactly)));
  CodeList2->setCurrentIndex(std::max(0, CodeList2->findText(ToQString(category2), Qt::MatchExactly)));
  CodeList1Change();
}

void TOpFilter::CodeList1Change() {
  const int first = CodeList1->currentIndex();
  // The count guard skips the adjustment while the second list is empty.
  if (CodeList2->count() > 0) CodeList2->setCurrentIndex(CodeList2AfterFirstChanged(first, CodeList2->currentIndex()));
  const bool shown = SecondCategoryShown(first);
  CodeList2->setVisible(shown);
  CodeBoolean->setVisible(shown);
}

void TOpFilter::showEvent(QShowEvent* event) {
  // An index of -1 means nothing is chosen yet; FillFieldList also guards against it.
  if (ListType->currentIndex() < 0) ListType->setCurrentIndex(0);
  // Each showing starts from the edit's current text with the caret at 0 and no selection, so a
  // button pressed before the edit is clicked inserts at the start.
  remembered_ = ConditionEdit{FromQString(Condition1->text()), 0, 0};
  FillFieldList();
  QDialog::showEvent(event);
}

void TOpFilter::FillFieldList() {
  FieldList->clear();
  // Without an active table, the variables list stays empty.
  if (!session_.DM.Table1Active()) return;
  for (const std::string& name :
       FieldListItems(FieldClassesOf(session_.DM.Table1()), std::max(0, ListType->currentIndex()), Sorted->isChecked()))
    FieldList->addItem(ToQString(name));
}

void TOpFilter::ShowHistory() {
  const QString text = Condition->currentText();
  Condition->clear();
  for (const std::string& item : history_) Condition->addItem(ToQString(item));
  // The text shown before stays chosen if it is still in the history; otherwise findText gives -1
  // and nothing is chosen.
  Condition->setCurrentIndex(Condition->findText(text, Qt::MatchExactly));
}

bool TOpFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Condition1) {
    if (event->type() == QEvent::FocusOut) {
      // The caret and selection are saved at this point as CurrentEdit reports them.
      remembered_ = CurrentEdit();
    } else if (event->type() == QEvent::FocusIn) {
      // The caret and selection come back once the edit has taken the
      // focus; the text stays as it is now.
      QMetaObject::invokeMethod(
          this,
          [this] {
            const int length = static_cast<int>(Condition1->text().size());
            const int start = std::min(static_cast<int>(remembered_.selStart), length);
            // The saved values are clamped to the current text: a saved start of 10 in a
            // 6-character text puts the caret at 6 with nothing selected.
            const int selected = std::min(static_cast<int>(remembered_.selLength), length - start);
            if (selected > 0)
              Condition1->setSelection(start, selected);
            else
              Condition1->setCursorPosition(start);
          },
          Qt::QueuedConnection);
    }
  }
  return QDialog::eventFilter(watched, event);
}

ConditionEdit TOpFilter::CurrentEdit() const {
  ConditionEdit edit;
  edit.text = FromQString(Condition1->text());
  // Without the focus, the line edit's own caret is not used; the saved values are clamped to the
  // text, which may have changed since.
  if (!Condition1->hasFocus()) {
    edit.selStart = std::min(remembered_.selStart, edit.text.size());
    // selStart never exceeds size(), so this subtraction cannot wrap.
    edit.selLength = std::min(remembered_.selLength, edit.text.size() - edit.selStart);
    return edit;
  }
  // With the focus, the live selection is used; when nothing is selected, the selection length
  // stays 0 and the caret position is used instead.
  if (Condition1->hasSelectedText()) {
    edit.selStart = static_cast<size_t>(Condition1->selectionStart());
    edit.selLength = static_cast<size_t>(Condition1->selectedText().size());
  } else {
    edit.selStart = static_cast<size_t>(Condition1->cursorPosition());
  }
  return edit;
}

void TOpFilter::Show(const ConditionEdit& edit) {
  Condition1->setText(ToQString(edit.text));
  if (edit.selLength > 0)
    Condition1->setSelection(static_cast<int>(edit.selStart), static_cast<int>(edit.selLength));
  else
    Condition1->setCursorPosition(static_cast<int>(edit.selStart));
  // Saving the edit here lets a further button press, made before the edit is clicked again,
  // continue from the same place.
  remembered_ = edit;
  Condition1->setFocus();
}

void TOpFilter::Insert(const std::string& piece) { Show(InsertPiece(CurrentEdit(), piece)); }

void TOpFilter::OKBtnClick() {
  const std::string condition = TrimSpaces(FromQString(Condition1->text()));
  // The edit shows the trimmed text, which is exactly what gets applied.
  Condition1->setText(ToQString(condition));
  // An empty condition skips the check and is applied as an active filter with an empty
  // expression.
  if (!condition.empty()) {
    const ConditionVerdict verdict =
        CheckCondition(condition, session_.DM.Table1(), session_.DM.AdsSettings1.Xbase);
    if (verdict.kind != ConditionVerdict::Kind::Logical) {
      // The dialog stays open and nothing changes.
      ui_.ShowError(verdict.message);
      // Only a NotLogical verdict moves the focus back to the edit; any other failing verdict just
      // shows its message.
      if (verdict.kind == ConditionVerdict::Kind::NotLogical) Condition1->setFocus();
      return;
    }
  }
  session_.FilterExpression = condition;
  session_.FilterActive = true;
  if (!condition.empty()) {
    AddToFilterHistory(history_, condition);
    ShowHistory();
    // The first history item is chosen after the history is refreshed.
    Condition->setCurrentIndex(0);
    const std::filesystem::path file = session_.Settings.ProjectOptionsFile();
    // The history is saved by loading, updating and saving the options file. A failure is shown,
    // but the apply still goes on.
    try {
      IniFile ini = IniFile::Load(file);
      WriteFilterHistory(ini, history_);
      ini.Save(file);
    } catch (const FileError& e) {
      ui_.ShowError(e.what());
    }
  }
  // The categories are taken now, never while the lists change: a choice
  // closed without applying reaches nothing.
  const bool first = CodeList1->currentIndex() > 0;
  // Index 0 is the empty item, which means no category. The second category counts only when the
  // first one is set.
  session_.FilterCategory1 = first ? FromQString(CodeList1->currentText()) : "";
  session_.FilterCategory2 = first && CodeList2->currentIndex() > 0 ? FromQString(CodeList2->currentText()) : "";
  session_.CodeBoolean = FromQString(CodeBoolean->currentText());
  session_.DoNotContains = DoNotContains->isChecked();
  // ApplyResult equals QDialog::Accepted.
  done(ApplyResult);
}

void TOpFilter::BitBtn1Click() {
  // The history combo chooses the entry that matches the edit, or none if there is no match.
  Condition->setCurrentIndex(Condition->findText(Condition1->text(), Qt::MatchExactly));
  // Ignore turns the filter off and clears both categories, but leaves the condition text and
  // session_.FilterExpression as they are.
  session_.FilterActive = false;
  CodeList1->setCurrentIndex(0);
  CodeList2->setCurrentIndex(0);
  session_.FilterCategory1.clear();
  session_.FilterCategory2.clear();
  // IgnoreResult is 2, so the main window can tell it apart from both Accepted and Rejected.
  done(IgnoreResult);
}

}  // namespace lexi
