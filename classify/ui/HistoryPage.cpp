/*
 * Builds the History page: a read-only, row-selecting grid over rows_, a class filter box, and
 * delete, save, print and experiment buttons. ShowRows copies the rows' cells into the grid. Each
 * change to rows_ (a new run, another class filter, deleted lines) ends with ShowRows and
 * HistoryChanged, the signal the chart's redraw is connected to. rows_ never drops to zero rows:
 * it starts with one default row, the first run replaces it, and deleting every line puts an empty
 * one back.
 */
#include "classify/ui/HistoryPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <set>

#include "analysis/GridSaving.h"
#include "analysis/ui/ViewGridSource.h"
#include "engine/ui/Printing.h"
#include "engine/ui/QtText.h"

namespace lexi {

HistoryPage::HistoryPage(UiServices& ui, TSaveInfoDlg& saveInfo, QWidget* parent)
    : QWidget(parent), ui_(ui), saveInfo_(saveInfo), rows_(1) {
  setObjectName("HistoryPage");
  HGrid = new QTableWidget(0, kHistoryColumns, this);
  HGrid->setObjectName("HGrid");
  QStringList headings;
  for (const std::string& h : HistoryHeadings()) headings << ToQString(h);
  HGrid->setHorizontalHeaderLabels(headings);
  // Column 9 is filled like the others but kept out of view.
  HGrid->setColumnHidden(9, true);
  HGrid->verticalHeader()->hide();
  HGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ShowClass = new QComboBox(this);
  ShowClass->setObjectName("ShowClass");
  // Until a run supplies class labels, kAllClasses is the only entry.
  ShowClass->addItem(kAllClasses);
  DeleteBtn = new QPushButton("Delete selected lines", this);
  DeleteBtn->setObjectName("DeleteBtn");
  SaveBtn = new QPushButton("Save", this);
  SaveBtn->setObjectName("SaveHistoryBtn");
  PrintBtn = new QPushButton("Print", this);
  PrintBtn->setObjectName("PrintHistoryBtn");
  ExperimentBtn = new QPushButton("Experiment", this);
  ExperimentBtn->setObjectName("ExperimentBtn");
  ExperimentBtn->setEnabled(false);
  connect(ShowClass, &QComboBox::currentIndexChanged, this, &HistoryPage::ShowClassChange);
  connect(DeleteBtn, &QPushButton::clicked, this, &HistoryPage::DeleteClick);
  connect(SaveBtn, &QPushButton::clicked, this, &HistoryPage::SaveClick);
  connect(PrintBtn, &QPushButton::clicked, this, &HistoryPage::PrintClick);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ShowClass, 1);
  for (QPushButton* b : {DeleteBtn, SaveBtn, PrintBtn, ExperimentBtn}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(HGrid, 1);
  layout->addLayout(buttons);
  ShowRows();
}

void HistoryPage::ShowRows() {
  // Items are reused and only changed texts are set: a batch adds a row per
  // run and every run rewrites the measures of all rows.
  HGrid->setRowCount(int(rows_.size()));
  for (int r = 0; r < int(rows_.size()); ++r)
    for (int c = 0; c < kHistoryColumns; ++c) {
      const QString text = ToQString(rows_[size_t(r)].Cells[size_t(c)]);
      QTableWidgetItem* item = HGrid->item(r, c);
      if (!item) {
        item = new QTableWidgetItem(text);
        // Columns 2 and 5–8 are right-aligned. Alignment is set only when an item is created,
        // since items are reused afterwards.
        if (c == 2 || (c >= 5 && c <= 8)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        HGrid->setItem(r, c, item);
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
}

void HistoryPage::AddRun(HistoryRow row) {
  // The lone placeholder row is replaced rather than followed, so the first run becomes row 0 with
  // no blank line above it.
  if (rows_.size() == 1 && rows_.front().Empty())
    rows_.front() = row;
  else
    rows_.push_back(row);
  {
    // The class list is rebuilt from the newest row's labels. The earlier choice is kept by text,
    // or the first entry is used. Signals are blocked so ShowClassChange does not run as well; the
    // filter is applied once below.
    const QString kept = ShowClass->currentText();
    const QSignalBlocker block(ShowClass);
    ShowClass->clear();
    for (const std::string& item : ShowClassItems(row.ClassLabels)) ShowClass->addItem(ToQString(item));
    ShowClass->setCurrentIndex(std::max(0, ShowClass->findText(kept)));
  }
  // The chosen class is applied to every row, the new one included, before they are shown.
  ShowHistoryClass(rows_, FromQString(ShowClass->currentText()));
  ShowRows();
  emit HistoryChanged();
}

void HistoryPage::ShowClassChange() {
  ShowHistoryClass(rows_, FromQString(ShowClass->currentText()));
  ShowRows();
  emit HistoryChanged();
}

void HistoryPage::DeleteClick() {
  std::set<int> selected;
  // selectedRows gives one index per fully selected row. Grid rows match rows_ one to one, since
  // ShowRows fills them in order.
  for (const QModelIndex& i : HGrid->selectionModel()->selectedRows()) selected.insert(i.row());
  if (selected.empty()) return;
  std::vector<HistoryRow> kept;
  for (int r = 0; r < int(rows_.size()); ++r)
    if (!selected.count(r)) kept.push_back(std::move(rows_[size_t(r)]));
  // Deleting all 3 of 3 rows leaves kept empty, so one default row restores the placeholder.
  if (kept.empty()) kept.emplace_back();
  rows_ = std::move(kept);
  HGrid->clearSelection();
  ShowRows();
  emit HistoryChanged();
}

// This saves what the grid holds, not rows_ directly.
void HistoryPage::SaveClick() { saveInfo_.SaveTableToDisk(true, "Save History Table", ViewGridSource(*HGrid)); }

void HistoryPage::PrintClick() {
  PrintTheGrid(ui_, printTitle_, "Classification history", GridPrintSourceOf(*HGrid, GridKind::Other));
}

}  // namespace lexi
