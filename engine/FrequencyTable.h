#pragma once
// The frequency table of the main window (`WordGrid`) as rows over the word
// list: a row names an item of `WordFreqList`, and its cells are formatted
// only when asked for, so a table of any size costs one integer per row.
// `FillWordGrid` (engine/UiHelpers.h) builds it; the window shows it through
// an item model.
//
// Columns: 0 the word, 1 "FREQUENCY", 2 "% SHOWED", 3 "% PROCESSED",
// 4 "% TOTAL", 5 "NB CASES", 6 "% CASES", 7 "TF \x95 IDF" (cp1252 bullet).
#include <array>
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

  // The text of a cell of a data row (0-based row, column 0..7) formatted
  // now from the run's list, totals and formats.
  std::string Cell(const RunState& state, int row, int column) const;
  // The number behind a numeric cell (columns 1..7): nothing for column 0,
  // the empty row and cells left blank. For sorting by value.
  std::optional<double> Value(const RunState& state, int row, int column) const;

  // The grid's own sort (rows only; the word list keeps its order): by the
  // number of a column (1..7), largest first unless ascending, rows of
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
  void Reserve(size_t n) { rows_.reserve(n); }

 private:
  std::vector<int> rows_;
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
