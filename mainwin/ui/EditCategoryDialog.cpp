/*
 * Builds the category editor's fields and converts between the caller's cp1252, CRLF text and the
 * widgets. Prepare fills the name, description and lock mark; Name and Description read them back;
 * CatNameEdited filters the name while it is typed. Prepare also sets the case flag that the
 * typing filter reads, and until it runs names are upper-cased.
 */
#include "mainwin/ui/EditCategoryDialog.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "mainwin/ui/PageControls.h"
#include "mainwin/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi {

TEditCatDlg::TEditCatDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("EditCatDlg");
  setWindowTitle("Edit Category");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  CatName = new QLineEdit(this);
  CatName->setObjectName("CatName");
  CatDesc = new QPlainTextEdit(this);
  CatDesc->setObjectName("CatDesc");
  isLocked = pagecontrols::Check(this, "Unbreakable", "isLocked");
  form->addRow(pagecontrols::Label(this, "Name:", CatName), CatName);
  form->addRow(pagecontrols::Label(this, "Description:", CatDesc), CatDesc);
  layout->addLayout(form);
  layout->addWidget(isLocked);
  layout->addLayout(pagecontrols::OkCancelRow(this, OkBtn, CancelBtn));
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CatName, &QLineEdit::textEdited, this, &TEditCatDlg::CatNameEdited);
  resize(380, 260);
}

void TEditCatDlg::Prepare(const std::string& name, const std::string& description, bool locked,
                          bool caseSensitive) {
  upper_ = !caseSensitive;
  // In a case-insensitive analysis the name is shown already upper-cased.
  CatName->setText(ToQString(upper_ ? cp1252::ToUpper(name) : name));
  std::string lines;
  // CRs are dropped, so "a\r\nb" shows as two lines; Description puts a CR back before each LF and
  // returns "a\r\nb" again.
  for (char c : description)
    if (c != '\r') lines += c;
  CatDesc->setPlainText(ToQString(lines));
  isLocked->setChecked(locked);
  CatName->selectAll();
  CatName->setFocus();
}

std::string TEditCatDlg::Name() const { return FromQString(CatName->text()); }

std::string TEditCatDlg::Description() const {
  std::string text;
  for (char c : FromQString(CatDesc->toPlainText())) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

// Connected to textEdited, which fires only on user edits, so the setText below does not re-enter
// this handler. The cursor moves back by the number of characters removed. For example, typing "("
// after "AB" with the cursor at 3 leaves "AB" with the cursor at 2.
void TEditCatDlg::CatNameEdited() {
  std::string text = FromQString(CatName->text());
  std::string kept;
  for (char c : text)
    if (c != '(' && c != ')' && c != '=' && c != '\\') kept += c;  // "\" separates a path
  if (upper_) kept = cp1252::ToUpper(kept);
  if (kept == text) return;
  int cursor = CatName->cursorPosition() - static_cast<int>(text.size() - kept.size());
  CatName->setText(ToQString(kept));
  CatName->setCursorPosition(std::max(0, cursor));
}

}  // namespace lexi
