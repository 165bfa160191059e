/*
 * Builds the spelling dialog and turns one SpellQuestion into one SpellAnswer. Ask creates a
 * dialog on the stack, Prepare fills it, exec runs it, and Answer returns the choice recorded by
 * Finish. Every action button calls Finish with its SpellChoice; Cancel rejects and the others
 * accept. The "Change to:" text is read at the moment a button is pressed, so an edit made after
 * picking a suggestion is what is returned.
 */
#include "mainwin/ui/SpellCheckDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "mainwin/ui/QtText.h"

namespace lexi {

TSpellDlg::TSpellDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SpellDlg");
  setWindowTitle("Spelling");
  auto* grid = new QGridLayout(this);
  WordLabel = new QLabel("Not in dictionary:", this);
  WordEdit = new QLineEdit(this);
  WordEdit->setObjectName("WordEdit");
  WordEdit->setReadOnly(true);
  SentenceView = new QTextEdit(this);
  SentenceView->setObjectName("SentenceView");
  SentenceView->setReadOnly(true);
  SentenceView->setFixedHeight(60);
  SuggestionLabel = new QLabel("&Suggestions:", this);
  SuggestionList = new QListWidget(this);
  SuggestionList->setObjectName("SuggestionList");
  SuggestionLabel->setBuddy(SuggestionList);
  ChangeToLabel = new QLabel("Change &to:", this);
  ChangeTo = new QLineEdit(this);
  ChangeTo->setObjectName("ChangeTo");
  ChangeToLabel->setBuddy(ChangeTo);
  grid->addWidget(WordLabel, 0, 0);
  grid->addWidget(WordEdit, 0, 1);
  grid->addWidget(SentenceView, 1, 0, 1, 2);
  grid->addWidget(ChangeToLabel, 2, 0);
  grid->addWidget(ChangeTo, 2, 1);
  grid->addWidget(SuggestionLabel, 3, 0, Qt::AlignTop);
  grid->addWidget(SuggestionList, 3, 1);
  auto* buttons = new QVBoxLayout;
  const auto button = [&](const char* name, const char* text, SpellChoice action) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // No button takes the default role when it gets focus, so Enter does not silently press
    // whichever button was last focused.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, action] { Finish(action); });
    return b;
  };
  IgnoreBtn = button("IgnoreBtn", "Ignore", SpellChoice::Ignore);
  IgnoreAllBtn = button("IgnoreAllBtn", "Ignore all", SpellChoice::IgnoreAll);
  ChangeBtn = button("ChangeBtn", "Change", SpellChoice::Change);
  ChangeAllBtn = button("ChangeAllBtn", "Change all", SpellChoice::ChangeAll);
  AddBtn = button("AddBtn", "Add", SpellChoice::Add);
  CancelBtn = button("CancelBtn", "Cancel", SpellChoice::Cancel);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 2, 4, 1);
  // Picking a suggestion copies it into "Change to:"; an empty text, as when the list is cleared,
  // leaves the field unchanged.
  connect(SuggestionList, &QListWidget::currentTextChanged, this, [this](const QString& s) {
    if (!s.isEmpty()) ChangeTo->setText(s);
  });
  // The current-text connection has already copied the double-clicked suggestion, so Change uses
  // it.
  connect(SuggestionList, &QListWidget::itemDoubleClicked, this, [this] { Finish(SpellChoice::Change); });
  // An empty "Change to:" would delete the word: Change waits for a text.
  connect(ChangeTo, &QLineEdit::textChanged, this, [this](const QString& s) {
    ChangeBtn->setEnabled(!s.isEmpty());
    ChangeAllBtn->setEnabled(!s.isEmpty());
  });
  resize(460, 300);
}

void TSpellDlg::Prepare(const SpellQuestion& q) {
  // Reset first, so the answer keeps its default value until a button is pressed.
  answer_ = {};
  WordEdit->setText(ToQString(q.Word));
  // Positions are clamped to the sentence: with a 10-character sentence and WordInSentence 12, at
  // is 10 and n is 0, so nothing is marked and no substr call throws.
  const size_t at = std::min(q.WordInSentence, q.Sentence.size());
  const size_t n = std::min(q.Word.size(), q.Sentence.size() - at);
  // Each part is HTML-escaped separately, so markup characters in the sentence show as text and
  // only the word gets the bold red tags.
  SentenceView->setHtml(ToQString(q.Sentence.substr(0, at)).toHtmlEscaped() + "<b><font color=\"#ff0000\">" +
                        ToQString(q.Sentence.substr(at, n)).toHtmlEscaped() + "</font></b>" +
                        ToQString(q.Sentence.substr(at + n)).toHtmlEscaped());
  SuggestionList->clear();
  for (const std::string& s : q.Suggestions) SuggestionList->addItem(ToQString(s));
  if (SuggestionList->count() > 0) {
    SuggestionList->setCurrentRow(0);
    ChangeTo->setText(SuggestionList->item(0)->text());
  } else {
    // With no suggestions the unknown word itself is offered, which keeps Change enabled for a
    // non-empty word.
    ChangeTo->setText(ToQString(q.Word));
  }
  ChangeTo->setFocus();
}

void TSpellDlg::Finish(SpellChoice action) {
  answer_ = {action, FromQString(ChangeTo->text())};
  if (action == SpellChoice::Cancel)
    reject();
  else
    accept();
}

SpellAnswer TSpellDlg::Ask(const SpellQuestion& question, QWidget* parent) {
  TSpellDlg dialog(parent);
  dialog.Prepare(question);
  // The result of exec is not used; Answer already distinguishes Cancel from the other choices.
  dialog.exec();
  return dialog.Answer();
}

}  // namespace lexi
