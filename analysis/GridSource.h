#pragma once
// What the grid writers read: a table of cp1252 cell texts, row 0 the
// headings and column 0 the row labels, with each column's width in
// pixels. A window feeds its grid in the order its view shows the rows, so
// a large table (a crosstab by cases) is written without being copied.
#include <string>
#include <vector>

namespace lexi {

class GridSource {
 public:
  virtual ~GridSource() = default;
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
  // The cell's text (cp1252); "" for an empty cell.
  virtual std::string CellText(int row, int col) const = 0;
  // The column's width in pixels on screen.
  virtual int ColumnWidth(int col) const = 0;
};

// A grid held as rows of texts (the report grids, ReportGrid of
// engine/FrequencyReport.h); short rows read as empty cells. Every column
// has the default width unless widths are given.
class TextGridSource : public GridSource {
 public:
  static constexpr int kDefaultColumnWidth = 64;

  explicit TextGridSource(const std::vector<std::vector<std::string>>& rows, std::vector<int> widths = {});
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  int ColCount() const override { return cols_; }
  std::string CellText(int row, int col) const override;
  int ColumnWidth(int col) const override;

 private:
  const std::vector<std::vector<std::string>>& rows_;
  std::vector<int> widths_;
  int cols_ = 0;
};

}  // namespace lexi
