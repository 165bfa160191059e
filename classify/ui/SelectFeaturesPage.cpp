/*
 * Builds the feature-selection page around a FeatureSelection that it does not own: a table view
 * over a FeatureTableModel, a splitter that holds the grid and a bar chart, a class filter and the
 * grid's context menu. Until SetSelection is called, every row handler returns at once because
 * selection_ is null. Toggling a row, changing the filter and select or unselect all go through
 * the selection first and then bring the model, the count label and the chart up to date. The
 * splitter switches between vertical and horizontal, and the chart's share of it in per cent is
 * kept separately for each orientation.
 */
#include "classify/ui/SelectFeaturesPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

#include "classify/ui/FeatureTableModel.h"
#include "engine/ui/QtText.h"
#include "maps/ui/ChartView.h"

namespace lexi {

// row is an index into selection.Rows(), not a row of the filtered grid; callers map grid rows
// through FeatureTableModel::SelectionRow first. Nothing here checks that it is in range.
ChartModel FeatureChart(const FeatureSelection& selection, int row) {
  ChartModel chart;
  chart.title.lines = {selection.ChartTitle(row)};
  chart.legend.visible = false;
  // The axis labels print whole numbers, so a tick at 12.5 shows as 13.
  chart.bottom.labelFormat = "%.0f";
  ChartSeries bars;
  bars.kind = SeriesKind::BarsHorizontal;
  bars.title = selection.Input().FeatureNames[static_cast<size_t>(selection.Rows()[static_cast<size_t>(row)].Feature)];
  bars.marker.visible = false;
  bars.labels.visible = false;
  const std::vector<ClassShare> shares = selection.FindFreq(row);
  // Each class share becomes one bar at x = 0, 1, 2… in the order FindFreq returns them, with its
  // percentage as the length and its label as the bar's caption.
  for (size_t i = 0; i < shares.size(); ++i) {
    ChartPoint p;
    p.x = static_cast<double>(i);
    p.y = shares[i].Percent;
    p.label = shares[i].Label;
    p.color = shares[i].Predicted ? PlatformColor{0x000000FF} : PlatformColor{0x00FF0000};  // red, blue
    bars.points.push_back(p);
  }
  chart.series.push_back(std::move(bars));
  return chart;
}

SelectFeaturesPage::SelectFeaturesPage(QWidget* parent) : QWidget(parent) {
  setObjectName("SelectFeaturesPage");
  SelectionLabel = new QLabel(this);
  SelectionLabel->setObjectName("SelectionLabel");
  ClassList = new QComboBox(this);
  ClassList->setObjectName("ClassList");
  ClassList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  SelectBtn = new QPushButton("Select...", this);
  SelectBtn->setObjectName("SelectBtn");
  SavePredictorsBtn = new QPushButton("Save predictors table", this);
  SavePredictorsBtn->setObjectName("SavePredictorsBtn");
  ChartBelowBtn = new QToolButton(this);
  ChartBelowBtn->setObjectName("ChartBelowBtn");
  ChartBelowBtn->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
  ChartBelowBtn->setToolTip("Chart below the grid");
  ChartBesideBtn = new QToolButton(this);
  ChartBesideBtn->setObjectName("ChartBesideBtn");
  ChartBesideBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  ChartBesideBtn->setToolTip("Chart beside the grid");

  LGrid = new QTableView(this);
  LGrid->setObjectName("LGrid");
  LGrid->verticalHeader()->hide();
  LGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  LGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  LGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LGrid->setWordWrap(false);
  // Rows are fixed at one text line plus 6 pixels, so row height does not depend on cell contents.
  LGrid->verticalHeader()->setDefaultSectionSize(LGrid->fontMetrics().height() + 6);
  // With ActionsContextMenu, the actions added to LGrid below make up its right-click menu.
  LGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Each action is parented to the grid and added to its action list, which is what puts it in
  // that menu.
  auto action = [this](const char* caption, const char* name) {
    auto* a = new QAction(caption, LGrid);
    a->setObjectName(name);
    LGrid->addAction(a);
    return a;
  };
  SelectAllItem = action("Select all", "SelectAllItem");
  UnselectAllItem = action("Unselect all", "UnselectAllItem");
  ContrastAllItem = action("Contrast all", "ContrastAllItem");
  // In a Qt caption "&&" shows a single literal ampersand instead of marking a shortcut key.
  DragDropItem = action("Drag && Drop editor...", "DragDropItem");
  // Enabled when the dialog is given the dictionary editor's opener.
  DragDropItem->setEnabled(false);
  FeatureChartView = new ChartView(this);
  FeatureChartView->setObjectName("FeatureChart");
  FeatureChartView->setMinimumSize(120, 80);
  Panel = new QSplitter(Qt::Vertical, this);
  Panel->setObjectName("FeaturePanel");
  // Neither pane can be dragged down to nothing. This also keeps the sum of the two pane sizes
  // read by RememberShare above zero in normal use.
  Panel->setChildrenCollapsible(false);
  Panel->addWidget(LGrid);
  Panel->addWidget(FeatureChartView);

  auto* top = new QHBoxLayout;
  top->addWidget(SelectionLabel, 1);
  top->addWidget(ClassList);
  top->addWidget(SelectBtn);
  top->addWidget(SavePredictorsBtn);
  top->addWidget(ChartBelowBtn);
  top->addWidget(ChartBesideBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Panel, 1);
  setTabOrder(ClassList, SelectBtn);
  setTabOrder(SelectBtn, SavePredictorsBtn);
  setTabOrder(SavePredictorsBtn, ChartBelowBtn);
  setTabOrder(ChartBelowBtn, ChartBesideBtn);
  setTabOrder(ChartBesideBtn, LGrid);

  // SetSelection blocks this signal while it refills the list, so ClassListChange only runs for a
  // change the user makes afterwards.
  connect(ClassList, &QComboBox::currentIndexChanged, this, &SelectFeaturesPage::ClassListChange);
  connect(ChartBelowBtn, &QToolButton::clicked, this, [this] { PlaceChart(true); });
  connect(ChartBesideBtn, &QToolButton::clicked, this, [this] { PlaceChart(false); });
  // Only a click in column 0, the selection column, toggles the row. Clicks in other columns just
  // move the current row, and through currentRowChanged the chart.
  connect(LGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && index.column() == 0) ToggleShownRow(index.row());
  });
  connect(SelectAllItem, &QAction::triggered, this, [this] {
    if (!selection_) return;
    selection_->SelectAll();
    RowsChanged();
  });
  connect(UnselectAllItem, &QAction::triggered, this, [this] {
    if (!selection_) return;
    selection_->UnselectAll();
    RowsChanged();
  });
  // At construction the page is not visible yet, so PlaceChart skips RememberShare and just splits
  // the panel 65/35 with the default below share.
  PlaceChart(true);
}

