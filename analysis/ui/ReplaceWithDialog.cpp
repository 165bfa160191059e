/*
 * Builds the replace-word dialog and keeps its OK button in step with the "With:" field. Every
 * edit of that field, every Prepare and every showing rechecks it. Prepare loads a word and its
 * suggestions; ">" copies the current suggestion and a double click copies the clicked one, each
 * through setText, which fires the same check.
 */
#include "analysis/ui/ReplaceWithDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "engine/ui/QtText.h"

namespace lexi {

TReplaceWithDlg::TReplaceWithDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ReplaceWithDlg");
  setWindowTitle("Replace Word");
  auto* grid = new QGridLayout(this);
  FromStr = new QLineEdit(this);
  FromStr->setObjectName("FromStr");
  FromStr->setReadOnly(true);
  ToStr = new QLineEdit(this);
  ToStr->setObjectName("ToStr");
  Suggested = new QListWidget(this);
  Suggested->setObjectName("Suggested");
  CopyBtn = new QPushButton(">", this);
  CopyBtn->setObjectName("CopyBtn");
  auto* replaceLabel = new QLabel("Replace", this);
  replaceLabel->setBuddy(FromStr);
  auto* withLabel = new QLabel("With:", this);
  withLabel->setBuddy(ToStr);
  auto* suggestionsLabel = new QLabel("Suggestions:", this);
  suggestionsLabel->setBuddy(Suggested);
  grid->addWidget(replaceLabel, 0, 0);
  grid->addWidget(FromStr, 1, 0);
  grid->addWidget(withLabel, 2, 0);
  grid->addWidget(ToStr, 3, 0);
  grid->addWidget(suggestionsLabel, 0, 2);
  grid->addWidget(CopyBtn, 3, 1);
  // The suggestion list spans rows 1 to 4 of column 2, beside both fields, with the copy button
  // between them on the "With:" row.
  grid->addWidget(Suggested, 1, 2, 4, 1);
  auto* buttons = new QDialogButtonBox(this);
  OkBtn = buttons->addButton(QDialogButtonBox::Ok);
  CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
  grid->addWidget(buttons, 5, 0, 1, 3);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ToStr, &QLineEdit::textChanged, this, &TReplaceWithDlg::ToStrChange);
  connect(CopyBtn, &QPushButton::clicked, this, &TReplaceWithDlg::CopySuggestion);
  connect(Suggested, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item) ToStr->setText(item->text());
  });
  // textChanged fires only on a change, so the empty field is checked once here; otherwise OK
  // would start enabled.
  ToStrChange();
}

void TReplaceWithDlg::Prepare(const std::string& word, const std::vector<std::string>& suggestions) {
  FromStr->setText(ToQString(word));
  ToStr->clear();
  Suggested->clear();
  // Suggestions keep the given order; an empty vector leaves the list empty and ">" then copies
  // nothing.
  for (const std::string& s : suggestions) Suggested->addItem(ToQString(s));
  ToStrChange();
}

std::string TReplaceWithDlg::Replacement() const { return FromQString(ToStr->text()); }

void TReplaceWithDlg::showEvent(QShowEvent* event) {
  ToStrChange();  // checked on activation too
  ToStr->setFocus();
  QDialog::showEvent(event);
}

// The text is trimmed, so "  " counts as empty and keeps OK disabled, while " x " enables it.
void TReplaceWithDlg::ToStrChange() { OkBtn->setEnabled(!ToStr->text().trimmed().isEmpty()); }

void TReplaceWithDlg::CopySuggestion() {
  if (QListWidgetItem* item = Suggested->currentItem()) ToStr->setText(item->text());
}

}  // namespace lexi
