#include "analysis/KwicGrid.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "engine/HostVariables.h"
#include "engine/WordLists.h"

namespace lexi {

namespace kwicgrid_impl {

inline constexpr int kRecnoWidth = 46;
inline constexpr int kCrossWidth = 45;
inline constexpr int kVariableWidth = 57;

// Typed keys are byte strings whose byte order is the order wanted: each
// part is self-delimiting, so a key made of parts compares part by part.
void AppendText(std::string& key, std::string_view text) { AppendCollationKey(key, text); }

// The keys of the texts that repeat from row to row (keywords, values,
// variables), made once each.
class RepeatedKeys {
 public:
  const std::string& Of(const std::string& text) {
    auto [it, added] = keys_.try_emplace(text);
    if (added) AppendCollationKey(it->second, text);
    return it->second;
  }

 private:
  std::unordered_map<std::string, std::string> keys_;
};

// A number as 8 bytes whose unsigned order is the numeric order (negative
// numbers first, fractions kept).
void AppendNumber(std::string& key, double v) {
  if (v == 0) v = 0;  // -0 sorts with 0
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
  for (int shift = 56; shift >= 0; shift -= 8) key += static_cast<char>((bits >> shift) & 0xFF);
}

// The value of a cross variable's cell: without value labels a number sorts
// by its value before every cell that is not a number, which sorts by its
// text; with value labels (and "VARIABLE") the cell sorts as text.
void AppendValue(std::string& key, const std::string& cell, bool numeric, RepeatedKeys& repeated) {
  if (numeric) {
    if (std::optional<double> v = ParseHostNumber(cell)) {
      key += '\x01';
      AppendNumber(key, *v);
      return;
    }
  }
  key += '\x02';
  key += repeated.Of(cell);
}

enum class SortKind { CaseNumber, Before, After, KeywordThenValue, ValueThenKeyword };

struct SortItem {
  SortKind kind = SortKind::CaseNumber;
  int column = 0;       // the value's column
  bool numeric = false;  // the value sorts as a number
};

SortItem DescribeItem(int item, const KwicGridShape& shape) {
  const int crosses = static_cast<int>(shape.CrossVariables.size());
  const int variables = crosses + (shape.SeveralTextVariables ? 1 : 0);
  if (item <= 0) return {SortKind::CaseNumber};
  if (item == 1) return {SortKind::Before};
  if (item == 2) return {SortKind::After};
  int j = item - 3;
  SortKind kind = SortKind::KeywordThenValue;
  if (j >= variables) {
    j -= variables;
    kind = SortKind::ValueThenKeyword;
  }
  if (j >= variables) return {SortKind::CaseNumber};
  const bool numeric = j < crosses && !(static_cast<size_t>(j) < shape.CrossHasLabels.size() &&
                                        shape.CrossHasLabels[static_cast<size_t>(j)]);
  return {kind, 4 + j, numeric};
}

// Appends the row's key to key.
void AppendRowKey(std::string& key, const KwicRow& row, const SortItem& item, const KwicGridShape& shape,
                  const Tokenizer& words, RepeatedKeys& repeated) {
  switch (item.kind) {
    case SortKind::CaseNumber:
      AppendNumber(key, row.RecNo);
      key += repeated.Of(row.Keyword);
      break;
    case SortKind::Before:
      key += repeated.Of(row.Keyword);
      AppendText(key, words.GetReversedLastWords(row.Left));
      break;
    case SortKind::After:
      key += repeated.Of(row.Keyword);
      AppendText(key, row.Right);
      break;
    case SortKind::KeywordThenValue:
      key += repeated.Of(row.Keyword);
      AppendValue(key, KwicCellText(row, item.column, shape), item.numeric, repeated);
      AppendText(key, row.Right);
      break;
    case SortKind::ValueThenKeyword:
      AppendValue(key, KwicCellText(row, item.column, shape), item.numeric, repeated);
      key += repeated.Of(row.Keyword);
      AppendText(key, row.Right);
      break;
  }
}

}  // namespace kwicgrid_impl

std::vector<std::string> KwicGridHeadings(const KwicGridShape& shape) {
  std::vector<std::string> h{kKwicRecnoHeading, "", kKwicKeywordHeading, ""};
  h.insert(h.end(), shape.CrossVariables.begin(), shape.CrossVariables.end());
  if (shape.SeveralTextVariables) h.push_back(kKwicVariableHeading);
  return h;
}

std::vector<int> KwicGridStartWidths(const KwicGridShape& shape, int defaultWidth) {
  using namespace kwicgrid_impl;
  std::vector<int> w{kRecnoWidth, defaultWidth, defaultWidth, defaultWidth};
  w.insert(w.end(), shape.CrossVariables.size(), kCrossWidth);
  if (shape.SeveralTextVariables) w.push_back(kVariableWidth);
  return w;
}

std::string KwicCellText(const KwicRow& row, int column, const KwicGridShape& shape) {
  switch (column) {
    case 0: return std::to_string(row.RecNo);
    case 1: return row.Left;
    case 2: return row.Keyword;
    case 3: return row.Right;
    default: break;
  }
  const size_t j = static_cast<size_t>(column - 4);
  if (j < shape.CrossVariables.size()) return j < row.Cross.size() ? row.Cross[j] : std::string();
  if (shape.SeveralTextVariables && j == shape.CrossVariables.size()) return row.Variable;
  return {};
}

std::vector<std::string> KwicSortItems(const KwicGridShape& shape) {
  std::vector<std::string> items{"Case number", "Keyword & Before", "Keyword & After"};
  for (const std::string& x : shape.CrossVariables) items.push_back("Keyword & " + x);
  if (shape.SeveralTextVariables) items.push_back("Keyword & VARIABLE");
  for (const std::string& x : shape.CrossVariables) items.push_back(x + " & Keyword");
  if (shape.SeveralTextVariables) items.push_back("VARIABLE & Keyword");
  return items;
}

std::vector<size_t> KwicSortOrder(const std::vector<KwicRow>& rows, int item, const KwicGridShape& shape,
                                  const Tokenizer& words) {
  using namespace kwicgrid_impl;
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (rows.size() < 2) return order;
  const SortItem what = DescribeItem(item, shape);
  // The keys one after another in one string (no allocation per row).
  std::string keys;
  std::vector<size_t> starts(rows.size() + 1, 0);
  RepeatedKeys repeated;
  for (size_t i = 0; i < rows.size(); ++i) {
    AppendRowKey(keys, rows[i], what, shape, words, repeated);
    starts[i + 1] = keys.size();
  }
  auto keyOf = [&](size_t row) { return std::string_view(keys).substr(starts[row], starts[row + 1] - starts[row]); };
  // Most comparisons end within the first 16 bytes of the keys, held beside
  // the row so that the sort seldom reads the keys themselves; equal keys
  // keep the search's order.
  struct Entry {
    uint64_t high, low;
    size_t row;
  };
  auto prefix = [](std::string_view key, size_t from) {
    uint64_t p = 0;
    for (size_t b = from; b < from + 8; ++b) p = (p << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
    return p;
  };
  std::vector<Entry> entries(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) entries[i] = {prefix(keyOf(i), 0), prefix(keyOf(i), 8), i};
  std::sort(entries.begin(), entries.end(), [&keyOf](const Entry& a, const Entry& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (const int c = keyOf(a.row).compare(keyOf(b.row)); c != 0) return c < 0;
    return a.row < b.row;
  });
  for (size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].row;
  return order;
}

KwicGridSource::KwicGridSource(const std::vector<KwicRow>& rows, const std::vector<size_t>& order,
                               const KwicGridShape& shape, std::vector<int> widths)
    : rows_(rows), order_(order), shape_(shape), headings_(KwicGridHeadings(shape)), widths_(std::move(widths)) {}

std::string KwicGridSource::CellText(int row, int col) const {
  if (col < 0 || col >= ColCount()) return {};
  if (row == 0) return headings_[static_cast<size_t>(col)];
  const size_t r = static_cast<size_t>(row - 1);
  return r < order_.size() ? KwicCellText(rows_[order_[r]], col, shape_) : std::string();
}

int KwicGridSource::ColumnWidth(int col) const {
  return col >= 0 && static_cast<size_t>(col) < widths_.size() ? widths_[static_cast<size_t>(col)]
                                                               : TextGridSource::kDefaultColumnWidth;
}

}  // namespace lexi
