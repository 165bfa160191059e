#pragma once
// `TNewWord` ("Add new words"): one edit for the words to add to the
// exclusion list, typed in upper case unless the analysis is case
// sensitive.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

namespace lexi {

class UiServices;

class TNewWord : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 30;
  TNewWord(UiServices& ui, QWidget* parent = nullptr);

  // The words shown (cp1252); the edit types in upper case unless
  // caseSensitive.
  void Prepare(const std::string& words, bool caseSensitive);
  std::string Words() const;

  QLabel* Label1 = nullptr;  // "New words:"
  QLineEdit* Edit1 = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;  // "&Help"

 private:
  void ForceUpperCase();
  UiServices& ui_;
  bool upper_ = true;
};

}  // namespace lexi
