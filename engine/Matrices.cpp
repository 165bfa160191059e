/*
 * Provides two dense matrices addressed by 1-based row and column numbers. DoubleMatrix gives
 * every row its own array, so deleting and sorting move row pointers, and it remembers its last
 * sort so that an identical request is skipped. SingleMatrix holds all cells in one zeroed block,
 * with row pointers into it and a map colOf_ from logical to stored column. Its DeleteColumn only
 * reorders that map, and Compact restores stored order before RowCells hands out a raw row.
 * MirrorUpperTriangle works through RowCells.
 */
#include "engine/Matrices.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace lexi {

namespace matrices_detail {

template <typename T>
std::unique_ptr<T[]> NewRow(int cols, T x) {
  // A negative width gives an empty row. The cells are filled here because new T[] leaves doubles
  // uninitialised.
  std::unique_ptr<T[]> row(new T[static_cast<std::size_t>(std::max(cols, 0))]);
  std::fill_n(row.get(), std::max(cols, 0), x);
  return row;
}

}  // namespace matrices_detail

// ---------------------------------------------------------------- DoubleMatrix

DoubleMatrix::DoubleMatrix(int rows, int cols) : cols_(std::max(cols, 0)) {
  rows_.reserve(static_cast<std::size_t>(std::max(rows, 0)));
  for (int r = 0; r < rows; ++r) rows_.push_back(matrices_detail::NewRow<double>(cols_, 0.0));
}

void DoubleMatrix::InitFilled(DoubleMatrix& matrix, int rows, int cols, double x) {
  matrix = DoubleMatrix(rows, cols);
  // The constructor already zeroes the cells, so only a nonzero value needs a second pass.
  if (x != 0.0) matrix.Fill(x);
}

// Although the method is const, the cell it returns is writable, because rows_ owns the arrays
// through pointers.
double& DoubleMatrix::Cell(int row, int col) const {
  assert(row >= 1 && row <= RowCount() && col >= 1 && col <= cols_);
  return rows_[static_cast<std::size_t>(row - 1)][col - 1];
}

double* DoubleMatrix::RowCells(int row) {
  assert(row >= 1 && row <= RowCount());
  return rows_[static_cast<std::size_t>(row - 1)].get();
}

const double* DoubleMatrix::RowCells(int row) const {
  assert(row >= 1 && row <= RowCount());
  return rows_[static_cast<std::size_t>(row - 1)].get();
}

void DoubleMatrix::GetRowPair(int row, double& a, double& b) const {
  a = Cell(row, 1);
  b = Cell(row, 2);
}

void DoubleMatrix::Fill(double x) {
  for (auto& row : rows_) std::fill_n(row.get(), cols_, x);
  ForgetSort();
}

void DoubleMatrix::AddRows(int count, double x) {
  for (int i = 0; i < count; ++i) rows_.push_back(matrices_detail::NewRow<double>(cols_, x));
  ForgetSort();
}

void DoubleMatrix::DeleteRow(int row) {
  assert(row >= 1 && row <= RowCount());
  rows_.erase(rows_.begin() + (row - 1));
  ForgetSort();
}

void DoubleMatrix::DeleteColumn(int col) {
  assert(col >= 1 && col <= cols_);
  // The cells after col slide left one place in each row; the arrays keep their size and only
  // cols_ shrinks.
  for (auto& cells : rows_) std::copy(cells.get() + col, cells.get() + cols_, cells.get() + col - 1);
  --cols_;
  ForgetSort();
}

void DoubleMatrix::SortRows(int from, int to, bool ascending, int column) {
  // The remembered parameters are cleared only through ForgetSort, which Fill, AddRows, DeleteRow
  // and DeleteColumn call. Writes through Cell or RowCells leave them in place, and they are
  // stored even for a range of one row.
  if (SortColumn != 0 && column == SortColumn && from == SortFrom && to == SortTo &&
      ascending == SortAscending)
    return;
  SortColumn = column;
  SortFrom = from;
  SortTo = to;
  SortAscending = ascending;
  if (to <= from) return;
  assert(from >= 1 && to <= RowCount() && column >= 1 && column <= cols_);
  QuickSort(from - 1, to - 1, column - 1);
  // Descending order is the ascending sort reversed, so rows with equal values also end up
  // reversed.
  if (!ascending)
    std::reverse(rows_.begin() + (from - 1), rows_.begin() + to);
}

