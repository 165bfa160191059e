#pragma once
// What the result grids look like on screen and on paper, without a window:
// the cells' colours and alignment, the pagination of a printout, the
// proposed print titles, and the rectangle a printed picture takes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformColor.h"

namespace lexi {

enum class GridKind { Frequency, Crosstab, Phrase, Kwic, Other };

// ---- Colours and alignment ----

// The pale cyan of the even data rows with guidelines (0x00BBGGRR).
inline constexpr PlatformColor kGuidelineRowColor = 0x00FFFFC6;

struct GridCellState {
  bool guidelines = false;  // the grid's "Guidelines" toggle is down
  bool selected = false;    // the cell's row is selected
  int row = 1;              // the grid's row: 0 the heading, data rows from 1
  int column = 0;
};

struct CellColors {
  PlatformColor background;
  PlatformColor text;
};

// `WordGridGetCellColor`, `CrossGridGetCellColor`, `PhraseGridGetCellColor`:
// the colours a data cell is painted in on screen; nothing when it keeps
// the grid's own (with guidelines up, every cell but column 0 of a selected
// row, and those show no selection either).
std::optional<CellColors> GridCellColor(const GridCellState& cell);

// `CrossGridGetCellPrintColor`, `KwicGridGetCellPrintColor`: the colours a
// cell prints in; nothing for black on white. The frequency and crosstab
// grids print the heading row and column 0 black on silver, the
// keyword-in-context grid its heading row.
std::optional<CellColors> GridCellPrintColor(GridKind kind, int row, int column);

enum class CellAlignment { Left, Center, Right };
// `WordGridGetAlignment`, `PhraseGridGetAlignment`: column 0 of the
// frequency and crosstab grids left and every other column centred; in the
// phrase grid every column but the first centred; the keyword-in-context
// grid's left context right, its right context left, the rest centred.
CellAlignment GridCellAlignment(GridKind kind, int column);

// ---- Pagination ----

// What a printout of a grid is laid out from, all in the printer's units.
struct GridPrintMetrics {
  int pageWidth = 0;          // the printable area
  int pageHeight = 0;
  int titleHeight = 0;        // the title line above the grid on every page
  int rowHeight = 1;          // every row, the heading row included
  std::vector<int> columnWidths;  // column 0 first
  int dataRows = 0;           // rows below the heading row
  bool headingRow = true;     // false: a grid without headings prints none
};

// One printed page: data rows [firstRow, lastRow) (0 = the first row below
// the heading) and columns [firstColumn, lastColumn) beside column 0,
// which every page repeats with the heading row.
struct GridPage {
  int firstRow = 0, lastRow = 0;
  int firstColumn = 1, lastColumn = 1;
};

// The pages of a grid: as many rows as the page height holds below the
// title and heading; the columns that do not fit the page width continue
// on the following pages. Pages run across the columns first, then down
// the rows. Counting costs one pass over the column widths.
class GridPagination {
 public:
  explicit GridPagination(const GridPrintMetrics& metrics);
  int PageCount() const { return rowPages_ * int(columnStarts_.size()); }
  int RowsPerPage() const { return rowsPerPage_; }
  // page: 1 .. PageCount().
  GridPage Page(int page) const;

 private:
  int dataRows_ = 0;
  int columns_ = 1;
  int rowsPerPage_ = 1;
  int rowPages_ = 1;
  std::vector<int> columnStarts_;  // first column of each column band
};

// ---- Titles ----

// The frequency grid: the `Show` text + " words sorted by " + the sort
// text lower-cased (the clicked heading, or else the sort box's text).
std::string WordGridPrintTitle(std::string_view showText, std::string_view sortText);
// The crosstab grid: display + " of " + the value kind lower-cased + " by "
// + the `CrossWith` text + " (sorted by " + (the clicked heading as it is,
// or else the sort box's text lower-cased) + ")".
std::string CrossGridPrintTitle(std::string_view displayText, std::string_view valueKind,
                                std::string_view crossWithText, std::string_view clickedHeading,
                                std::string_view sortBoxText);
// The phrase grid: "Phrase list sorted by " + the phrase sort box's text.
std::string PhraseGridPrintTitle(std::string_view sortText);

// `KwicGridPrintPage`'s title size: the print font at 0.75 of the heading
// size, shrunk by 0.85 until the title is at most 0.9 of the page width.
// textWidth gives the title's width at a font size.
double KwicTitleFontSize(double headingSize, double pageWidth, const std::function<double(double)>& textWidth);

// ---- Printed pictures ----

// `TForm1.PrintGraphic`'s page: landscape when the picture is wider than
// tall.
inline bool PictureIsLandscape(double width, double height) { return width > height; }

struct PageRect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const PageRect&, const PageRect&) = default;
};
// Where a picture of proportions r = width / height goes on a page W x H:
// top m = round(0.04 H) to H - m, left l = round(0.015 W), width
// round(r (H - 2m)). A picture whose right edge would pass the page is
// scaled down to fit between l and W - l, its proportions kept, top at m.
PageRect PrintGraphicRect(double r, int pageWidth, int pageHeight);

// The printable area of a print preview: the page less 5 % on each side.
PageRect PreviewRect(int pageWidth, int pageHeight);

}  // namespace lexi
