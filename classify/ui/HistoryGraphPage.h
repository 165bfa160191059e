#pragma once
// The "Graph" page: the history chart with its two plot boxes and the
// chart's commands (editor, clipboard copies, saving and printing).
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "engine/DataModule.h"
#include "engine/UiServices.h"
#include "engine/ui/Pictures.h"
#include "maps/ui/ChartView.h"

namespace lexi {

class HistoryPage;

class HistoryGraphPage : public QWidget {
  Q_OBJECT
 public:
  // saveChartDialog1: the program's chart save dialog.
  HistoryGraphPage(UiServices& ui, const TFileDialog& saveChartDialog1, HistoryPage& history,
                   QWidget* parent = nullptr);

  QComboBox* PlotWhat = nullptr;    // Y: "Accuracy", "Precision", "Recall"
  QComboBox* PlotWhat2 = nullptr;   // X: the number of features or another measure
  ChartView* HChart = nullptr;
  QPushButton* EditBtn = nullptr;   // "Edit chart"
  QToolButton* CopyBtn = nullptr;   // "Copy to clipboard": as a bitmap or a metafile
  QPushButton* SaveBtn = nullptr;   // "Save chart"
  QPushButton* PrintBtn = nullptr;  // "Print chart"

  // Sorts the history by the X column and draws the chart again.
  void Redraw();
  // The chart as copied, saved and printed: on white, at the view's size.
  QtPicture ChartOnWhite() const;

  void EditClick();
  void SaveClick();
  void PrintClick();

 private:
  void PlotWhatChange();

  UiServices& ui_;
  const TFileDialog& saveChartDialog1_;
  HistoryPage& history_;
};

}  // namespace lexi
