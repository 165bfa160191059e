/*
 * Edits one field value in one of three forms: a list or line for a single value, a plain memo
 * with a toolbar, or a rich-text editor. The constructor creates all shared widgets and then lets
 * one Build method hide the parts it does not use. On Ok, Value works out what to write, returning
 * nothing when the field was left as it opened. The write callback either returns an error, which
 * keeps the dialog open, or lets it close with written_ set. Sizes are remembered per form across
 * dialogs.
 */
#include "mainwin/ui/DataEditDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QToolBar>
#include <QVBoxLayout>

#include "engine/HostVariables.h"
#include "engine/UiServices.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/RichFieldEditor.h"
#include "platform/RtfPatch.h"
#include "platform/TextFile.h"

namespace lexi {

// One function-local instance shared by every dialog, holding a size for single values and one for
// text fields.
TDataEdit::Remembered& TDataEdit::Memory() {
  static Remembered memory;
  return memory;
}

TDataEdit::TDataEdit(const FieldValueStart& start, const FieldValueChoices& choices,
                     const VariableInfoList& variables, UiServices& ui, Writer write, QWidget* parent)
    : QDialog(parent), variables_(variables), ui_(ui), write_(std::move(write)), start_(start) {
  setObjectName("DataEdit");
  setWindowTitle("Data Editing");
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(8, 8, 8, 8);
  Label1 = new QLabel(ToQString(start.Name + ":"), this);
  Label1->setObjectName("Label1");
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  layout_->addWidget(Label1);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setFont(QFont("Arial"));
  EditList = new QComboBox(this);
  EditList->setObjectName("EditList");
  EditList->setMaxVisibleItems(30);
  dbMemoPanel = new QWidget(this);
  dbMemoPanel->setObjectName("dbMemoPanel");
  auto* panel = new QVBoxLayout(dbMemoPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  layout_->addWidget(dbMemoPanel, 1);
  layout_->addWidget(Edit1);
  layout_->addWidget(EditList);
  if (start.Kind == FieldValueKind::SingleValue)
    BuildSingleValue(choices);
  else if (start.Kind == FieldValueKind::RichText)
    BuildRichMemo(start);
  else
    BuildMemo(start);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton("Ok", this);
  OkBtn->setObjectName("OkBtn");
  // Enter triggers Ok by default only for single values.
  OkBtn->setDefault(start.Kind == FieldValueKind::SingleValue);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout_->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &TDataEdit::OkBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  resize(RememberedSize());
}

TDataEdit::~TDataEdit() = default;

void TDataEdit::BuildMemo(const FieldValueStart& start) {
  Edit1->hide();
  EditList->hide();
  auto* panel = static_cast<QVBoxLayout*>(dbMemoPanel->layout());
  MemoBar = new QToolBar(dbMemoPanel);
  MemoBar->setObjectName("MemoBar");
  panel->addWidget(MemoBar);
  dbMemo = new QPlainTextEdit(dbMemoPanel);
  dbMemo->setObjectName("dbMemo");
  dbMemo->setPlainText(ToQString(ToEditorLineEnds(start.Text)));
  // Clears the flag set by loading the text, so MemoText reports nothing until the user edits.
  dbMemo->document()->setModified(false);
  panel->addWidget(dbMemo, 1);
  MemoBar->addAction("Cut", dbMemo, &QPlainTextEdit::cut);
  MemoBar->addAction("Copy", dbMemo, &QPlainTextEdit::copy);
  MemoBar->addAction("Paste", dbMemo, &QPlainTextEdit::paste);
  MemoBar->addAction("Undo", dbMemo, &QPlainTextEdit::undo);
  MemoBar->addAction("Redo", dbMemo, &QPlainTextEdit::redo);
}

void TDataEdit::BuildRichMemo(const FieldValueStart& start) {
  Edit1->hide();
  EditList->hide();
  dbRichMemo = new RichFieldEditor(dbMemoPanel);
  dbRichMemo->setObjectName("dbMemo");
  dbMemoPanel->layout()->addWidget(dbRichMemo);
  dbRichMemo->Load(start.Text);
}

void TDataEdit::BuildSingleValue(const FieldValueChoices& choices) {
  dbMemoPanel->hide();
  for (const std::string& item : choices.Items) EditList->addItem(ToQString(item));
  EditList->setCurrentIndex(choices.Selected);
  Edit1->setText(ToQString(choices.EditText));
  // What "Ok" compares with: the value is only written when one changed.
  startIndex_ = EditList->currentIndex();
  startEdit_ = Edit1->text();
  EditList->setVisible(choices.ShowList);
  Edit1->setVisible(!choices.ShowList);
  layout_->addStretch(1);
}

std::optional<std::string> TDataEdit::MemoText() const {
  // An unedited memo is never rewritten.
  if (!dbMemo->document()->isModified()) return std::nullopt;
  // As typed: non-breaking spaces stay (OkBtnClick has refused characters
  // the field cannot hold).
  return ToFileLineEnds(FromQString(TypedText(*dbMemo->document())));
}

std::optional<std::string> TDataEdit::Value() const {
  switch (start_.Kind) {
    case FieldValueKind::SingleValue:
      // Left as it opened, the value is not written: turning the shown
      // entry back into a value is not one to one (an empty label, labels
      // shared by two values, a value spelled as another's label).
      if (EditList->currentIndex() == startIndex_ && Edit1->text() == startEdit_) return std::nullopt;
      return ChosenFieldValue(variables_, start_.Name, !EditList->isHidden(), FromQString(EditList->currentText()),
                              FromQString(Edit1->text()));
    case FieldValueKind::PlainText: return MemoText();
    case FieldValueKind::RichText:
      // A read-only field, content that is not RTF, or an unmodified editor writes nothing.
      if (start_.ReadOnly || dbRichMemo->NotRtf() || !dbRichMemo->Modified()) return std::nullopt;
      return dbRichMemo->PatchedRtf();
  }
  return std::nullopt;
}

void TDataEdit::OkBtnClick() {
  // A character or memo field holds cp1252 text: a character it cannot
  // hold is refused, never written as "?"; the dialog keeps what was typed.
  if (start_.Kind == FieldValueKind::PlainText && dbMemo->document()->isModified())
    if (const std::optional<std::string> refusal = Cp1252Refusal(TypedText(*dbMemo->document()))) {
      ui_.ShowError(*refusal);
      return;
    }
  std::optional<std::string> value;
  try {
    value = Value();
  } catch (const RtfPatchError& e) {
    ui_.ShowError(e.what());
    return;
  }
  // Nothing to write closes as accepted with written_ left false.
  if (!value) return accept();
  if (const std::optional<std::string> error = write_(*value)) {
    // Nothing is lost: the dialog stays with what was typed.
    ui_.ShowError(*error);
    return;
  }
  written_ = true;
  accept();
}

QSize& TDataEdit::RememberedSize() {
  // A reference into the shared memory, so assigning to it updates the size that every later
  // dialog of the same form starts with.
  return start_.Kind == FieldValueKind::SingleValue ? Memory().SingleValue : Memory().TextField;
}

void TDataEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  resize(RememberedSize());
  shown_ = true;
}

void TDataEdit::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Resizes before the first show, such as the constructor's resize, are not stored, so they
  // cannot overwrite the remembered size.
  if (shown_) RememberedSize() = size();
}

}  // namespace lexi
