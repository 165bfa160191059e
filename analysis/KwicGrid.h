#pragma once
// The keyword-in-context grid without a window: its columns and headings,
// the items of the "&Sort by:" box, the orders of those items, and the grid
// as the writers, the printer and the report file read it.
//
// Columns: 0 "RECNO", 1 the left context, 2 "KEYWORD", 3 the right
// context, 4 + j cross-tabulation variable j, and, with several text
// variables, "VARIABLE" last. Row 0 of the grid is the heading row; the
// data rows are the search's rows in the order the last sort left them.
#include <cstddef>
#include <string>
#include <vector>

#include "analysis/GridSource.h"
#include "analysis/KwicSearch.h"

namespace lexi {

// What the grid's columns depend on.
struct KwicGridShape {
  std::vector<std::string> CrossVariables;  // command-line order
  std::vector<bool> CrossHasLabels;         // the variable has value labels
  bool SeveralTextVariables = false;

  int ColumnCount() const { return 4 + static_cast<int>(CrossVariables.size()) + (SeveralTextVariables ? 1 : 0); }
};

// The heading row: "RECNO", "", "KEYWORD", "", the cross variables,
// "VARIABLE" with several text variables.
std::vector<std::string> KwicGridHeadings(const KwicGridShape& shape);
// The widths the grid starts with (pixels): column 0 46, the cross
// variables 45, "VARIABLE" 57; the others the grid's default.
std::vector<int> KwicGridStartWidths(const KwicGridShape& shape, int defaultWidth);
// The cell text of a row (column as above).
std::string KwicCellText(const KwicRow& row, int column, const KwicGridShape& shape);

// The items of "&Sort by:": "Case number", "Keyword & Before", "Keyword &
// After", "Keyword & " + each cross variable, "Keyword & VARIABLE" (several
// text variables), each cross variable + " & Keyword", "VARIABLE & Keyword"
// (several text variables).
std::vector<std::string> KwicSortItems(const KwicGridShape& shape);

// The order of the rows for sort item `item` (an index into
// KwicSortItems): positions into rows. Every row gets one typed key,
// computed once; texts compare in the fixed collation of the user-locale
// order, record numbers and the values of cross variables without value
// labels as numbers (a cell that is not a number after the numbers, by its
// text); equal keys keep the search's order. Fewer than two rows: the
// search's order. words gives `GetReversedLastWords` of the left contexts.
std::vector<size_t> KwicSortOrder(const std::vector<KwicRow>& rows, int item, const KwicGridShape& shape,
                                  const Tokenizer& words);

// The grid as the writers read it: the heading row, then the rows in
// order; widths per column (pixels).
class KwicGridSource : public GridSource {
 public:
  KwicGridSource(const std::vector<KwicRow>& rows, const std::vector<size_t>& order, const KwicGridShape& shape,
                 std::vector<int> widths);
  int RowCount() const override { return 1 + static_cast<int>(order_.size()); }
  int ColCount() const override { return shape_.ColumnCount(); }
  std::string CellText(int row, int col) const override;
  int ColumnWidth(int col) const override;

 private:
  const std::vector<KwicRow>& rows_;
  const std::vector<size_t>& order_;
  const KwicGridShape& shape_;
  std::vector<std::string> headings_;
  std::vector<int> widths_;
};

}  // namespace lexi
