#pragma once
// The "Select Features" page: the feature grid with its selection column,
// the count of selected features, the class filter, the bar chart of the
// selected feature placed below or beside the grid, and the grid's menu.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QWidget>

#include "classify/FeatureSelection.h"
#include "maps/ChartModel.h"

namespace lexi {

class ChartView;
class FeatureTableModel;

// The bar chart of grid row r: "Percentage of cases with " + feature, one
// horizontal bar per class in ascending order, red for the feature's
// predicted classes and blue for the others.
ChartModel FeatureChart(const FeatureSelection& selection, int row);

class SelectFeaturesPage : public QWidget {
  Q_OBJECT
 public:
  explicit SelectFeaturesPage(QWidget* parent = nullptr);

  QLabel* SelectionLabel = nullptr;     // "Selection: " + selected + " of " + features + " features"
  QComboBox* ClassList = nullptr;       // the class filter
  QPushButton* SelectBtn = nullptr;     // "Select..."
  QPushButton* SavePredictorsBtn = nullptr;  // "Save predictors table"
  QToolButton* ChartBelowBtn = nullptr;
  QToolButton* ChartBesideBtn = nullptr;
  QSplitter* Panel = nullptr;           // the grid and the chart
  QTableView* LGrid = nullptr;
  ChartView* FeatureChartView = nullptr;
  QAction* SelectAllItem = nullptr;     // "Select all"
  QAction* UnselectAllItem = nullptr;   // "Unselect all"
  QAction* ContrastAllItem = nullptr;   // "Contrast all"
  QAction* DragDropItem = nullptr;      // "Drag && Drop editor..."

  // Shows a computed selection (the page keeps no copy of it).
  void SetSelection(FeatureSelection* selection);
  FeatureTableModel* Model() const { return model_; }
  // After any change of the rows: the grid, the count label and the chart.
  void RowsChanged();
  // A click in the selection column of a shown row.
  void ToggleShownRow(int shownRow);
  // The class filter changed.
  void ClassListChange(int item);
  // The chart of the grid's current row.
  void LGridSelectCell();
  // The chart below (true) or beside the grid; each place keeps the
  // chart's share of the panel in per cent.
  void PlaceChart(bool below);
  bool ChartBelow() const { return Panel->orientation() == Qt::Vertical; }
  int ChartShare(bool below) const { return below ? belowShare_ : besideShare_; }

 private:
  void RememberShare();
  FeatureSelection* selection_ = nullptr;
  FeatureTableModel* model_ = nullptr;
  int belowShare_ = 35, besideShare_ = 40;
};

}  // namespace lexi
