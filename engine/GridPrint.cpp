/*
 * Decides how result grids look on screen and on paper: cell colours and alignment by grid kind,
 * the split of a grid into pages, print titles, and the rectangles a graphic or preview takes on a
 * page. GridPagination is computed once from the page and grid metrics, and Page then maps a
 * 1-based page number to a block of data rows and a band of columns. All bands of one row block
 * come before the next block's rows. The other functions only compute values from their arguments.
 */
#include "engine/GridPrint.h"

#include <algorithm>
#include <cmath>

#include "platform/Cp1252.h"

namespace lexi {

std::optional<CellColors> GridCellColor(const GridCellState& cell) {
  const PlatformColor highlightText = SystemColorValue(SystemColor::HighlightText);
  // Without guidelines, only a selected cell of column 0 is coloured; other cells keep the default
  // colours.
  if (!cell.guidelines) {
    if (cell.selected && cell.column == 0) return CellColors{SystemColorValue(SystemColor::ButtonShadow), highlightText};
    return std::nullopt;
  }
  if (cell.selected) return CellColors{SystemColorValue(SystemColor::Highlight), highlightText};
  const PlatformColor text = SystemColorValue(SystemColor::WindowText);
  // With guidelines, odd rows are white and even rows take the guideline colour, striping the
  // grid.
  return CellColors{cell.row % 2 == 1 ? kWhite : kGuidelineRowColor, text};
}

std::optional<CellColors> GridCellPrintColor(GridKind kind, int row, int column) {
  const bool heading = row == 0;
  // Frequency and crosstab grids shade the heading row and the label column; KWIC grids shade only
  // the heading; other kinds are unshaded.
  const bool silver = (kind == GridKind::Frequency || kind == GridKind::Crosstab) ? heading || column == 0
                      : kind == GridKind::Kwic                                   ? heading
                                                                                 : false;
  if (silver) return CellColors{kSilver, kBlack};
  return std::nullopt;
}

CellAlignment GridCellAlignment(GridKind kind, int column) {
  switch (kind) {
    case GridKind::Frequency:
    case GridKind::Crosstab:
    case GridKind::Phrase:
      return column == 0 ? CellAlignment::Left : CellAlignment::Center;
    case GridKind::Kwic:
      // The left context against the keyword, the right context after it.
      return column == 1 ? CellAlignment::Right : column == 3 ? CellAlignment::Left : CellAlignment::Center;
    default:
      return CellAlignment::Left;
  }
}

GridPagination::GridPagination(const GridPrintMetrics& m)
    : dataRows_(std::max(0, m.dataRows)), columns_(std::max<int>(1, int(m.columnWidths.size()))) {
  const int rowHeight = std::max(1, m.rowHeight);
  const int heading = m.headingRow ? rowHeight : 0;
  // Example: page height 1000, title 100, row height 30 with a heading row: (1000 - 100 - 30) / 30
  // = 29 rows a page, so 60 data rows take 3 row pages.
  rowsPerPage_ = std::max(1, (m.pageHeight - m.titleHeight - heading) / rowHeight);
  rowPages_ = std::max(1, (dataRows_ + rowsPerPage_ - 1) / rowsPerPage_);
  // Column bands: as many columns beside column 0 as the width holds, at
  // least one a page.
  const int first = m.columnWidths.empty() ? 0 : std::min(m.columnWidths[0], m.pageWidth);
  // Column 0 is repeated on every page, so only the width left after it is shared by the other
  // columns.
  const int room = std::max(1, m.pageWidth - first);
  columnStarts_.push_back(1);
  int used = 0;
  for (int c = 1; c < columns_; ++c) {
    const int w = std::max(0, m.columnWidths[size_t(c)]);
    // A new band starts only once the band holds a column, so a column wider than the room still
    // gets a band of its own.
    if (used > 0 && used + w > room) {
      columnStarts_.push_back(c);
      used = 0;
    }
    used += w;
  }
}

GridPage GridPagination::Page(int page) const {
  const int index = std::clamp(page, 1, PageCount()) - 1;
  const int bands = int(columnStarts_.size());
  // Page indices run band-fastest: with 2 bands, page 3 is the second row block's first band.
  const int rowPage = index / bands, band = index % bands;
  GridPage p;
  p.firstRow = std::min(dataRows_, rowPage * rowsPerPage_);
  p.lastRow = std::min(dataRows_, p.firstRow + rowsPerPage_);
  p.firstColumn = std::min(columns_, columnStarts_[size_t(band)]);
  p.lastColumn = band + 1 < bands ? columnStarts_[size_t(band) + 1] : columns_;
  return p;
}

std::string WordGridPrintTitle(std::string_view showText, std::string_view sortText) {
  return std::string(showText) + " words sorted by " + cp1252::ToLower(sortText);
}

std::string CrossGridPrintTitle(std::string_view displayText, std::string_view valueKind,
                                std::string_view crossWithText, std::string_view clickedHeading,
                                std::string_view sortBoxText) {
  // A clicked column heading names the sort as written; otherwise the sort box text is used in
  // lower case.
  const std::string sortedBy = clickedHeading.empty() ? cp1252::ToLower(sortBoxText) : std::string(clickedHeading);
  return std::string(displayText) + " of " + cp1252::ToLower(valueKind) + " by " + std::string(crossWithText) +
         " (sorted by " + sortedBy + ")";
}

std::string PhraseGridPrintTitle(std::string_view sortText) { return "Phrase list sorted by " + std::string(sortText); }

double KwicTitleFontSize(double headingSize, double pageWidth, const std::function<double(double)>& textWidth) {
  double size = headingSize * 0.75;
  // A title that never fits stops at a size no printer shows anyway.
  while (size > 1 && textWidth(size) > 0.9 * pageWidth) size *= 0.85;
  return size;
}

PageRect PrintGraphicRect(double r, int pageWidth, int pageHeight) {
  PageRect rect;
  rect.top = int(std::lround(0.04 * pageHeight));
  rect.left = int(std::lround(0.015 * pageWidth));
  rect.height = pageHeight - 2 * rect.top;
  // r is width over height: the graphic first takes the full height between 4% top and bottom
  // margins.
  rect.width = int(std::lround(r * rect.height));
  if (rect.left + rect.width > pageWidth && r > 0) {
    // Too wide: it is fitted between 1.5% side margins instead and its height follows r. On a 1000
    // x 1400 page with r = 1, 1288 wide becomes 970 wide and 970 high.
    rect.width = pageWidth - 2 * rect.left;
    rect.height = int(std::lround(rect.width / r));
  }
  return rect;
}

PageRect PreviewRect(int pageWidth, int pageHeight) {
  PageRect rect;
  // The preview leaves a 5% margin on each side.
  rect.left = int(std::lround(0.05 * pageWidth));
  rect.top = int(std::lround(0.05 * pageHeight));
  rect.width = pageWidth - 2 * rect.left;
  rect.height = pageHeight - 2 * rect.top;
  return rect;
}

}  // namespace lexi