// The page keeps the pointer and builds a new model on it each time, so the selection must outlive
// the page or the next call.
void SelectFeaturesPage::SetSelection(FeatureSelection* selection) {
  selection_ = selection;
  model_ = new FeatureTableModel(*selection, this);
  // setModel replaces the view's selection model, so the currentRowChanged connection below has to
  // be made after it.
  LGrid->setModel(model_);
  LGrid->setColumnHidden(8, true);
  connect(LGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { LGridSelectCell(); });
  {
    // The blocker keeps clear(), addItem() and setCurrentIndex(0) from calling ClassListChange.
    // RowsChanged below refreshes the page once instead.
    const QSignalBlocker block(ClassList);
    ClassList->clear();
    for (const std::string& item : selection->FilterItems()) ClassList->addItem(ToQString(item));
    ClassList->setCurrentIndex(0);
  }
  LGrid->resizeColumnsToContents();
  // Column 0 is at least 36 pixels wide. Column 1 is held between 80 and 240, so a computed 300
  // becomes 240 and a computed 50 becomes 80.
  LGrid->setColumnWidth(0, std::max(LGrid->columnWidth(0), 36));
  LGrid->setColumnWidth(1, std::clamp(LGrid->columnWidth(1), 80, 240));
  RowsChanged();
  // Selecting the first row fires currentRowChanged, so the chart shows that row's feature. With
  // no rows the chart was already cleared by RowsChanged.
  if (model_->rowCount() > 0) LGrid->selectRow(0);
}

void SelectFeaturesPage::RowsChanged() {
  if (!selection_) return;
  model_->Refresh();
  SelectionLabel->setText(ToQString(selection_->CountLabel()));
  LGridSelectCell();
}

// shownRow counts rows of the filtered grid. SelectionRow maps it to the selection's own row
// before toggling.
void SelectFeaturesPage::ToggleShownRow(int shownRow) {
  if (!selection_ || shownRow < 0 || shownRow >= model_->rowCount()) return;
  selection_->ToggleRow(model_->SelectionRow(shownRow));
  const QModelIndex cell = model_->index(shownRow, 0);
  // Only the selection-column cell of the row is reported as changed, so the view repaints that
  // cell alone. The chart does not depend on the toggle and is left as it is.
  emit model_->dataChanged(cell, cell);
  SelectionLabel->setText(ToQString(selection_->CountLabel()));
}

void SelectFeaturesPage::ClassListChange(int item) {
  // A combo box reports index -1 while it is empty or being cleared; that case is ignored.
  if (!selection_ || item < 0) return;
  model_->SetFilter(item);
  if (model_->rowCount() > 0) LGrid->selectRow(0);
  // Called directly as well, so the chart follows the new filter even when no current-row signal
  // comes, including when the filter leaves no rows and the chart is cleared.
  LGridSelectCell();
}

void SelectFeaturesPage::LGridSelectCell() {
  if (!selection_) return;
  const QModelIndex current = LGrid->currentIndex();
  // The chart is edited in place through the view's reference, and update() then repaints it.
  ChartModel& chart = FeatureChartView->Chart();
  if (current.isValid() && current.row() < model_->rowCount())
    chart = FeatureChart(*selection_, model_->SelectionRow(current.row()));
  else
    chart = ChartModel{};
  FeatureChartView->update();
}

void SelectFeaturesPage::RememberShare() {
  // Pane 1 is the chart. With sizes 390 and 210 the share is lround(100 × 210 / 600) = 35.
  const QList<int> sizes = Panel->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (total <= 0) return;
  // The share is stored under the orientation the panel has now, so this must run before
  // PlaceChart changes the orientation.
  const int share = static_cast<int>(std::lround(100.0 * sizes.value(1) / total));
  (ChartBelow() ? belowShare_ : besideShare_) = share;
}

void SelectFeaturesPage::PlaceChart(bool below) {
  // The share is remembered only while the page is shown, when the splitter's sizes come from a
  // real layout.
  if (Panel->count() == 2 && isVisible()) RememberShare();
  Panel->setOrientation(below ? Qt::Vertical : Qt::Horizontal);
  const int share = ChartShare(below);
  // The two values act as proportions that the splitter scales to its actual length. Beside the
  // grid with the default 40, this gives {60, 40}.
  Panel->setSizes({100 - share, share});
}

}  // namespace lexi
