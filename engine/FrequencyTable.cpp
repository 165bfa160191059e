/*
 * Formats and orders the main frequency grid only when a cell is asked for. WordGridValue computes
 * each numeric column of a word from `WordFreqList` and the run's totals, and WordGridCell turns
 * that number into text with the run's patterns. FrequencyTable maps grid rows to word indices and
 * keeps a parallel per-row share, from which the AddedColumns object builds the cells after column
 * 7. Sorts read one key per row, stable-sort (key, position) pairs and move rows_ and shares_
 * together through Reorder, so the word list itself keeps its order. A fill is Reset followed by
 * one AddRow per row.
 */
#include "engine/FrequencyTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/NumberFormat.h"
#include "engine/RunState.h"

namespace lexi {

const std::array<std::string_view, kWordGridColumns> WordGridHeaders = {
    "", "FREQUENCY", "% SHOWED", "% PROCESSED", "% TOTAL", "NB CASES", "% CASES", "TF \x95 IDF"};

namespace frequency_table_impl {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// part / whole x 100; nothing when whole is 0 (or the result not finite).
std::optional<double> Percent(double part, double whole) {
  // No total means no percentage, so the cell is left blank rather than showing 0.
  if (whole == 0) return std::nullopt;
  double v = part / whole * 100.0;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace frequency_table_impl

std::string FormatPattern(std::string_view pattern, double x) {
  using frequency_table_impl::IsDigit;
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] != '%') {
      out += pattern[i++];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Reads an optional width, then ".decimals"; with no "." the default of 6 decimals applies,
    // and "%.f" gives 0. Width is capped at 255 and decimals at 30, so long digit runs cannot
    // overflow.
    size_t j = i + 1;
    int width = 0;
    while (j < pattern.size() && IsDigit(pattern[j])) width = std::min(width * 10 + (pattern[j++] - '0'), 255);
    int decimals = 6;
    if (j < pattern.size() && pattern[j] == '.') {
      ++j;
      decimals = 0;
      while (j < pattern.size() && IsDigit(pattern[j])) decimals = std::min(decimals * 10 + (pattern[j++] - '0'), 30);
    }
    if (j < pattern.size() && pattern[j] == 'f') {
      std::string s = FormatFixed(x, decimals);
      // Right-aligns in spaces: with "%5.1f%%", a 3-character number such as "7.5" gets 2 leading
      // spaces and reads "  7.5%". A number wider than the width is written whole.
      if (static_cast<int>(s.size()) < width) out.append(static_cast<size_t>(width) - s.size(), ' ');
      out += s;
      i = j + 1;
    } else {
      // Example: in "%5d" the text "%5" is copied and "d" follows as a literal character on the
      // next pass.
      out.append(pattern.substr(i, j - i));  // not a conversion: kept as written
      i = j;
    }
  }
  return out;
}

std::optional<double> WordGridValue(const RunState& state, int wordIndex, int column, double shownTotal) {
  using frequency_table_impl::Percent;
  // Column 0 (the word) and the empty row (index -1) have no number.
  if (wordIndex < 0 || wordIndex >= state.WordFreqList.Count() || column <= 0 || column >= kWordGridColumns)
    return std::nullopt;
  const double freq = state.WordFreqList.GetValue(wordIndex, 1);
  const double cases = state.WordFreqList.GetValue(wordIndex, 2);
  switch (column) {
    case 1:
      return freq;
    case 2:
      return Percent(freq, shownTotal);
    case 3:
      return Percent(freq, state.ProcessedWords);
    case 4:
      return Percent(freq, state.TotalWordsRead);
    case 5:
      // The case count is rounded to a whole number, so column 5 sorts and shows as an integer.
      return std::nearbyint(cases);
    case 6:
      return Percent(cases, static_cast<double>(state.ValidCaseCount));
    case 7: {
      // freq x ln(valid cases / cases): undefined without cases or valid cases.
      if (state.ValidCaseCount <= 0 || cases <= 0) return std::nullopt;
      // Example: frequency 10 in 10 of 100 valid cases gives 10 x ln(10), about 23.0.
      double v = freq * std::log(static_cast<double>(state.ValidCaseCount) / cases);
      if (!std::isfinite(v)) return std::nullopt;
      return v;
    }
  }
  return std::nullopt;
}

std::string WordGridCell(const RunState& state, int wordIndex, int column, double shownTotal) {
  // A row left over from before the list changed shows nothing until the
  // next fill.
  if (wordIndex < 0 || wordIndex >= state.WordFreqList.Count()) return {};
  if (column == 0) return state.WordFreqList.Strings(wordIndex);
  std::optional<double> v = WordGridValue(state, wordIndex, column, shownTotal);
  if (!v) return {};
  // The frequency and percentage columns follow the run's own patterns; TF-IDF always shows one
  // decimal and case counts none.
  switch (column) {
    case 1:
      return FormatPattern(state.FrequencyFormat, *v);
    case 5:
      return FormatFixed(*v, 0);
    case 7:
      return FormatPattern("%.1f", *v);
    default:
      return FormatPattern(state.PercentFormat, *v);
  }
}

std::string_view FrequencyTable::Header(int column) const {
  if (column >= 0 && column < kWordGridColumns) return WordGridHeaders[static_cast<size_t>(column)];
  // Added headers are numbered from 0 after the 8 fixed columns, so column 8 is added header 0.
  if (added_ && column >= kWordGridColumns && column < ColumnCount()) return added_->Header(column - kWordGridColumns);
  return {};
}

void FrequencyTable::SetAddedColumns(std::shared_ptr<const AddedColumns> columns) {
  added_ = std::move(columns);
  // The shares were computed for the previous set of added columns, so they are cleared with it.
  ClearRowShares();
}

void FrequencyTable::ClearRowShares() { std::fill(shares_.begin(), shares_.end(), std::nan("")); }

std::string FrequencyTable::Cell(const RunState& state, int row, int column) const {
  if (column < kWordGridColumns) return WordGridCell(state, WordIndex(row), column, shownTotal_);
  const double share = RowShare(row);
  // Added cells stay blank without added columns, past the last column, for the empty row, or
  // while the row's share is still NaN.
  if (!added_ || column >= ColumnCount() || std::isnan(share) || WordIndex(row) == kEmptyRow) return {};
  // The frequency as its column shows it.
  const std::string shown = Cell(state, row, 1);
  // Parsing the formatted frequency makes the added cells work from the number as displayed, with
  // its rounding.
  const double frequency = std::strtod(shown.c_str(), nullptr);
  return added_->Cell(state, share, frequency, column - kWordGridColumns);
}

std::optional<double> FrequencyTable::Value(const RunState& state, int row, int column) const {
  if (column < kWordGridColumns) return WordGridValue(state, WordIndex(row), column, shownTotal_);
  // The number as shown, "%" removed.
  std::string text = Cell(state, row, column);
  std::erase(text, '%');
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  if (*begin == '\0') return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  return v;
}

void FrequencyTable::Reorder(const std::vector<size_t>& order) {
  std::vector<int> rows(order.size());
  std::vector<double> shares(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // order[i] is the old position of new row i; the share moves with its row.
    rows[i] = rows_[order[i]];
    shares[i] = shares_[order[i]];
  }
  rows_ = std::move(rows);
  shares_ = std::move(shares);
}

void FrequencyTable::SortRowsByValue(const RunState& state, int column, bool ascending) {
  // One look-up per row, then a stable sort of (value, position) pairs.
  using Keyed = std::pair<std::optional<double>, size_t>;
  std::vector<Keyed> keyed;
  keyed.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) keyed.emplace_back(Value(state, static_cast<int>(i), column), i);
  std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
    // A blank key sorts after any number whichever the direction, and two blanks compare equal, so
    // the stable sort keeps them in their order.
    if (!a.first || !b.first) return a.first.has_value() && !b.first.has_value();
    return ascending ? *a.first < *b.first : *a.first > *b.first;
  });
  std::vector<size_t> order(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  Reorder(order);
}

