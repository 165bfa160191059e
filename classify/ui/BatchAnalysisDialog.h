#pragma once
// "Experiment": a table of classification experiments run unattended, each
// once for every number of features of its list; every run adds a row to
// the classification dialog's history. Created and freed with that dialog,
// so its table lives as long as the dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <string>
#include <vector>

#include "classify/BatchExperiments.h"

namespace lexi {

class TClassificationDlg;
class UiServices;

class TBatchAnalysisDlg : public QDialog {
  Q_OBJECT
 public:
  TBatchAnalysisDlg(TClassificationDlg& owner, UiServices& ui, QWidget* parent = nullptr);

  QWidget* SettingsPanel = nullptr;               // a double click shows the duration column
  QComboBox* ClassificationMethodList = nullptr;  // "Naive Bayes", "K-Nearest Neighbour"
  QLabel* NbLabel = nullptr;                      // "Nb:"
  QSpinBox* NbKNN = nullptr;                      // 1..100, default 30
  QComboBox* LearnUsing = nullptr;                // "Use:"
  QComboBox* isIDF = nullptr;                     // the weighting
  QGroupBox* SelectionGroup = nullptr;            // "Feature selection"
  QComboBox* OnStat = nullptr;                    // the statistic
  QLineEdit* QuantityList = nullptr;              // the numbers of features
  QCheckBox* isCycle2 = nullptr;                  // "Optimization"
  QCheckBox* isCycle = nullptr;                   // "Cycle through classes" (hidden)
  QCheckBox* isOptimize = nullptr;                // the second "Optimization" (hidden)
  QComboBox* CrossvalidationMethod = nullptr;     // "Testing:"
  QLabel* FileLabel = nullptr;
  QLabel* VarLabel = nullptr;
  QTableWidget* HGrid = nullptr;
  QPushButton* AddBtn = nullptr;     // "Add analysis"
  QPushButton* DeleteBtn = nullptr;  // "Delete selected analyses"
  QPushButton* RunBtn = nullptr;     // "Run all analyses"
  QPushButton* StopBtn = nullptr;    // "Stop batch processing"

  // The settings the controls hold.
  BatchRowSettings Settings() const;
  const std::vector<BatchRow>& Rows() const { return rows_; }
  bool Running() const { return running_; }

  void AddClick();
  void DeleteClick();
  void RunClick();
  void StopClick();
  // Ctrl+R: the current row runs again.
  void RearmClick();
  void ShowDurationColumn();

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildSettings();
  void BuildTable();
  void BuildShortcuts();
  void CopyOwnerSettings();
  void TestMethodChange(int item);
  void ShowExternalLabels();
  void ShowRows();
  void ShowRunning(bool running);
  // One row: its settings, then each number of features. "Yes", "Stopped"
  // or "Error".
  std::string RunRow(BatchRow& row);

  TClassificationDlg& owner_;
  UiServices& ui_;
  std::vector<BatchRow> rows_;
  bool running_ = false;
  bool stop_ = false;  // the batch's stop flag
  bool durationShown_ = false;
  int testMethod_ = 1;  // kept when the external choice is cancelled
};

}  // namespace lexi
