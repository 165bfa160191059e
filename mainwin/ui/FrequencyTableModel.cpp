/*
 * Serves the frequency table held in RunState to Qt views without copying it. Counts, cell texts
 * and sort values are read from the state on every call through a const reference, so the state
 * must outlive the model. Refill only resets the model, and it has to follow each change to the
 * rows before views can show them. ShowFilledWordGrid then sizes column 0 and sets the focus.
 */
#include "mainwin/ui/FrequencyTableModel.h"

#include <QHeaderView>
#include <QTableView>

#include "mainwin/ui/QtText.h"

namespace lexi {

FrequencyTableModel::FrequencyTableModel(const RunState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state) {}

int FrequencyTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: any valid parent has no children.
  return parent.isValid() ? 0 : state_.WordGrid.RowCount();
}

int FrequencyTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : state_.WordGrid.ColumnCount();
}

QVariant FrequencyTableModel::data(const QModelIndex& index, int role) const {
  // Indexes past the state's current size get an empty value, for example when a view asks after
  // the rows shrank but before Refill.
  if (!index.isValid() || index.row() >= state_.WordGrid.RowCount() || index.column() >= state_.WordGrid.ColumnCount())
    return {};
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(state_.WordGrid.Cell(state_, index.row(), index.column()));
    case Qt::TextAlignmentRole:
      // Words are aligned left and every numeric column right.
      return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                 : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case SortRole: {
      if (index.column() == 0) {
        int w = state_.WordGrid.WordIndex(index.row());
        // A negative WordIndex means the row has no word, which gives an empty value.
        return w < 0 ? QVariant() : QVariant(ToQString(state_.WordFreqList.Strings(w)));
      }
      auto v = state_.WordGrid.Value(state_, index.row(), index.column());
      // An empty optional (a blank cell) gives a null QVariant.
      return v ? QVariant(*v) : QVariant();
    }
    default:
      return {};
  }
}

QVariant FrequencyTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < state_.WordGrid.ColumnCount())
    return ToQString(std::string(state_.WordGrid.Header(section)));
  return QAbstractTableModel::headerData(section, orientation, role);
}

void FrequencyTableModel::Refill() {
  // Nothing happens between begin and end because the data lives in the state; the reset only
  // makes views query it again.
  beginResetModel();
  endResetModel();
}

void ShowFilledWordGrid(QTableView& view) {
  QAbstractItemModel* model = view.model();
  // With no model or no rows the view is left as it is.
  if (!model || model->rowCount() == 0) return;
  view.resizeColumnToContents(0);
  const int half = view.viewport()->width() / 2;
  // The half > 0 test covers a view not yet laid out, whose viewport width is 0 and would collapse
  // the column. For example, a 600 px viewport with column 0 fitting at 420 px is capped at 300
  // px.
  if (view.columnWidth(0) > half && half > 0) view.setColumnWidth(0, half);
  // Column 1 holds the first numeric cell of the first row.
  view.setCurrentIndex(model->index(0, 1));
  view.setFocus();  // a view that cannot take the focus just does not
}

}  // namespace lexi
