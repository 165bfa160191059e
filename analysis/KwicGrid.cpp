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

// A row's order is decided part by part: the parts that repeat from row to
// row (keyword, record number, value) as small numbers held beside the row,
// then the collation key of its context, then its position in the search.

// The texts that repeat from row to row (keywords, the values of one
// variable): each distinct text is keyed once; once all rows are seen, each
// gets its rank in the byte order of those keys (equal keys, equal rank).
class RepeatedParts {
 public:
  template <class MakeKey>
  uint32_t Id(const std::string& text, const MakeKey& makeKey) {
    auto [it, added] = ids_.try_emplace(text, static_cast<uint32_t>(keys_.size()));
    if (added) makeKey(keys_.emplace_back(), text);
    return it->second;
  }
  // The rank of each id.
  std::vector<uint32_t> Ranks() const {
    std::vector<uint32_t> byKey(keys_.size());
    std::iota(byKey.begin(), byKey.end(), uint32_t{0});
    std::sort(byKey.begin(), byKey.end(), [this](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
    std::vector<uint32_t> rank(keys_.size());
    uint32_t r = 0;
    for (size_t i = 0; i < byKey.size(); ++i) {
      if (i > 0 && keys_[byKey[i]] != keys_[byKey[i - 1]]) ++r;
      rank[byKey[i]] = r;
    }
    return rank;
  }

 private:
  std::unordered_map<std::string, uint32_t> ids_;
  std::vector<std::string> keys_;
};

void TextKey(std::string& key, const std::string& text) { AppendCollationKey(key, text); }

// A number as 8 bytes whose unsigned order is the numeric order (negative
// numbers first, fractions kept).
void AppendNumber(std::string& key, double v) {
  if (v == 0) v = 0;  // -0 sorts with 0
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
  for (int shift = 56; shift >= 0; shift -= 8) key += static_cast<char>((bits >> shift) & 0xFF);
}

// The key of a cross variable's cell: without value labels a number sorts
// by its value before every cell that is not a number, which sorts by its
// text; with value labels (and "VARIABLE") the cell sorts as text.
void ValueKey(std::string& key, const std::string& cell, bool numeric) {
  if (numeric) {
    if (std::optional<double> v = ParseHostNumber(cell)) {
      key += '\x01';
      AppendNumber(key, *v);
      return;
    }
  }
  key += '\x02';
  AppendCollationKey(key, cell);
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

// Contexts longer than this are keyed at first by their beginning only.
inline constexpr size_t kPartialKeyChars = 32;

// The keys of all rows: the leading parts packed in one number per row,
// and the collation keys of the contexts in one buffer.
//
// A context longer than kPartialKeyChars is keyed at first by the primary
// weights of its beginning (its key up to the first level separator): they
// begin the key of the whole context, as no contraction of the collation
// spans two characters of the code page. Two rows whose keys differ within the bytes
// known for both are ordered by them; a row whose known bytes run out
// while it still ties gets the key of its whole context (Complete).
class RowKeys {
 public:
  RowKeys(const std::vector<KwicRow>& rows, const SortItem& item, const Tokenizer& words)
      : rows_(rows), item_(item), words_(words) {}

  std::vector<uint64_t> head;
  bool HasText() const { return item_.kind != SortKind::CaseNumber; }

  void AddContext(size_t row) {
    std::string reversed;
    const std::string_view text = Context(row, reversed);
    const size_t start = texts_.size();
    offsets_.push_back(start);
    partial_.push_back(text.size() > kPartialKeyChars);
    if (!partial_.back()) {
      AppendCollationKey(texts_, text);
    } else {
      // The primary weights end at the first level separator.
      AppendCollationKey(texts_, text.substr(0, kPartialKeyChars));
      texts_.resize(std::min(texts_.find('\x01', start), texts_.size()));
    }
    lengths_.push_back(texts_.size() - start);
  }
  void Reserve(size_t bytes) { texts_.reserve(bytes); }
  size_t Bytes() const { return texts_.size(); }

  // The row's key is known at least up to from + 8 bytes, or whole.
  void KnowUpTo(size_t row, size_t from) {
    if (partial_[row] && lengths_[row] < from + 8) Complete(row);
  }
  bool Partial(size_t row) const { return partial_[row]; }
  size_t Length(size_t row) const { return lengths_[row]; }
  // Bytes [from, from + 8) of row's context key read big-endian, 0 past its end.
  uint64_t Chunk(size_t row, size_t from) const {
    const char* key = texts_.data() + offsets_[row];
    const size_t length = lengths_[row];
    uint64_t c = 0;
    for (size_t b = from; b < from + 8; ++b) c = (c << 8) | (b < length ? static_cast<unsigned char>(key[b]) : 0u);
    return c;
  }

 private:
  // The row's context: the right one, or the words before the keyword
  // (held in reversed).
  std::string_view Context(size_t row, std::string& reversed) const {
    if (item_.kind != SortKind::Before) return rows_[row].Right;
    reversed = words_.GetReversedLastWords(rows_[row].Left);
    return reversed;
  }
  void Complete(size_t row) {
    offsets_[row] = texts_.size();
    std::string reversed;
    AppendCollationKey(texts_, Context(row, reversed));
    lengths_[row] = texts_.size() - offsets_[row];
    partial_[row] = false;
  }

  const std::vector<KwicRow>& rows_;
  SortItem item_;
  const Tokenizer& words_;
  std::string texts_;
  std::vector<size_t> offsets_, lengths_;
  std::vector<bool> partial_;
};

void MakeRowKeys(RowKeys& keys, const std::vector<KwicRow>& rows, const SortItem& item, const KwicGridShape& shape) {
  const size_t n = rows.size();
  RepeatedParts keywords, values;
  std::vector<uint32_t> keywordId(n), valueId;
  const bool withValue = item.kind == SortKind::KeywordThenValue || item.kind == SortKind::ValueThenKeyword;
  if (withValue) valueId.resize(n);
  const auto valueKey = [&item](std::string& key, const std::string& cell) { ValueKey(key, cell, item.numeric); };
  for (size_t i = 0; i < n; ++i) {
    const KwicRow& row = rows[i];
    keywordId[i] = keywords.Id(row.Keyword, TextKey);
    if (withValue) valueId[i] = values.Id(KwicCellText(row, item.column, shape), valueKey);
    if (!keys.HasText()) continue;
    keys.AddContext(i);
    // Room for all keys at the rate of the first ones: the buffer is not
    // copied over and over as it grows.
    if (i == 1023) keys.Reserve(keys.Bytes() / 1024 * n * 5 / 4);
  }
  const std::vector<uint32_t> keywordRank = keywords.Ranks();
  const std::vector<uint32_t> valueRank = values.Ranks();
  keys.head.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t keyword = keywordRank[keywordId[i]];
    switch (item.kind) {
      case SortKind::CaseNumber: keys.head[i] = (uint64_t{rows[i].RecNo} << 32) | keyword; break;
      case SortKind::Before:
      case SortKind::After: keys.head[i] = keyword; break;
      case SortKind::KeywordThenValue: keys.head[i] = (keyword << 32) | valueRank[valueId[i]]; break;
      case SortKind::ValueThenKeyword: keys.head[i] = (uint64_t{valueRank[valueId[i]]} << 32) | keyword; break;
    }
  }
}

// Sorts by the leading parts and the first 8 bytes of the context keys,
// then sorts each run of rows still equal by the next 8 bytes, and so on:
// each key is read 8 bytes at a time and only as far as it is needed, and
// equal keys keep the search's order.
std::vector<size_t> SortByKeys(RowKeys& keys) {
  struct Entry {
    uint64_t head, chunk;
    size_t row;
  };
  const size_t n = keys.head.size();
  std::vector<Entry> entries(n);
  for (size_t i = 0; i < n; ++i) {
    if (keys.HasText()) keys.KnowUpTo(i, 0);
    entries[i] = {keys.head[i], keys.HasText() ? keys.Chunk(i, 0) : 0, i};
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.chunk != b.chunk) return a.chunk < b.chunk;
    return a.row < b.row;
  });
  struct Run {
    size_t begin, end, from;  // entries [begin, end) agree on the key bytes before from
  };
  std::vector<Run> runs;
  // Pushes the runs of [begin, end) that agree on the bytes before from
  // and whose keys go on past from.
  const auto pushRuns = [&](size_t begin, size_t end, size_t from) {
    for (size_t i = begin; i < end;) {
      size_t j = i;
      bool goesOn = false;
      while (j < end && entries[j].head == entries[i].head && entries[j].chunk == entries[i].chunk) {
        goesOn = goesOn || keys.Partial(entries[j].row) || keys.Length(entries[j].row) > from;
        ++j;
      }
      if (j - i > 1 && goesOn) runs.push_back({i, j, from});
      i = j;
    }
  };
  if (keys.HasText()) pushRuns(0, n, 8);
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    for (size_t i = run.begin; i < run.end; ++i) {
      keys.KnowUpTo(entries[i].row, run.from);
      entries[i].chunk = keys.Chunk(entries[i].row, run.from);
    }
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(run.begin),
              entries.begin() + static_cast<std::ptrdiff_t>(run.end), [](const Entry& a, const Entry& b) {
                return a.chunk != b.chunk ? a.chunk < b.chunk : a.row < b.row;
              });
    pushRuns(run.begin, run.end, run.from + 8);
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = entries[i].row;
  return order;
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
  RowKeys keys(rows, what, words);
  MakeRowKeys(keys, rows, what, shape);
  return SortByKeys(keys);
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
