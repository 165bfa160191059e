/*
 * Builds the save-classification dialog and keeps its OK button in step with the inputs. Each name
 * box gets an event filter that refuses typed characters SaveClassKeyAccepted rejects, a validator
 * for pasted text, and upper-casing on each edit. Every text change and tick toggle re-runs
 * UpdateOk, which asks SaveClassOkEnabled. accept then refuses a predicted-class name that
 * PredictedNameProblem objects to, showing the message and leaving the dialog open.
 */
#include "classify/ui/SaveClassDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "classify/ClassificationDialogRules.h"
#include "engine/UiServices.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace save_class_dialog_impl {

// setMaxLength caps the name at 10 characters and the prefix at 7.
QLineEdit* NameBox(QWidget* parent, const char* name, int maxLength) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setMaxLength(maxLength);
  return box;
}

}  // namespace save_class_dialog_impl

TSaveClassDlg::TSaveClassDlg(UiServices& ui, std::string classVariable, QWidget* parent)
    : QDialog(parent), ui_(ui), classVariable_(std::move(classVariable)) {
  setWindowTitle("Save classification data");
  setObjectName("SaveClassDlg");
  SavePredicted = new QCheckBox("Save predicted class", this);
  SavePredicted->setChecked(true);
  VarName = save_class_dialog_impl::NameBox(this, "VarName", 10);
  SaveScores = new QCheckBox("Save scores", this);
  VarPrefix = save_class_dialog_impl::NameBox(this, "VarPrefix", 7);
  auto* form = new QFormLayout;
  form->addRow(SavePredicted);
  form->addRow("Variable name:", VarName);
  form->addRow(SaveScores);
  form->addRow("Variables prefix:", VarPrefix);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  CancelBtn = buttons->button(QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Accepted is routed to this class's accept, so the name check runs before the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &TSaveClassDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (QLineEdit* box : {VarName, VarPrefix}) {
    box->installEventFilter(this);
    // Pasted text passes the key filter: the validator refuses what it
    // could not type.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9_]*"), box));
    // Names are upper case, also when pasted.
    connect(box, &QLineEdit::textEdited, this, [box](const QString& text) {
      // setText moves the cursor to the end; restoring it keeps the typing position. Upper-casing
      // leaves the length unchanged for the ASCII letters the validator allows.
      const int at = box->cursorPosition();
      box->setText(text.toUpper());
      box->setCursorPosition(at);
    });
    connect(box, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  }
  for (QCheckBox* tick : {SavePredicted, SaveScores}) connect(tick, &QCheckBox::toggled, this, [this] { UpdateOk(); });
  // Sets OK's first state from the defaults: predicted ticked, scores not, both names empty.
  UpdateOk();
}

bool TSaveClassDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == VarName || watched == VarPrefix)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys that type nothing (arrows, Tab, Delete) pass; of the typed ones,
    // only letters, digits, "_" and backspace.
    if (!text.isEmpty() && text.at(0).isPrint()) {
      const QChar c = text.at(0);
      return !(c.unicode() < 128 && SaveClassKeyAccepted(static_cast<char>(c.unicode())));
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TSaveClassDlg::UpdateOk() {
  OKBtn->setEnabled(SaveClassOkEnabled(SavePredicted->isChecked(), FromQString(VarName->text()),
                                       SaveScores->isChecked(), FromQString(VarPrefix->text())));
}

void TSaveClassDlg::accept() {
  // Nothing happens while OK is disabled, whatever route reaches accept.
  if (!OKBtn->isEnabled()) return;
  if (SavePredicted->isChecked()) {
    // Only the predicted name is checked against the class variable; the scores prefix is not
    // checked here.
    const std::string problem = PredictedNameProblem(FromQString(VarName->text()), classVariable_);
    if (!problem.empty()) {
      ui_.ShowError(problem);
      return;
    }
  }
  QDialog::accept();
}

}  // namespace lexi
