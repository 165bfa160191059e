#pragma once
// A table view as the grid writers read it: row 0 the view's headings, then
// the rows in the order the view shows them (through a sort proxy when it
// has one), each cell's text asked of the model only when written, and the
// columns' widths on screen. A source that skips hidden columns writes
// only the columns the view shows, as the grid printer does.
#include <QTableView>
#include <vector>

#include "analysis/GridSource.h"

namespace lexi {

class ViewGridSource : public GridSource {
 public:
  explicit ViewGridSource(const QTableView& view, bool skipHiddenColumns = false);
  int RowCount() const override;
  int ColCount() const override;
  std::string CellText(int row, int col) const override;
  int ColumnWidth(int col) const override;

 private:
  int ViewColumn(int col) const { return columns_.empty() ? col : columns_[static_cast<size_t>(col)]; }

  const QTableView& view_;
  bool skipHidden_ = false;
  std::vector<int> columns_;  // with skipHidden_: the view's shown columns
};

}  // namespace lexi
