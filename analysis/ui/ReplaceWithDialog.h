#pragma once
// `TReplaceWithDlg` ("Replace Word"): the word to replace, what to replace
// it with, and the spell checker's suggestions; ">" or a double click on a
// suggestion copies it into "With:". OK is enabled only while "With:" holds
// more than blanks.
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

namespace lexi {

class TReplaceWithDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TReplaceWithDlg(QWidget* parent = nullptr);

  // The word in "Replace", "With:" emptied, the suggestions listed.
  void Prepare(const std::string& word, const std::vector<std::string>& suggestions);
  // The replacement typed (cp1252).
  std::string Replacement() const;

  QLineEdit* FromStr = nullptr;  // "Replace" (read-only)
  QLineEdit* ToStr = nullptr;    // "With:"
  QListWidget* Suggested = nullptr;  // "Suggestions:"
  QPushButton* CopyBtn = nullptr;    // ">"
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ToStrChange();
  void CopySuggestion();
};

}  // namespace lexi
