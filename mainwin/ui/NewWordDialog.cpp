/*
 * A small dialog with one line edit for words to add. Prepare fills the edit and decides whether
 * typing is forced to upper case, and Words reads the text back. Every textChanged runs
 * ForceUpperCase. That rewrites the text only when its cp1252 upper-case form differs, so the
 * extra textChanged from its own setText returns early.
 */
#include "mainwin/ui/NewWordDialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/UiServices.h"
#include "mainwin/ui/PageControls.h"
#include "mainwin/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi {

TNewWord::TNewWord(UiServices& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setObjectName("NewWord");
  setWindowTitle("Add new words");
  auto* layout = new QVBoxLayout(this);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Label1 = pagecontrols::Label(this, "New words:", Edit1);
  layout->addWidget(Label1);
  layout->addWidget(Edit1);
  QHBoxLayout* row = pagecontrols::OkCancelRow(this, OkBtn, CancelBtn);
  HelpBtn = new QPushButton("&Help", this);
  HelpBtn->setObjectName("HelpBtn");
  row->addWidget(HelpBtn);
  layout->addLayout(row);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(HelpBtn, &QPushButton::clicked, this, [this] { ui_.ShowHelpTopic(kHelpTopic); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { ForceUpperCase(); });
  resize(360, height());
}

void TNewWord::Prepare(const std::string& words, bool caseSensitive) {
  upper_ = !caseSensitive;
  Edit1->setText(ToQString(words));
  ForceUpperCase();
  Edit1->selectAll();
  Edit1->setFocus();
}

std::string TNewWord::Words() const { return FromQString(Edit1->text()); }

void TNewWord::ForceUpperCase() {
  if (!upper_) return;
  const QString upper = ToQString(cp1252::ToUpper(FromQString(Edit1->text())));
  if (upper == Edit1->text()) return;
  // setText moves the cursor to the end. Putting the saved position back keeps typing in the
  // middle of the text where the user left it.
  const int cursor = Edit1->cursorPosition();
  Edit1->setText(upper);
  Edit1->setCursorPosition(cursor);
}

}  // namespace lexi
