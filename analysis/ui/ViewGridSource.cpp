/*
 * Presents a table view as a grid. The constructor fixes the list of shown columns once, when
 * hidden ones are skipped. Each other method maps a grid column through ViewColumn before asking
 * the model or view, so columns hidden or shown later are not followed.
 */
#include "analysis/ui/ViewGridSource.h"

#include "engine/ui/QtText.h"

namespace lexi {

ViewGridSource::ViewGridSource(const QTableView& view, bool skipHiddenColumns)
    : view_(view), skipHidden_(skipHiddenColumns) {
  if (!skipHidden_ || !view_.model()) return;
  for (int c = 0; c < view_.model()->columnCount(); ++c)
    if (!view_.isColumnHidden(c)) columns_.push_back(c);
}

// Row 0 is the headings, so 3 model rows give 4.
int ViewGridSource::RowCount() const { return view_.model() ? view_.model()->rowCount() + 1 : 0; }

int ViewGridSource::ColCount() const {
  if (!view_.model()) return 0;
  return skipHidden_ ? static_cast<int>(columns_.size()) : view_.model()->columnCount();
}

std::string ViewGridSource::CellText(int row, int col) const {
  const QAbstractItemModel* m = view_.model();
  if (!m) return {};
  const int c = ViewColumn(col);
  const QVariant v = row == 0 ? m->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                              : m->index(row - 1, c).data(Qt::DisplayRole);
  return FromQString(v.toString());
}

int ViewGridSource::ColumnWidth(int col) const { return view_.columnWidth(ViewColumn(col)); }

}  // namespace lexi
