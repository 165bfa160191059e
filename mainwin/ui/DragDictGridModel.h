#pragma once
// The drag-and-drop editor's word grid: rows of cp1252 texts, row 0 the
// headings, shown by a table view (no widget per cell). Rows are dragged
// out of it as a list of their row numbers.
#include <QAbstractTableModel>
#include <QMimeData>
#include <string>
#include <vector>

#include "mainwin/DragDictEditor.h"

namespace lexi {

class DragDictGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The type under which dragged rows travel.
  static constexpr const char* kRowsMimeType = "application/x-lexitune-grid-rows";

  using Rows = std::vector<std::vector<std::string>>;
  explicit DragDictGridModel(QObject* parent = nullptr);

  // All rows, the headings first (at least the heading row).
  void SetRows(PackedRows rows);
  void SetRows(const Rows& rows);
  const PackedRows& AllRows() const { return rows_; }
  // The cells of data row r (0-based, below the headings).
  std::vector<std::string> Row(int r) const { return rows_[static_cast<size_t>(r) + 1].Cells(); }
  // Takes out the data rows (any order); returns them from the last up.
  Rows TakeRows(std::vector<int> rows);
  void AppendRow(std::vector<std::string> row);
  // Column 1 is left-aligned too (the "Dictionary file" source).
  void SetSecondColumnLeft(bool on);
  // Orders the data rows by a column: column 0 and a column headed "Path"
  // alphabetically, the others as numbers.
  void SortByColumn(int column, bool ascending);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

 private:
  PackedRows rows_;
  int cols_ = 0;
  bool secondLeft_ = false;
};

}  // namespace lexi
