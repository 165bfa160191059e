/*
 * Builds the two-field exception entry, keeps both fields upper case whenever their text changes,
 * and refuses the space key through an event filter on each field. The constructor chooses which
 * field starts with the focus, and showEvent applies that choice once the window is visible.
 */
#include "mainwin/ui/EnterExceptionDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "mainwin/ui/PageControls.h"
#include "mainwin/ui/QtText.h"
#include "platform/Cp1252.h"

namespace lexi {

TEnterExceptionDlg::TEnterExceptionDlg(const std::string& word, QWidget* parent) : QDialog(parent) {
  setObjectName("EnterExceptionDlg");
  setWindowTitle("Add exception");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  FromS = new QLineEdit(this);
  FromS->setObjectName("FromS");
  ToS = new QLineEdit(this);
  ToS->setObjectName("ToS");
  form->addRow("Original:", FromS);
  form->addRow("Lemmatized:", ToS);
  layout->addLayout(form);
  layout->addLayout(pagecontrols::OkCancelRow(this, OkBtn, CancelBtn));
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

  for (QLineEdit* edit : {FromS, ToS}) {
    edit->installEventFilter(this);
    // This also runs on setText from code. The setText inside ForceUpperCase fires it again, but
    // that second pass finds the text already upper case and returns.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { ForceUpperCase(edit); });
  }
  FromS->setText(ToQString(cp1252::ToUpper(word)));
  // An empty word starts the user in "Original:"; otherwise the focus starts in "Lemmatized:".
  first_ = word.empty() ? FromS : ToS;
}

void TEnterExceptionDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  first_->setFocus();
}

void TEnterExceptionDlg::ForceUpperCase(QLineEdit* edit) {
  const QString upper = ToQString(cp1252::ToUpper(FromQString(edit->text())));
  if (upper == edit->text()) return;
  // The cursor position is saved and restored around setText, which would otherwise move the
  // cursor to the end.
  const int cursor = edit->cursorPosition();
  edit->setText(upper);
  edit->setCursorPosition(cursor);
}

bool TEnterExceptionDlg::eventFilter(QObject* watched, QEvent* event) {
  // An entry is one word: the space key is refused in both edits.
  if ((watched == FromS || watched == ToS) && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
    return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace lexi
