#pragma once
// The " Apply " page of the classification dialog: classifies a typed or
// loaded document, a list of document files or every case of the data file
// with the model in memory, shows the predictions and scores, saves and
// prints them, and writes the data file's results back into it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTextEdit>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "classify/ApplyModel.h"
#include "classify/ApplyPageRules.h"
#include "classify/DocumentText.h"
#include "classify/ClassificationDialogRules.h"

namespace lexi {

class ClassificationLearner;
class TFileListDlg;
class TSaveInfoDlg;
class UiServices;

// What the page works with, given by the dialog.
struct ApplyPageContext {
  ClassificationLearner* Learner = nullptr;
  const ClassificationSource* Source = nullptr;
  UiServices* Ui = nullptr;         // messages, prompts
  UiServices* Progress = nullptr;   // the page's meter and status, the shared Stop flag
  TSaveInfoDlg* SaveInfo = nullptr;
  TFileListDlg* FileList = nullptr;
  // The converters' search path (the process's PATH) and time-out.
  std::string SearchPath;
  std::chrono::milliseconds ConverterTimeout{60000};
};

class ApplyModelPage : public QWidget {
  Q_OBJECT
 public:
  explicit ApplyModelPage(QWidget* parent = nullptr);

  void SetContext(ApplyPageContext context) { context_ = std::move(context); }

  QComboBox* ClassifyWhat = nullptr;   // "Single document", "List of documents", "Current database"
  QWidget* EditorPanel = nullptr;      // the editor or the file list
  QTextEdit* RichMemo = nullptr;
  QPushButton* OpenFileBtn = nullptr;  // "Open file"
  QListWidget* ListofFiles = nullptr;
  QPushButton* EditListBtn = nullptr;  // "Edit list"
  QLineEdit* MethodName = nullptr;     // the learned method (read-only)
  QTableWidget* ClassificationGrid = nullptr;
  QPushButton* ClassifyBtn = nullptr;  // "Classify"
  QPushButton* SaveBtn = nullptr;      // "Save Classification Table"
  QPushButton* PrintBtn = nullptr;     // "Document Classification Results"
  QPushButton* ExportBtn = nullptr;    // "Export results"
  QWidget* ButtonPanel = nullptr;      // the four buttons above
  // "Stop" (Escape too): shown in the button panel's place while Classify
  // runs; the run ends after the document it is reading.
  QPushButton* StopBtn = nullptr;
  QLabel* StatusText = nullptr;        // "Stopped after N of M documents."
  QProgressBar* Meter = nullptr;

  // The controls shown and enabled as the page's state says.
  void UpdateControls();
  void ClassifyClick();
  void StopClick();
  QShortcut* EscapeStop() const { return escapeStop_; }
  void OpenFileClick();
  void EditListClick();
  void SaveClick();
  void PrintClick();
  void ExportClick();
  // Empties the grid: a new model makes its predictions stale, and "Export
  // results" must never write them.
  void ClearResults();

  // The files of the list.
  std::vector<std::filesystem::path> Files() const;
  void SetFiles(const std::vector<std::filesystem::path>& files);
  // The grid's cell text (row 0 the header), cp1252.
  std::string Cell(int row, int col) const;

  // Lemmatization could not be loaded in a Classify command: the main
  // window unticks it when the dialog closes.
  bool UncheckStemmingActive = false;
  std::string PrintTitle;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ConverterSettings Converters() const;
  LabelOf ClassLabel() const;
  void ShowStopped(size_t done, size_t total);
  void ClassifySingle(ModelApplier& applier);
  void ClassifyList(ModelApplier& applier);
  bool ClassifyRecords(ModelApplier& applier);
  void SetHeader(const std::vector<std::string>& header);
  void SetRow(int row, const std::vector<std::string>& cells);
  bool RowOneHasPrediction() const;

  ApplyPageContext context_;
  bool gridFromDatabase_ = false;
  bool busy_ = false;
  QShortcut* escapeStop_ = nullptr;
};

}  // namespace lexi
