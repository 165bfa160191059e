#pragma once
// `TSpellDlg` ("Spelling"): the text editor's spell-check dialog. It shows
// the unknown word, its sentence with the word marked and the speller's
// suggestions (the first selected, and in "Change to:"), and answers with
// "Ignore", "Ignore all", "Change", "Change all", "Add" or "Cancel".
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include "mainwin/SpellCheck.h"

namespace lexi {

class TSpellDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSpellDlg(QWidget* parent = nullptr);

  void Prepare(const SpellQuestion& question);
  // What the user chose (Cancel when the dialog was closed otherwise).
  SpellAnswer Answer() const { return answer_; }

  // Shows the dialog modally for question and gives the answer.
  static SpellAnswer Ask(const SpellQuestion& question, QWidget* parent);

  QLabel* WordLabel = nullptr;        // "Not in dictionary:"
  QLineEdit* WordEdit = nullptr;      // the unknown word
  QTextEdit* SentenceView = nullptr;  // its sentence, the word marked
  QLabel* SuggestionLabel = nullptr;  // "Suggestions:"
  QListWidget* SuggestionList = nullptr;
  QLabel* ChangeToLabel = nullptr;    // "Change to:"
  QLineEdit* ChangeTo = nullptr;
  QPushButton* IgnoreBtn = nullptr;
  QPushButton* IgnoreAllBtn = nullptr;
  QPushButton* ChangeBtn = nullptr;
  QPushButton* ChangeAllBtn = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  void Finish(SpellChoice action);
  SpellAnswer answer_;
};

}  // namespace lexi
