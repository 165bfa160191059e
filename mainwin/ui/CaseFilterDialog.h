#pragma once
// The case filter dialog `OpFilter` (class `TOpFilter`, "Case Filter"): the
// condition on the data file's variables, built from buttons, functions and
// variables, with the history of applied conditions; and the content
// filter by one or two categories. Apply and Ignore hand the result to the
// session; the main window applies it after the dialog closes.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <string>
#include <vector>

#include "mainwin/CaseFilterRules.h"
#include "mainwin/MainSession.h"

namespace lexi {

class TOpFilter : public QDialog {
  Q_OBJECT
 public:
  // The results besides Close (QDialog::Rejected).
  enum Result { ApplyResult = QDialog::Accepted, IgnoreResult = 2 };
  static constexpr int kHelpTopic = 32;

  // Created at start-up, once the data file is open: the history is read
  // from the data file's options file.
  TOpFilter(MainSession& session, UiServices& ui, QWidget* parent = nullptr);

  // What the main window puts in before showing the dialog: the category
  // lists (an empty item, then the keywords), the condition, the chosen
  // categories.
  void Fill(const std::vector<std::string>& keywords, const std::string& condition, const std::string& category1,
            const std::string& category2);
  const std::vector<std::string>& History() const { return history_; }

  QLabel* Condition1Label = nullptr;  // "Case &Filter:"
  QLineEdit* Condition1 = nullptr;
  QComboBox* Condition = nullptr;
  std::vector<QToolButton*> OperatorButtons;
  std::vector<QToolButton*> DigitButtons;
  QListWidget* FunctionList = nullptr;  // "xBase functions"
  QListWidget* FieldList = nullptr;     // "Variables"
  QComboBox* ListType = nullptr;
  QCheckBox* Sorted = nullptr;
  QGroupBox* CodesGroup = nullptr;      // "Codes:"
  QComboBox* CodeList1 = nullptr;
  QComboBox* CodeList2 = nullptr;
  QComboBox* CodeBoolean = nullptr;
  QRadioButton* Contains = nullptr;
  QRadioButton* DoNotContains = nullptr;
  QPushButton* OKBtn = nullptr;    // "&Apply"
  QPushButton* BitBtn1 = nullptr;  // "&Ignore"
  QPushButton* CancelBtn = nullptr;  // "Close"
  QPushButton* HelpBtn = nullptr;    // " &Help "

 public slots:
  void OKBtnClick();
  void BitBtn1Click();
  void CodeList1Change();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  QWidget* BuildButtons();
  QWidget* BuildLists();
  QGroupBox* BuildCodes();
  void FillFieldList();
  void ShowHistory();
  // The edit as the insertion rules see it, and back.
  ConditionEdit CurrentEdit() const;
  void Show(const ConditionEdit& edit);
  void Insert(const std::string& piece);

  MainSession& session_;
  UiServices& ui_;
  std::vector<std::string> history_;
  // The caret and selection kept while the edit does not have the focus.
  ConditionEdit remembered_;
};

}  // namespace lexi
