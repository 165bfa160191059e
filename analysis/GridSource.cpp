/*
 * Serves a table of cell texts held only by reference, so the rows must outlive this source; the
 * column count is the longest row's length, a cell past its row's end reads as empty, and a column
 * without a given width gets the default.
 */
#include "analysis/GridSource.h"

#include <algorithm>

namespace lexi {

TextGridSource::TextGridSource(const std::vector<std::vector<std::string>>& rows, std::vector<int> widths)
    : rows_(rows), widths_(std::move(widths)) {
  for (const auto& r : rows_) cols_ = std::max(cols_, static_cast<int>(r.size()));
}

std::string TextGridSource::CellText(int row, int col) const {
  // A row outside the table throws std::out_of_range from at(), unlike a column past the row's
  // end.
  const auto& r = rows_.at(static_cast<size_t>(row));
  return static_cast<size_t>(col) < r.size() ? r[static_cast<size_t>(col)] : std::string();
}

int TextGridSource::ColumnWidth(int col) const {
  return static_cast<size_t>(col) < widths_.size() ? widths_[static_cast<size_t>(col)] : kDefaultColumnWidth;
}

}  // namespace lexi
