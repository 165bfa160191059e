/*
 * Keeps all grid rows in one PackedRows vector whose element 0 is the heading row, so view row r
 * is rows_[r + 1] and rowCount is one less than the stored size. SetRows resets the whole model,
 * while TakeRows and AppendRow change single rows inside the matching begin/end notifications.
 * SortByColumn reorders the data rows in place and moves persistent indexes (selection, current
 * cell) with them. A drag carries only the selected row numbers, comma-separated under
 * kRowsMimeType, so those numbers refer to the grid as it stood when the drag began.
 */
#include "mainwin/ui/DragDictGridModel.h"

#include <QFont>
#include <algorithm>
#include <set>

#include "mainwin/DragDictEditor.h"
#include "mainwin/ui/QtText.h"

namespace lexi {

DragDictGridModel::DragDictGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DragDictGridModel::SetRows(PackedRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // An empty input still gets a heading row with one empty cell, so rows_[0] always exists and
  // rowCount never drops below 0.
  if (rows_.empty()) rows_.emplace_back(std::vector<std::string>{std::string()});
  // Every row of a source has its column count; the headings and the
  // first row tell it.
  cols_ = static_cast<int>(rows_[0].CellCount());
  // The column count is the larger of the heading row's and the first data row's cell counts. For
  // example, 3 headings and a 4-cell first row give 4 columns.
  if (rows_.size() > 1) cols_ = std::max(cols_, static_cast<int>(rows_[1].CellCount()));
  endResetModel();
}

void DragDictGridModel::SetRows(const Rows& rows) {
  PackedRows packed;
  packed.reserve(rows.size());
  for (const auto& r : rows) packed.emplace_back(r);
  SetRows(std::move(packed));
}

// Row numbers are sorted and deduplicated, then removed from the highest down so that each erase
// leaves the lower pending numbers valid. For example, {4,1,4} becomes {1,4}; row 4 is taken first
// and row 1 second, in that order in the result. Numbers out of range are skipped.
DragDictGridModel::Rows DragDictGridModel::TakeRows(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  Rows taken;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int r = *it;
    if (r < 0 || r >= rowCount()) continue;
    beginRemoveRows(QModelIndex(), r, r);
    // The +1 steps over the heading row.
    const auto at = rows_.begin() + r + 1;
    std::vector<std::string> cells = at->Cells();
    // Each taken row is padded or cut to the current column count, so every returned row has
    // exactly cols_ cells.
    cells.resize(static_cast<size_t>(cols_));
    taken.push_back(std::move(cells));
    rows_.erase(at);
    endRemoveRows();
  }
  return taken;
}

void DragDictGridModel::AppendRow(std::vector<std::string> row) {
  const int r = rowCount();
  // A row longer than the current column count widens the model first, announcing the new columns
  // before the row is inserted.
  if (static_cast<int>(row.size()) > cols_) {
    beginInsertColumns(QModelIndex(), cols_, static_cast<int>(row.size()) - 1);
    cols_ = static_cast<int>(row.size());
    endInsertColumns();
  }
  beginInsertRows(QModelIndex(), r, r);
  rows_.emplace_back(row);
  endInsertRows();
}

// Only column 1's alignment depends on the flag, so only that column is repainted. Nothing is
// emitted when there are no data rows or only one column.
void DragDictGridModel::SetSecondColumnLeft(bool on) {
  secondLeft_ = on;
  if (rowCount() > 0 && cols_ > 1) emit dataChanged(index(0, 1), index(rowCount() - 1, 1));
}

void DragDictGridModel::SortByColumn(int column, bool ascending) {
  // Fewer than two data rows (rows_.size() < 3) leave nothing to reorder.
  if (column < 0 || column >= cols_ || rows_.size() < 3) return;
  const bool alphabetic = column == 0 || rows_[0].Cell(static_cast<size_t>(column)) == "Path";
  // The data rows are moved out to a temporary vector and moved back in sorted order; order[i] is
  // the old position of the row that ends at position i.
  PackedRows data(std::make_move_iterator(rows_.begin() + 1), std::make_move_iterator(rows_.end()));
  const std::vector<size_t> order = SortedRowOrder(data, static_cast<size_t>(column), alphabetic, ascending);
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  for (size_t i = 0; i < order.size(); ++i) rows_[i + 1] = std::move(data[order[i]]);
  // The selection and the current cell follow their rows.
  std::vector<int> rowNow(order.size());
  // rowNow inverts that permutation. For example, order {2,0,1} gives rowNow {1,2,0}. Each
  // persistent index is then re-pointed to its row's new place between the two layout signals.
  for (size_t i = 0; i < order.size(); ++i) rowNow[order[i]] = static_cast<int>(i);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from) to.append(index(rowNow[static_cast<size_t>(i.row())], i.column()));
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int DragDictGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size()) - 1;
}

int DragDictGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant DragDictGridModel::data(const QModelIndex& index, int role) const {
  // Cells past the data rows or columns give nothing. Column 0 is always left-aligned, column 1
  // only after SetSecondColumnLeft(true), and the rest are centred.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= cols_) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(rows_[static_cast<size_t>(index.row()) + 1].Cell(static_cast<size_t>(index.column())));
    case Qt::TextAlignmentRole: {
      const bool left = index.column() == 0 || (index.column() == 1 && secondLeft_);
      return left ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    }
    default:
      return {};
  }
}

QVariant DragDictGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal headings exist; they come from row 0 and are shown bold.
  if (orientation != Qt::Horizontal || section < 0 || section >= cols_) return {};
  if (role == Qt::DisplayRole) return ToQString(rows_[0].Cell(static_cast<size_t>(section)));
  if (role == Qt::FontRole) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

Qt::ItemFlags DragDictGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Every valid cell can be selected and dragged, but none can be edited or dropped on.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList DragDictGridModel::mimeTypes() const { return {kRowsMimeType}; }

QMimeData* DragDictGridModel::mimeData(const QModelIndexList& indexes) const {
  // Cells of several columns in one row collapse in the set, so each row number appears once, in
  // ascending order. For example, cells (3,0), (3,1) and (1,0) give "1,3".
  std::set<int> rows;
  for (const QModelIndex& i : indexes) rows.insert(i.row());
  QStringList numbers;
  for (int r : rows) numbers << QString::number(r);
  auto* mime = new QMimeData;
  mime->setData(kRowsMimeType, numbers.join(',').toLatin1());
  return mime;
}

}  // namespace lexi
