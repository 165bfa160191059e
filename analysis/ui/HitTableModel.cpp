/*
 * A read-only table model over a grid of strings that it only references, so the grid must outlive
 * the model. Row 0 of the grid supplies the column headers and the data rows start at grid row 1.
 * Refill resets the model so attached views reread the grid after rows or columns change. Column 1
 * is aligned left and top and every other column is centred; column 0 takes the button colour as
 * its background.
 */
#include "analysis/ui/HitTableModel.h"

#include <QApplication>
#include <QPalette>

#include "engine/ui/QtText.h"

namespace lexi {

HitTableModel::HitTableModel(const Grid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

void HitTableModel::Refill() {
  beginResetModel();
  endResetModel();
}

int HitTableModel::rowCount(const QModelIndex& parent) const {
  // The header row is not a data row: a grid of 4 rows shows 3, and a header-only grid shows none.
  return parent.isValid() || grid_.empty() ? 0 : static_cast<int>(grid_.size()) - 1;
}

int HitTableModel::columnCount(const QModelIndex& parent) const {
  // The header row fixes the column count; shorter data rows show empty cells past their end.
  return parent.isValid() || grid_.empty() ? 0 : static_cast<int>(grid_.front().size());
}

QVariant HitTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The +1 skips the header, so view row 0 reads grid row 1.
  const auto& row = grid_[static_cast<size_t>(index.row()) + 1];
  switch (role) {
    case Qt::DisplayRole:
      return static_cast<size_t>(index.column()) < row.size() ? ToQString(row[static_cast<size_t>(index.column())])
                                                               : QString();
    case Qt::TextAlignmentRole:
      return index.column() == 1 ? QVariant(Qt::AlignLeft | Qt::AlignTop)
                                 : QVariant(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (index.column() == 0) return QApplication::palette().color(QPalette::Button);
      return {};
    default: return {};
  }
}

QVariant HitTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display headers come from the grid; vertical ones are empty.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || grid_.empty()) return {};
  const auto& header = grid_.front();
  return static_cast<size_t>(section) < header.size() ? ToQString(header[static_cast<size_t>(section)]) : QString();
}

}  // namespace lexi
