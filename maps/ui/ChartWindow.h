#pragma once
// `TGraphDlg` "Chart": the descriptive chart of crosstab rows, as bars or
// lines, in 2-D or turned by the mouse in 3-D; series and groups can be
// exchanged, the chart edited, copied, printed, saved and reopened, and a
// click on a bar offers a keyword retrieval of the documents behind it.
#include <QDialog>
#include <functional>
#include <string>

#include "engine/DataModule.h"
#include "engine/UiServices.h"
#include "engine/ui/Pictures.h"
#include "maps/DescriptiveChart.h"

class QAction;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace lexi {

class ChartView;

// Runs the retrieval of a clicked bar's documents; an empty one leaves the
// "Search" item disabled.
using ChartSearchRequest = std::function<void(const ChartSearch&)>;

class TGraphDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 40;

  TGraphDlg(ChartModel chart, UiServices& ui, const TFileDialog& saveChartDialog1, ChartSearchRequest search,
            QWidget* parent = nullptr);

  ChartView* BarChart = nullptr;
  QRadioButton* BarBtn = nullptr;    // "Barchart"
  QRadioButton* LineBtn = nullptr;   // "Line chart"
  QPushButton* EditBtn = nullptr;    // "Edit chart"
  QToolButton* CopyBtn = nullptr;    // "Copy to clipboard"
  QPushButton* OpenBtn = nullptr;    // "Open chart"
  QPushButton* SaveBtn = nullptr;    // "Save chart"
  QPushButton* ExchangeBtn = nullptr;  // "Exchange variables"
  QToolButton* View3DBtn = nullptr;  // "3D View"
  QPushButton* CloseBtn = nullptr;   // "Close"
  QPushButton* PrintBtn = nullptr;   // "Print chart"
  QMenu* PopupMenu1 = nullptr;
  QAction* SearchItem = nullptr;

  ChartModel& Chart();
  // The search of the last clicked bar.
  const ChartSearch& SearchTarget() const { return target_; }

  void LineView();
  void BarView();
  void Set3D();
  void ExchangeClick();
  void EditClick();
  void OpenClick();
  void SaveClick();
  void PrintClick();
  // A click on the chart: over a bar or point, the search popup.
  void ChartClicked(QPoint at);
  // The chart as copied and printed: on white.
  QtPicture ChartOnWhite() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Activate();

  UiServices& ui_;
  const TFileDialog& saveChartDialog1_;
  ChartSearchRequest search_;
  ChartSearch target_;
  bool activated_ = false;
};

}  // namespace lexi
