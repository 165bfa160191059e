/*
 * Exposes the crosstab state as a flat table model and lays out its view. Row 0 of the state's
 * grid becomes the horizontal header, so model row r reads grid row r + 1. Refill must run after
 * each change to the state so that views reset and the keyword ranks used for sorting column 0
 * match the new rows.
 */
#include "mainwin/ui/CrosstabTableModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

#include "engine/WordLists.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

CrosstabTableModel::CrosstabTableModel(const CrosstabState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state) {}

int CrosstabTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !state_.CrosstabMatrix) return 0;
  // Subtracting one removes the header row; a grid with only the header row gives zero model rows.
  return state_.GridRowCount() - 1;
}

int CrosstabTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !state_.CrosstabMatrix) return 0;
  return state_.GridColCount();
}

QVariant CrosstabTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(state_.CellText(index.row() + 1, index.column()));
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    case Qt::ForegroundRole:
      return passColor_.isValid() ? QVariant(passColor_) : QVariant();
    case SortRole: {
      std::string text = state_.CellText(index.row() + 1, index.column());
      // Keywords in the fixed collation, never the process locale.
      if (index.column() == 0)
        return static_cast<size_t>(index.row()) < labelRank_.size() ? QVariant(labelRank_[static_cast<size_t>(index.row())])
                                                                    : QVariant();
      // "12.5%" sorts as 12.5; text that does not parse, including an empty cell, returns nothing.
      text.erase(std::remove(text.begin(), text.end(), '%'), text.end());
      bool ok = false;
      const double v = QString::fromLatin1(text.c_str()).trimmed().toDouble(&ok);
      return ok ? QVariant(v) : QVariant();
    }
    default:
      return {};
  }
}

QVariant CrosstabTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
    return ToQString(state_.CellText(0, section));
  return QAbstractTableModel::headerData(section, orientation, role);
}

void CrosstabTableModel::Refill() {
  beginResetModel();
  const int rows = rowCount();
  std::vector<std::pair<std::string, int>> keys;
  keys.reserve(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) keys.emplace_back(UserLocaleKey(state_.CellText(r + 1, 0)), r);
  // A stable sort keeps keywords with equal keys in grid order. For keys "b", "a" and "c", the
  // ranks by row come out as 1, 0 and 2.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  labelRank_.assign(static_cast<size_t>(rows), 0);
  for (size_t i = 0; i < keys.size(); ++i) labelRank_[static_cast<size_t>(keys[i].second)] = static_cast<int>(i);
  endResetModel();
}

void CrosstabTableModel::SetPassColor(QColor color) {
  passColor_ = color;
  // Only the foreground role is reported as changed, for every cell; an empty table emits nothing.
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void LayOutCrosstabGrid(QTableView& view, bool statisticShown) {
  QAbstractItemModel* model = view.model();
  if (!model) return;
  view.setUpdatesEnabled(false);
  const int columns = model->columnCount();
  const int keep = statisticShown ? 2 : 0;
  const QFontMetrics metrics(view.horizontalHeader()->font());
  // With 6 columns and the statistic shown, this sets columns 1 to 3 and leaves 4 and 5 as they
  // are.
  for (int c = 1; c < columns - keep; ++c) {
    const int heading = metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 4;
    view.setColumnWidth(c, std::max(50, heading));
  }
  if (columns > 0) {
    view.resizeColumnToContents(0);
    // With a viewport 600 pixels wide, column 0 is capped at 300; an unsized viewport (width 0 or
    // 1) leaves the fitted width.
    const int half = view.viewport()->width() / 2;
    if (view.columnWidth(0) > half && half > 0) view.setColumnWidth(0, half);
  }
  view.setUpdatesEnabled(true);
  view.setFocus();  // a view that cannot take the focus just does not
}

}  // namespace lexi
