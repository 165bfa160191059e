/*
 * Serves the feature grid straight from the FeatureSelection. shown_ maps each visible row to a
 * row index in the selection; VisibleRows computes it for the current filter. data() reads the
 * selection's row through that map on each request. SetFilter and Refresh rebuild the map inside a
 * model reset, so views drop all cached indexes first.
 */
#include "classify/ui/FeatureTableModel.h"

#include "engine/ui/QtText.h"

namespace lexi {

FeatureTableModel::FeatureTableModel(FeatureSelection& selection, QObject* parent)
    : QAbstractTableModel(parent), selection_(selection) {
  shown_ = selection_.VisibleRows(filter_);
}

int FeatureTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int FeatureTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant FeatureTableModel::data(const QModelIndex& index, int role) const {
  // A row past shown_ yields an empty value instead of indexing out of range.
  if (!index.isValid() || index.row() >= static_cast<int>(shown_.size())) return {};
  // The shown row is mapped to its selection row: with shown_ = {4, 9}, shown row 1 reads
  // selection row 9.
  const FeatureRow& row = selection_.Rows()[static_cast<size_t>(SelectionRow(index.row()))];
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(FeatureCellText(selection_.Input(), row, index.column()));
    case Qt::CheckStateRole:
      // Only column 0 carries a check box, which mirrors row.Selected.
      if (index.column() == 0) return row.Selected ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::TextAlignmentRole:
      // Columns 2 to 6 are the numeric columns and are right-aligned; all others are left-aligned.
      if (index.column() >= 2 && index.column() <= 6) return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant FeatureTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kHeaders[kColumns] = {"", "Name", "Global Chi\xB2", "P", "Max Chi\xB2", "P",
                                                 "Biserial", "Predict", ""};
  return ToQString(kHeaders[section]);
}

void FeatureTableModel::SetFilter(int item) {
  beginResetModel();
  filter_ = item;
  shown_ = selection_.VisibleRows(filter_);
  endResetModel();
}

void FeatureTableModel::Refresh() { SetFilter(filter_); }

}  // namespace lexi
