/*
 * Serves the phrase list to Qt views as a flat table. The row count comes from the list and the
 * column count is the fixed kPhraseGridColumns. Cell text is formatted only when asked, through
 * Cell and ToQString. The model keeps a reference to the list, not a copy, so the list must
 * outlive it, and Refill must follow every change.
 */
#include "mainwin/ui/PhraseTableModel.h"

#include "mainwin/ui/QtText.h"

namespace lexi {

PhraseTableModel::PhraseTableModel(const PhraseListState& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

// A valid parent would mean children of a cell; returning 0 keeps the table flat.
int PhraseTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.RowCount(); }

int PhraseTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kPhraseGridColumns;
}

QVariant PhraseTableModel::data(const QModelIndex& index, int role) const {
  // Views may still ask for rows of a longer list until Refill runs, so such rows get an empty
  // value.
  if (!index.isValid() || index.row() >= list_.RowCount() || index.column() >= kPhraseGridColumns) return {};
  if (role == Qt::DisplayRole) return ToQString(list_.Cell(index.row(), index.column()));
  return {};
}

QVariant PhraseTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kPhraseGridColumns)
    return QString::fromLatin1(kPhraseGridHeaders[section]);
  return QAbstractTableModel::headerData(section, orientation, role);
}

// Nothing is copied between the two calls: the reset alone makes views drop what they cached and
// read counts and cells again.
void PhraseTableModel::Refill() {
  beginResetModel();
  endResetModel();
}

}  // namespace lexi
