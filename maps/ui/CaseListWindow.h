#pragma once
// `TCaseListDlg` "List of cases": the texts of the cases of a case
// cluster, each under a header of the chosen describing variables, saved
// as rich text on request. Made for one request, shown modally, then freed.
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/UiServices.h"

class QPlainTextEdit;
class QPushButton;

namespace lexi {

class CheckComboBox;
class DbfTable;
class VariableInfoList;

// What the window reads of the program.
struct CaseListHost {
  UiServices* ui = nullptr;
  DbfTable* table = nullptr;  // the data file
  const VariableInfoList* variables = nullptr;
  std::vector<std::string> args;           // the command line's arguments 1..n
  std::vector<std::string> textVariables;  // the command line's text variables
};

class TCaseListDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCaseListDlg(CaseListHost host, QWidget* parent = nullptr);
  ~TCaseListDlg() override;

  // Fills `VarList`, reads the case numbers of the selection (";" + name +
  // ";" per case), lists the cases and shows the window modally.
  void RetrieveCases(const std::string& selection);
  // The same without showing the window.
  void PrepareCases(const std::string& selection);
  // Lists the cases again with the checked variables.
  void ShowCases();
  void SearchBtnClick();
  // "Save KWIC list": the view as rich text.
  void SaveBtnClick();

  const std::vector<uint32_t>& CaseNumbers() const { return cases_; }

  CheckComboBox* VarList = nullptr;
  QPlainTextEdit* RecMemo = nullptr;
  QPushButton* SearchBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FillVarList();
  CaseListHost host_;
  std::vector<uint32_t> cases_;
};

}  // namespace lexi
