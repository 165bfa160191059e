#pragma once
// A table view as the grid writers read it: row 0 the view's headings, then
// the rows in the order the view shows them (through a sort proxy when it
// has one), each cell's text asked of the model only when written, and the
// columns' widths on screen.
#include <QTableView>

#include "analysis/GridSource.h"

namespace lexi {

class ViewGridSource : public GridSource {
 public:
  explicit ViewGridSource(const QTableView& view) : view_(view) {}
  int RowCount() const override;
  int ColCount() const override;
  std::string CellText(int row, int col) const override;
  int ColumnWidth(int col) const override;

 private:
  const QTableView& view_;
};

}  // namespace lexi
