#pragma once
// "Add exception": one entry of the user's exception list, a word and the
// lemma it is to be given, both typed in upper case without spaces.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <string>

namespace lexi {

class TEnterExceptionDlg : public QDialog {
  Q_OBJECT
 public:
  // `word` (cp1252) fills "Original:"; when it is given the focus starts in
  // "Lemmatized:".
  explicit TEnterExceptionDlg(const std::string& word, QWidget* parent = nullptr);

  QLineEdit* FromS = nullptr;  // "Original:"
  QLineEdit* ToS = nullptr;    // "Lemmatized:"
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ForceUpperCase(QLineEdit* edit);
  QLineEdit* first_ = nullptr;  // the edit that starts with the focus
};

}  // namespace lexi
