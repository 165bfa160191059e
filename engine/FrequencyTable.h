#pragma once
// The frequency table of the main window (`WordGrid`) as rows over the word
// list: a row names an item of `WordFreqList`, and its cells are formatted
// only when asked for, so a table of any size costs one integer per row.
// `FillWordGrid` (engine/UiHelpers.h) builds it; the window shows it through
// an item model.
//
// Columns: 0 the word, 1 "FREQUENCY", 2 "% SHOWED", 3 "% PROCESSED",
// 4 "% TOTAL", 5 "NB CASES", 6 "% CASES", 7 "TF \x95 IDF" (cp1252 bullet).
// A comparison with a norm or frequency file adds columns 8 and up
// (AddedColumns), formatted from one number kept per row.
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

struct RunState;

// The items of the `Show` box.
enum class ShowMode : int { All = 0, Included = 1, Leftover = 2 };

inline constexpr int kWordGridColumns = 8;
// The header row (row 0 of the grid). Column 7's bullet is cp1252 0x95.
extern const std::array<std::string_view, kWordGridColumns> WordGridHeaders;

// x rendered by a printf-style pattern of the kind the grid uses ("%3.1f%%",
// "%3.0f", "%.1f"): literal text, "%%" for "%", and "%[width][.decimals]f"
// (right-aligned in spaces to width). Always "." as decimal separator,
// whatever the process locale.
std::string FormatPattern(std::string_view pattern, double x);

// Columns added after column 7 by a comparison: each row keeps one number
// (its expected share), and the cells are formatted from it when shown.
class AddedColumns {
 public:
  virtual ~AddedColumns() = default;
  virtual int Count() const = 0;
  virtual std::string_view Header(int i) const = 0;
  // Cell i (0-based among the added columns) of a row whose share is
  // `share` and whose frequency column shows `frequency`.
  virtual std::string Cell(const RunState& state, double share, double frequency, int i) const = 0;
};

class FrequencyTable {
 public:
  // A row that shows nothing (the single empty row when nothing is shown).
  static constexpr int kEmptyRow = -1;

  // Data rows, in the order written (grid rows 1..RowCount()).
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The index in `WordFreqList` of a data row (0-based), or kEmptyRow.
  int WordIndex(int row) const { return rows_.at(static_cast<size_t>(row)); }
  // The total the "% SHOWED" column divides by.
  double ShownTotal() const { return shownTotal_; }
  ShowMode Mode() const { return mode_; }
  // Words shown (the empty row is not a word).
  int WordsShown() const { return wordsShown_; }

  // Columns shown: kWordGridColumns plus the added ones.
  int ColumnCount() const { return kWordGridColumns + (added_ ? added_->Count() : 0); }
  // The header of a column (0..ColumnCount() - 1).
  std::string_view Header(int column) const;
  // Adds columns after column 7, or removes them (nothing); every row's
  // share is cleared. The rows keep their shares through sorts and removals; a
  // new fill clears them.
  void SetAddedColumns(std::shared_ptr<const AddedColumns> columns);
  const AddedColumns* Added() const { return added_.get(); }
  // The share behind the added cells of a data row; NaN: blank cells.
  void SetRowShare(int row, double share) { shares_.at(static_cast<size_t>(row)) = share; }
  double RowShare(int row) const { return shares_.at(static_cast<size_t>(row)); }
  void ClearRowShares();

  // The text of a cell of a data row (0-based row, column 0..ColumnCount()
  // - 1) formatted now from the run's list, totals and formats.
  std::string Cell(const RunState& state, int row, int column) const;
  // The number behind a numeric cell (columns 1..7; an added column's
  // number as shown, without "%"): nothing for column 0, the empty row and
  // cells left blank. For sorting by value.
  std::optional<double> Value(const RunState& state, int row, int column) const;

  // The grid's own sort (rows only; the word list keeps its order): by the
  // number of a column (1..ColumnCount() - 1), largest first unless ascending, rows of
  // equal value and blank cells keeping their order, blank cells last.
  void SortRowsByValue(const RunState& state, int column, bool ascending);
  // The grid's own sort by word (column 0), in the fixed collation of the
  // user-locale lists; the empty row last.
  void SortRowsByWord(const RunState& state, bool ascending);

  // Removes data rows (0-based, any order) in one sweep; the others keep
  // their order.
  void RemoveRows(const std::vector<int>& rows);

  // Used by FillWordGrid.
  void Reset(ShowMode mode, double shownTotal);
  void AddRow(int wordIndex);
  void Reserve(size_t n) {
    rows_.reserve(n);
    shares_.reserve(n);
  }

 private:
  // Puts rows in the order given by positions (the old index of each new row).
  void Reorder(const std::vector<size_t>& order);

  std::vector<int> rows_;
  std::vector<double> shares_;  // parallel to rows_
  std::shared_ptr<const AddedColumns> added_;
  double shownTotal_ = 0;
  ShowMode mode_ = ShowMode::Included;
  int wordsShown_ = 0;
};

// The cells of one word of `WordFreqList` (FillWordGridRow's columns), each
// formatted on its own. Blank where the value cannot be computed: a
// percentage whose total is 0, a TF\x95IDF with no cases or no valid case.
std::string WordGridCell(const RunState& state, int wordIndex, int column, double shownTotal);
std::optional<double> WordGridValue(const RunState& state, int wordIndex, int column, double shownTotal);

}  // namespace lexi
