#pragma once
// The result pages of the classification dialog and what a finished test
// pass does to them: the summary and the matrix, the confusion list and
// (unless a batch runs it) the error review on the learning page, and one
// more row in the history, whose chart is drawn on the "Graph" page.
#include <QTabWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "classify/Learning.h"
#include "classify/TestResults.h"
#include "engine/DataModule.h"
#include "engine/UiServices.h"

namespace lexi {

class HistoryGraphPage;
class HistoryPage;
class LearnTestPage;
class TestResultsPanel;
class TSaveInfoDlg;
class VariableInfoList;

// What the pages read from the dialog's source.
struct ResultsContext {
  std::string ClassVariable;
  const VariableInfoList* Variables = nullptr;  // the value labels (none: the values)
  std::filesystem::path DataFile;
  std::vector<std::string> TextVariables;
};

class ClassificationResults {
 public:
  // Puts the result panel on the learning page and the "History" and
  // "Graph" pages into the dialog's notebook. status: the dialog's status
  // line.
  ClassificationResults(ResultsContext context, UiServices& ui, UiServices& status, TSaveInfoDlg& saveInfo,
                        const TFileDialog& saveChartDialog1, QTabWidget& pageControl, LearnTestPage& learnPage);
  ~ClassificationResults();
  ClassificationResults(const ClassificationResults&) = delete;
  ClassificationResults& operator=(const ClassificationResults&) = delete;

  TestResultsPanel* Panel = nullptr;
  HistoryPage* History = nullptr;
  HistoryGraphPage* Graph = nullptr;

  // A completed test pass. external: the table the pass read, when it
  // tested on external data; quiet: a batch run, without the error review.
  void ShowTestResult(const TestResult& result, const HistoryRowInput& history, const ExternalTestSource* external,
                      bool quiet);
  // A class value's label: its value label, or the value.
  std::string Label(const std::string& value) const;

 private:
  ResultsContext context_;
  UiServices& status_;
  QTabWidget& pageControl_;
  // The dialog's widgets outlive this object while they are torn down.
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace lexi
