#pragma once
// The results of the last test pass, below the learning settings: the
// title, the summary grid, and the result pages "Confusion matrix", "Error
// list" and "Review errors" with their save and print commands.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <string>

#include "classify/ErrorPreview.h"
#include "classify/TestResults.h"
#include "classify/ui/ResultGridModels.h"
#include "engine/UiServices.h"

namespace lexi {

class TSaveInfoDlg;

class TestResultsPanel : public QWidget {
  Q_OBJECT
 public:
  TestResultsPanel(UiServices& ui, TSaveInfoDlg& saveInfo, QWidget* parent = nullptr);

  QLabel* TitlePanel = nullptr;
  QTableWidget* SummaryGrid = nullptr;  // "Correct =", "Incorrect =", "Accuracy =", the averages
  QTabWidget* ResultPages = nullptr;
  QTableView* ClassGrid = nullptr;      // the confusion matrix
  QTableWidget* EGrid = nullptr;        // the confusion list
  QTableView* ErrorGrid = nullptr;      // the error review
  QPlainTextEdit* Preview = nullptr;    // the selected document's text
  QPushButton* SaveBtn = nullptr;       // "Save"
  QPushButton* PrintBtn = nullptr;      // "Print"
  ClassGridModel* ClassModel = nullptr;
  ErrorListModel* ErrorModel = nullptr;

  void ShowSummary(const std::string& title, const TestMeasures& measures);
  // The matrix; status: where "Confusion matrix 2" and "... 3 " + n go.
  void ShowMatrix(const ConfusionCounts& counts, const TestMeasures& measures, const std::vector<std::string>& labels,
                  UiServices& status);
  void ShowConfusions(const std::vector<Confusion>& list);
  void ShowErrors(const TestResult& result, const std::function<std::string(const std::string&)>& label,
                  ErrorPreviewSource preview);
  // No error review: a batch pass leaves none of an earlier pass's errors.
  void ClearErrors();

  // Save and print the result page shown.
  void SaveClick();
  void PrintClick();

 private:
  void BuildPages();
  void ShowPreview(int row);

  UiServices& ui_;
  TSaveInfoDlg& saveInfo_;
  ErrorPreviewSource previewSource_;
  std::string printTitle_;
};

}  // namespace lexi
