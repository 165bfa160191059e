/*
 * Presents a caller-owned vector of SubstitutionRow as a flat table without copying it, and sorts
 * that vector in place on request. Because rows_ is a reference, the vector must outlive the
 * model, and changes made to it elsewhere are not announced to views.
 */
#include "mainwin/ui/SubstitutionTableModel.h"

#include "mainwin/ui/QtText.h"

namespace lexi {

int SubstitutionTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SubstitutionTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kSubstitutionColumns;
}

QVariant SubstitutionTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return ToQString(rows_[static_cast<size_t>(index.row())][index.column()]);
  if (role == Qt::TextAlignmentRole) {
    // Columns 2 and 3, the length and the frequency, are centred; the others are left-aligned and
    // vertically centred.
    const bool centred = index.column() == 2 || index.column() == 3;
    return QVariant::fromValue(Qt::Alignment(centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter));
  }
  return {};
}

QVariant SubstitutionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The heading row names what each column shows; a click on it sorts.
  static const char* const kHeadings[] = {"Word", "Lemma", "Length", "Frequency", "Backwards"};
  if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
    return section >= 0 && section < 5 ? QString(kHeadings[section]) : QString();
  return QAbstractTableModel::headerData(section, orientation, role);
}

void SubstitutionTableModel::SortBy(int column) {
  // The layout signals wrap the in-place sort, so attached views redraw the reordered rows.
  emit layoutAboutToBeChanged();
  SortSubstitutionRows(rows_, column);
  emit layoutChanged();
}

}  // namespace lexi