// Hoare partition around the middle row's value; whole rows are exchanged.
// The smaller part recurses and the larger one loops, so the stack stays
// logarithmic whatever the data.
void DoubleMatrix::QuickSort(int lo, int hi, int column) {
  while (lo < hi) {
    int i = lo;
    int j = hi;
    // The pivot value is copied because the swaps below move row pointers, and with them the
    // pivot's cell.
    const double pivot = rows_[static_cast<std::size_t>(lo + (hi - lo) / 2)][column];
    do {
      while (DoubleLess(rows_[static_cast<std::size_t>(i)][column], pivot)) ++i;
      while (DoubleLess(pivot, rows_[static_cast<std::size_t>(j)][column])) --j;
      if (i <= j) {
        std::swap(rows_[static_cast<std::size_t>(i)], rows_[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) QuickSort(lo, j, column);
      lo = i;
    } else {
      if (i < hi) QuickSort(i, hi, column);
      hi = j;
    }
  }
}

void DoubleMatrix::CopyTo(DoubleMatrix& target) const {
  InitFilled(target, RowCount(), cols_, 0.0);
  for (std::size_t r = 0; r < rows_.size(); ++r)
    std::copy_n(rows_[r].get(), cols_, target.rows_[r].get());
}

// ---------------------------------------------------------------- SingleMatrix

SingleMatrix::SingleMatrix(int rows, int cols) : cols_(std::max(cols, 0)) {
  const auto rowCount = static_cast<std::size_t>(std::max(rows, 0));
  const auto width = static_cast<std::size_t>(cols_);
  // One zeroed block for all rows: calloc takes a large one from fresh
  // zero pages instead of filling it.
  if (rowCount > 0 && width > 0) {
    cells_.reset(static_cast<float*>(std::calloc(rowCount * width, sizeof(float))));
    if (!cells_) throw std::bad_alloc();
  }
  rows_.resize(rowCount);
  for (std::size_t r = 0; r < rowCount; ++r) rows_[r] = cells_.get() + r * width;
  colOf_.resize(static_cast<std::size_t>(cols_));
  for (int c = 0; c < cols_; ++c) colOf_[static_cast<std::size_t>(c)] = c;
}

// The cell is reached through colOf_, so it is correct even while columns are moved.
float& SingleMatrix::Cell(int row, int col) const {
  assert(row >= 1 && row <= RowCount() && col >= 1 && col <= cols_);
  return rows_[static_cast<std::size_t>(row - 1)][colOf_[static_cast<std::size_t>(col - 1)]];
}

float* SingleMatrix::RowCells(int row) {
  assert(row >= 1 && row <= RowCount());
  // Raw rows are handed out only in logical column order, so pending column moves are compacted
  // first.
  if (columnsMoved_) Compact();
  return rows_[static_cast<std::size_t>(row - 1)];
}

// Puts the cells of every row back into column order.
void SingleMatrix::Compact() {
  std::vector<float> tmp(static_cast<std::size_t>(cols_));
  for (float* row : rows_) {
    for (int c = 0; c < cols_; ++c) tmp[static_cast<std::size_t>(c)] = row[colOf_[static_cast<std::size_t>(c)]];
    std::copy(tmp.begin(), tmp.end(), row);
  }
  for (int c = 0; c < cols_; ++c) colOf_[static_cast<std::size_t>(c)] = c;
  columnsMoved_ = false;
}

void SingleMatrix::DeleteColumn(int col, int rowCount, int last) {
  if (last < col) return;
  // For example, col 2 and last 3 turn colOf_ {0,1,2,3} into {0,2,3,1}. Stored column 1 then takes
  // stored column 3's values, so logical columns 2, 3 and 4 hold old columns 3, 4 and 4. Only the
  // first rowCount rows are copied, and the column count does not change.
  assert(col >= 1 && last + 1 <= cols_ && rowCount <= RowCount());
  // Columns col + 1 .. last + 1 move left one place; the dropped column's
  // storage becomes column last + 1 and takes that column's old values.
  const auto first = colOf_.begin() + (col - 1);
  const int freed = *first;
  std::rotate(first, first + 1, colOf_.begin() + (last + 1));
  const int source = colOf_[static_cast<std::size_t>(last - 1)];
  for (int r = 0; r < rowCount; ++r) {
    float* cells = rows_[static_cast<std::size_t>(r)];
    cells[freed] = cells[source];
  }
  columnsMoved_ = true;
}

void SingleMatrix::DeleteRow(int row, int cols, int last) {
  if (last < row) return;
  assert(row >= 1 && last + 1 <= RowCount() && cols <= cols_);
  // Rows row + 1 .. last + 1 move up one place; the dropped row's array
  // becomes row last + 1 and takes that row's old values.
  const auto first = rows_.begin() + (row - 1);
  // For example, row 1 with last 2 turns rows {A,B,C} into {B,C,A}, and A's array then takes C's
  // cells. The whole stored row is copied, so a pending column map stays valid, and the row count
  // does not change.
  std::rotate(first, first + 1, rows_.begin() + (last + 1));
  std::memcpy(rows_[static_cast<std::size_t>(last)], rows_[static_cast<std::size_t>(last - 1)], sizeof(float) * static_cast<std::size_t>(cols_));
}

void MirrorUpperTriangle(SingleMatrix& m, int n) {
  constexpr int kTile = 64;
  std::vector<float*> rows(static_cast<std::size_t>(n));
  // RowCells compacts the columns first, so the indices below are logical ones; n must not exceed
  // the row or column count.
  for (int i = 1; i <= n; ++i) rows[static_cast<std::size_t>(i - 1)] = m.RowCells(i);
  // Tiles of 64 by 64 keep the rows being read and written in cache. Each 0-based cell (j, i)
  // below the diagonal takes (i, j); for n = 3, 1-based (2, 1) takes (1, 2). The diagonal is left
  // untouched.
  for (int i0 = 0; i0 < n; i0 += kTile)
    for (int j0 = i0; j0 < n; j0 += kTile)
      for (int i = i0; i < std::min(n, i0 + kTile); ++i)
        for (int j = std::max(j0, i + 1); j < std::min(n, j0 + kTile); ++j)
          rows[static_cast<std::size_t>(j)][i] = rows[static_cast<std::size_t>(i)][j];
}

}  // namespace lexi
