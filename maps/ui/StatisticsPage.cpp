/*
 * Builds the statistics page: a matrix chooser, a read-only grid whose model reads each cell on
 * demand from a shared ClusterStatistics, and Save and Print buttons. SetRun only keeps the run
 * and its input and empties the grid. MatrixTypeChange then builds the statistics for the chosen
 * matrix and turns the buttons on. Save and Print read the model's current statistics, so they do
 * nothing until MatrixTypeChange has filled the grid.
 */
#include "maps/ui/StatisticsPage.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include "analysis/GridSource.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"
#include "engine/ui/WaitCursor.h"

namespace lexi {

namespace statistics_page_impl {

// The grid as the writers read it, straight from the statistics: no copy
// of its cells is made.
class StatisticsGridSource : public GridSource {
 public:
  // Holds references only, so it must not outlive the statistics or the view; SaveClick makes it
  // as a temporary that lives just for the saveTable_ call.
  StatisticsGridSource(const ClusterStatistics& s, const QTableView& view) : s_(s), view_(view) {}
  int RowCount() const override { return s_.RowCount(); }
  int ColCount() const override { return s_.ColCount(); }
  std::string CellText(int row, int col) const override { return s_.CellText(row, col); }
  // Column widths come from the view, so a saved table keeps the widths shown on screen.
  int ColumnWidth(int col) const override { return view_.columnWidth(col); }

 private:
  const ClusterStatistics& s_;
  const QTableView& view_;
};

}  // namespace statistics_page_impl

using namespace statistics_page_impl;

// The reset brackets the pointer swap so views ask for counts again; a null pointer leaves zero
// rows and columns.
void ClusterStatisticsModel::SetStatistics(std::shared_ptr<const ClusterStatistics> statistics) {
  beginResetModel();
  statistics_ = std::move(statistics);
  endResetModel();
}

// A flat table: any valid parent index has no rows.
int ClusterStatisticsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !statistics_ ? 0 : statistics_->RowCount();
}

int ClusterStatisticsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !statistics_ ? 0 : statistics_->ColCount();
}

QVariant ClusterStatisticsModel::data(const QModelIndex& index, int role) const {
  if (!statistics_ || !index.isValid()) return {};
  if (role == Qt::DisplayRole) {
    const std::string text = statistics_->CellText(index.row(), index.column());
    // An empty cell text gives no data at all rather than an empty string.
    return text.empty() ? QVariant() : QVariant(ToQString(text));
  }
  // Boldness is per row, so every cell of a row that IsBold reports is bold.
  if (role == Qt::FontRole && statistics_->IsBold(index.row())) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

TStatisticsPage::TStatisticsPage(UiServices& ui, std::function<void(const std::string&, const GridSource&)> saveTable,
                                 QWidget* parent)
    : QWidget(parent), ui_(ui), saveTable_(std::move(saveTable)) {
  setObjectName("StatisticsPage");
  auto* column = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  MatrixTypeLabel = new QLabel("Matrix:", this);
  MatrixType = new QComboBox(this);
  MatrixType->setObjectName("MatrixType");
  MatrixType->addItems({"Cooccurrence", "Similarity", "Both"});
  // The list order must match StatisticsMatrix, since MatrixTypeChange casts the combo index
  // straight to it.
  MatrixType->setCurrentIndex(static_cast<int>(StatisticsMatrix::Both));
  top->addWidget(MatrixTypeLabel);
  top->addWidget(MatrixType);
  top->addStretch(1);
  column->addLayout(top);
  CGrid = new QTableView(this);
  CGrid->setObjectName("CGrid");
  Model = new ClusterStatisticsModel(CGrid);
  CGrid->setModel(Model);
  CGrid->horizontalHeader()->hide();
  CGrid->verticalHeader()->hide();
  CGrid->horizontalHeader()->setDefaultSectionSize(80);
  CGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CGrid->setWordWrap(false);
  column->addWidget(CGrid, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  SaveBtn = new QPushButton("Save", this);
  SaveBtn->setObjectName("StatisticsSaveBtn");
  PrintBtn = new QPushButton("Print", this);
  PrintBtn->setObjectName("StatisticsPrintBtn");
  buttons->addWidget(SaveBtn);
  buttons->addWidget(PrintBtn);
  column->addLayout(buttons);
  // Changes before any run reach MatrixTypeChange, which returns at once while run_ is empty.
  connect(MatrixType, &QComboBox::currentIndexChanged, this, [this] { MatrixTypeChange(); });
  connect(SaveBtn, &QPushButton::clicked, this, &TStatisticsPage::SaveClick);
  connect(PrintBtn, &QPushButton::clicked, this, &TStatisticsPage::PrintClick);
  SaveBtn->setEnabled(false);
  PrintBtn->setEnabled(false);
}

// Does not fill the grid; MatrixTypeChange must be called afterwards to show anything.
void TStatisticsPage::SetRun(std::shared_ptr<const KeywordClusterResult> run, const StatisticsInput& input) {
  // The statistics point into the run they were made from: they go before
  // that run may be freed.
  Model->SetStatistics(nullptr);
  run_ = std::move(run);
  input_ = input;
  // Points the kept input at the run held in run_, which keeps that run alive while the input
  // refers to it.
  input_.source.run = run_.get();
  // A cases run has no matrix choice, so the chooser and its label are hidden for it.
  const bool keywords = !input_.source.cases;
  MatrixTypeLabel->setVisible(keywords);
  MatrixType->setVisible(keywords);
  SaveBtn->setEnabled(false);
  PrintBtn->setEnabled(false);
}

void TStatisticsPage::MatrixTypeChange() {
  if (!run_) return;
  WaitCursor wait;
  // A copy, so the stored input is untouched and only the matrix is overridden for this fill.
  StatisticsInput in = input_;
  in.matrix = static_cast<StatisticsMatrix>(MatrixType->currentIndex());
  Model->SetStatistics(std::make_shared<ClusterStatistics>(in));
  // The name column fits the names; the matrix columns keep the default.
  CGrid->setColumnWidth(0, 240);
  // Save stays off when the page was given no saveTable_ callback.
  SaveBtn->setEnabled(static_cast<bool>(saveTable_));
  PrintBtn->setEnabled(true);
}

void TStatisticsPage::SaveClick() {
  if (!Model->Statistics() || !saveTable_) return;
  saveTable_("Cluster Analysis Statistics", StatisticsGridSource(*Model->Statistics(), *CGrid));
}

void TStatisticsPage::PrintClick() {
  if (!Model->Statistics()) return;
  // The grid shows no headings: its first row is its own title.
  GridPrintSource source = GridPrintSourceOf(*CGrid, GridKind::Other);
  // The heading flag is cleared so the printer does not treat the first row as column headings.
  source.headingRow = false;
  PrintGridTitled(ui_, "Cluster Analysis Statistics", source);
}

}  // namespace lexi
