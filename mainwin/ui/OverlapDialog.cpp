/*
 * Shows OverlapRow entries in a two-column read-only table and deletes one selected row at a time
 * through the Hooks callbacks. rows_ mirrors the table row for row. SetRows replaces both, and
 * DeleteBtnClick removes from both only when the DeleteRow hook reports success. Delete's enabled
 * state is recomputed on every selection change from the selection and the Locked hook, through
 * OverlapDeleteEnabled.
 */
#include "mainwin/ui/OverlapDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "mainwin/OverlapList.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

TOverlapDlg::TOverlapDlg(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
  setObjectName("OverlapDlg");
  setWindowTitle(ToQString(kOverlapListCaption));
  auto* layout = new QVBoxLayout(this);
  Grid = new QTableWidget(0, 2, this);
  Grid->setObjectName("Grid");
  Grid->setHorizontalHeaderLabels({"ITEM", "CATEGORY"});
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(Grid, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  DeleteBtn = new QPushButton("Delete", this);
  DeleteBtn->setObjectName("DeleteBtn");
  DeleteBtn->setEnabled(false);
  CloseBtn = new QPushButton("Close", this);
  CloseBtn->setObjectName("CloseBtn");
  buttons->addWidget(DeleteBtn);
  buttons->addWidget(CloseBtn);
  layout->addLayout(buttons);
  resize(420, 320);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(DeleteBtn, &QPushButton::clicked, this, &TOverlapDlg::DeleteBtnClick);
  // Recomputes Delete whenever the selection changes, including when it is cleared.
  connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateDelete(); });
}

void TOverlapDlg::SetRows(const std::vector<OverlapRow>& rows) {
  rows_ = rows;
  Grid->clearSelection();
  Grid->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    Grid->setItem(r, 0, new QTableWidgetItem(ToQString(rows[size_t(r)].Item)));
    Grid->setItem(r, 1, new QTableWidgetItem(ToQString(rows[size_t(r)].Category)));
  }
  UpdateDelete();
}

void TOverlapDlg::UpdateDelete() {
  const bool selected = Grid->selectionModel()->hasSelection();
  // A missing Locked hook counts as unlocked.
  DeleteBtn->setEnabled(OverlapDeleteEnabled(selected, hooks_.Locked && hooks_.Locked()));
}

void TOverlapDlg::DeleteBtnClick() {
  const QModelIndexList selected = Grid->selectionModel()->selectedRows();
  // Checks the enabled state again, so a direct call follows the same rule as the button.
  if (selected.isEmpty() || !DeleteBtn->isEnabled()) return;
  const int row = selected.first().row();
  // A missing DeleteRow hook or a false result leaves both the table and rows_ untouched.
  if (row < 0 || row >= int(rows_.size()) || !hooks_.DeleteRow || !hooks_.DeleteRow(rows_[size_t(row)])) return;
  // Removed at the same index from rows_ and the grid, so they stay aligned.
  rows_.erase(rows_.begin() + row);
  Grid->removeRow(row);
  UpdateDelete();
}

}  // namespace lexi
