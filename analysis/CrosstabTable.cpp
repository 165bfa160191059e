/*
 * Stores the crosstab cells in either a dense DoubleMatrix or, per row, parallel column and value
 * vectors with an `ordered` flag, behind one read interface. The build calls ReserveRow and Add,
 * then Finish. Finish sorts out-of-order sparse rows, merges duplicate columns and computes the
 * row and column totals. RemoveRows and RemoveColumn compact either storage and recompute the
 * totals, so both storages report the same cells and sums.
 */
#include "analysis/CrosstabTable.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <numeric>

namespace lexi {

// Negative sizes are clamped to 0. The totals start at zero and hold real sums only after Finish
// or a removal.
CrosstabTable::CrosstabTable(int rows, int cols, Storage storage)
    : storage_(storage), rows_(std::max(0, rows)), cols_(std::max(0, cols)) {
  if (storage_ == Storage::Dense)
    dense_ = DoubleMatrix(rows_, cols_);
  else
    sparse_.resize(static_cast<size_t>(rows_));
  rowTotals_.assign(static_cast<size_t>(rows_), 0.0);
  colTotals_.assign(static_cast<size_t>(cols_), 0.0);
}

double CrosstabTable::Get(int row, int col) const {
  assert(row >= 1 && row <= rows_ && col >= 1 && col <= cols_);
  if (!IsSparse()) return dense_.Get(row, col);
  const SparseRow& r = sparse_[static_cast<size_t>(row - 1)];
  const uint32_t c = static_cast<uint32_t>(col - 1);
  // Before Finish, an unordered row may hold one column in several entries, so all of them are
  // summed. An ordered row has at most one entry per column and is searched by bisection.
  if (!r.ordered) {
    double sum = 0;
    for (size_t i = 0; i < r.columns.size(); ++i)
      if (r.columns[i] == c) sum += r.values[i];
    return sum;
  }
  const auto it = std::lower_bound(r.columns.begin(), r.columns.end(), c);
  return it != r.columns.end() && *it == c ? r.values[static_cast<size_t>(it - r.columns.begin())] : 0.0;
}

CrosstabRowView CrosstabTable::Row(int row) const {
  assert(row >= 1 && row <= rows_);
  if (!IsSparse()) return CrosstabRowView::Dense(dense_.RowCells(row), static_cast<size_t>(cols_));
  const SparseRow& r = sparse_[static_cast<size_t>(row - 1)];
  return CrosstabRowView::Sparse(r.columns.data(), r.values.data(), r.columns.size());
}

uint64_t CrosstabTable::MemoryBytes() const {
  uint64_t bytes = (rowTotals_.capacity() + colTotals_.capacity()) * sizeof(double);
  // Dense counts rows x cols doubles. Sparse counts vector capacities, so reserved but unused room
  // is included.
  if (!IsSparse()) return bytes + static_cast<uint64_t>(rows_) * static_cast<uint64_t>(cols_) * sizeof(double);
  bytes += sparse_.capacity() * sizeof(SparseRow);
  for (const SparseRow& r : sparse_)
    bytes += r.columns.capacity() * sizeof(uint32_t) + r.values.capacity() * sizeof(double);
  return bytes;
}

void CrosstabTable::RemoveRows(std::span<const int> rows) {
  // Out-of-range rows are skipped and duplicates set the same flag, so each row is counted once.
  // Example: rows_ = 5 with {2, 2, 9} drops only row 2, so kept = 4.
  std::vector<char> drop(static_cast<size_t>(rows_), 0);
  for (int r : rows)
    if (r >= 1 && r <= rows_) drop[static_cast<size_t>(r - 1)] = 1;
  const int kept = rows_ - static_cast<int>(std::count(drop.begin(), drop.end(), 1));
  // Nothing to drop: the cells and totals stay as they are, without a recount.
  if (kept == rows_) return;
  if (IsSparse()) {
    size_t to = 0;
    for (size_t from = 0; from < sparse_.size(); ++from)
      if (!drop[from]) {
        if (to != from) sparse_[to] = std::move(sparse_[from]);
        ++to;
      }
    sparse_.resize(to);
  } else {
    DoubleMatrix smaller(kept, cols_);
    int to = 1;
    for (int from = 1; from <= rows_; ++from) {
      if (drop[static_cast<size_t>(from - 1)]) continue;
      if (cols_ > 0) std::memcpy(smaller.RowCells(to), dense_.RowCells(from), sizeof(double) * static_cast<size_t>(cols_));
      ++to;
    }
    dense_ = std::move(smaller);
  }
  rows_ = kept;
  ComputeTotals();
}

void CrosstabTable::RemoveColumn(int col) {
  if (col < 1 || col > cols_) return;
  if (IsSparse()) {
    const uint32_t c = static_cast<uint32_t>(col - 1);
    for (SparseRow& r : sparse_) {
      size_t to = 0;
      for (size_t from = 0; from < r.columns.size(); ++from) {
        if (r.columns[from] == c) continue;
        // Columns right of the removed one shift left by one, so ascending order is kept. Example:
        // removing column 3 (c = 2) turns 0-based 4 into 3 and drops 2.
        r.columns[to] = r.columns[from] > c ? r.columns[from] - 1 : r.columns[from];
        r.values[to] = r.values[from];
        ++to;
      }
      r.columns.resize(to);
      r.values.resize(to);
    }
  } else {
    dense_.DeleteColumn(col);
  }
  --cols_;
  ComputeTotals();
}

void CrosstabTable::ReserveRow(int row, size_t cells) {
  if (!IsSparse()) return;
  SparseRow& r = sparse_[static_cast<size_t>(row - 1)];
  // An ordered row holds at most one entry per column, so more room than cols_ is never useful.
  cells = std::min(cells, static_cast<size_t>(cols_));
  r.columns.reserve(cells);
  r.values.reserve(cells);
}

void CrosstabTable::Add(int row, int col, double x) {
  assert(row >= 1 && row <= rows_ && col >= 1 && col <= cols_);
  if (!IsSparse()) {
    dense_.Add(row, col, x);
    return;
  }
  SparseRow& r = sparse_[static_cast<size_t>(row - 1)];
  const uint32_t c = static_cast<uint32_t>(col - 1);
  // While the row is in column order its last cell is the only one of its
  // column. Out of order, every add is kept apart and OrderRow sums them in
  // the order they came, as a dense cell would.
  if (r.ordered && !r.columns.empty()) {
    if (r.columns.back() == c) {
      r.values.back() += x;
      return;
    }
    if (r.columns.back() > c) r.ordered = false;
  }
  r.columns.push_back(c);
  r.values.push_back(0.0 + x);  // as a dense cell: 0 + x
}

void CrosstabTable::OrderRow(SparseRow& r) {
  // Example: columns [5, 2, 5] with values [1, 3, 4] sort to order [1, 0, 2], giving columns [2,
  // 5] and values [3, 1 + 4 = 5].
  std::vector<uint32_t> order(r.columns.size());
  std::iota(order.begin(), order.end(), 0u);
  // Stable: the values of one column are summed in the order they came.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return r.columns[a] < r.columns[b]; });
  std::vector<uint32_t> columns;
  std::vector<double> values;
  for (uint32_t i : order) {
    if (!columns.empty() && columns.back() == r.columns[i]) {
      values.back() += r.values[i];
    } else {
      columns.push_back(r.columns[i]);
      values.push_back(r.values[i]);
    }
  }
  r.columns = std::move(columns);
  r.values = std::move(values);
  r.ordered = true;
}

void CrosstabTable::Finish() {
  for (SparseRow& r : sparse_) {
    if (!r.ordered) OrderRow(r);
    // Room reserved for records that fell into one cell is given back.
    if (r.columns.capacity() > 2 * r.columns.size() + 16) {
      r.columns.shrink_to_fit();
      r.values.shrink_to_fit();
    }
  }
  ComputeTotals();
}

void CrosstabTable::ComputeTotals() {
  rowTotals_.assign(static_cast<size_t>(rows_), 0.0);
  colTotals_.assign(static_cast<size_t>(cols_), 0.0);
  for (int r = 1; r <= rows_; ++r) {
    double sum = 0;
    // Row skips zero cells. The column totals are summed in row order, as the header promises.
    for (const CrosstabCell cell : Row(r)) {
      sum += cell.value;
      colTotals_[static_cast<size_t>(cell.col - 1)] += cell.value;
    }
    rowTotals_[static_cast<size_t>(r - 1)] = sum;
  }
}

}  // namespace lexi
