#pragma once
// "Save classification data": the names of the variables that receive the
// predicted class and the scores. Made for each use.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <string>

namespace lexi {

class UiServices;

class TSaveClassDlg : public QDialog {
  Q_OBJECT
 public:
  // classVariable: the class variable's name, which must not be overwritten.
  TSaveClassDlg(UiServices& ui, std::string classVariable, QWidget* parent = nullptr);

  QCheckBox* SavePredicted = nullptr;  // "Save predicted class" (ticked)
  QLineEdit* VarName = nullptr;        // "Variable name:", upper case, at most 10
  QCheckBox* SaveScores = nullptr;     // "Save scores" (not ticked)
  QLineEdit* VarPrefix = nullptr;      // "Variables prefix:", upper case, at most 7
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  void UpdateOk();
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UiServices& ui_;
  std::string classVariable_;
};

}  // namespace lexi
