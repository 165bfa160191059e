#include "analysis/ui/ViewGridSource.h"

#include "engine/ui/QtText.h"

namespace lexi {

int ViewGridSource::RowCount() const { return view_.model() ? view_.model()->rowCount() + 1 : 0; }

int ViewGridSource::ColCount() const { return view_.model() ? view_.model()->columnCount() : 0; }

std::string ViewGridSource::CellText(int row, int col) const {
  const QAbstractItemModel* m = view_.model();
  if (!m) return {};
  const QVariant v = row == 0 ? m->headerData(col, Qt::Horizontal, Qt::DisplayRole)
                              : m->index(row - 1, col).data(Qt::DisplayRole);
  return FromQString(v.toString());
}

int ViewGridSource::ColumnWidth(int col) const { return view_.columnWidth(col); }

}  // namespace lexi