void FrequencyTable::SortRowsByWord(const RunState& state, bool ascending) {
  // One collation key per row, then a stable sort of (key, position) pairs.
  using Keyed = std::pair<std::optional<std::string>, size_t>;
  std::vector<Keyed> keyed;
  keyed.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    const int row = rows_[i];
    // The empty row gets no key and so sorts last; each collation key is computed once rather than
    // at each comparison.
    keyed.emplace_back(row == kEmptyRow ? std::nullopt
                                        : std::optional<std::string>(UserLocaleKey(state.WordFreqList.Strings(row))),
                       i);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
    if (!a.first || !b.first) return a.first.has_value() && !b.first.has_value();
    return ascending ? *a.first < *b.first : *a.first > *b.first;
  });
  std::vector<size_t> order(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  Reorder(order);
}

void FrequencyTable::RemoveRows(const std::vector<int>& rows) {
  std::vector<bool> gone(rows_.size(), false);
  for (int r : rows)
    if (r >= 0 && static_cast<size_t>(r) < rows_.size()) gone[static_cast<size_t>(r)] = true;
  size_t kept = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!gone[i]) {
      // Compacts in place, keeping the order of the rows that stay; wordsShown_ falls only for
      // word rows, not the empty row.
      shares_[kept] = shares_[i];
      rows_[kept++] = rows_[i];
    } else if (rows_[i] != kEmptyRow) {
      --wordsShown_;
    }
  }
  rows_.resize(kept);
  shares_.resize(kept);
}

void FrequencyTable::Reset(ShowMode mode, double shownTotal) {
  rows_.clear();
  shares_.clear();
  mode_ = mode;
  shownTotal_ = shownTotal;
  wordsShown_ = 0;
}

void FrequencyTable::AddRow(int wordIndex) {
  rows_.push_back(wordIndex);
  // A new row has no share, so its added cells are blank until SetRowShare.
  shares_.push_back(std::nan(""));
  if (wordIndex != kEmptyRow) ++wordsShown_;
}

}  // namespace lexi
