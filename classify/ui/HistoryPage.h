#pragma once
// The "History" page: one row per completed test pass for as long as the
// dialog lives, the class whose measures columns 5 to 7 show, and the
// table's commands.
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "classify/TestResults.h"
#include "engine/UiServices.h"

namespace lexi {

class TSaveInfoDlg;

class HistoryPage : public QWidget {
  Q_OBJECT
 public:
  HistoryPage(UiServices& ui, TSaveInfoDlg& saveInfo, QWidget* parent = nullptr);

  QTableWidget* HGrid = nullptr;        // ten columns, the last hidden
  QComboBox* ShowClass = nullptr;       // "<all classes>" or a class label
  QPushButton* DeleteBtn = nullptr;     // "Delete selected lines"
  QPushButton* SaveBtn = nullptr;       // "Save"
  QPushButton* PrintBtn = nullptr;      // "Print"
  QPushButton* ExperimentBtn = nullptr; // "Experiment": enabled by the dialog that runs the batches

  // Adds a run (the first fills the empty first row), rebuilds the class box
  // from the run's labels keeping its choice while that class is there, and
  // shows the chosen class's measures.
  void AddRun(HistoryRow row);
  std::vector<HistoryRow>& Rows() { return rows_; }
  // Shows the rows again after they were sorted.
  void ShowRows();

  void DeleteClick();
  void SaveClick();
  void PrintClick();

 signals:
  // The rows or the measures they show changed: the chart is redrawn.
  void HistoryChanged();

 private:
  void ShowClassChange();

  UiServices& ui_;
  TSaveInfoDlg& saveInfo_;
  std::vector<HistoryRow> rows_;
  std::string printTitle_;
};

}  // namespace lexi
