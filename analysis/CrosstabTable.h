#pragma once
// The cells of the crosstab (`CrosstabMatrix`): keywords (rows) by groups
// (columns), 1-based like the other matrices. Every reader (the grid, the
// statistics, the saving of the grid, the charts and maps) goes through the
// read interface below, whatever the storage:
//   - dense: one DoubleMatrix of rows x columns, for the tables of few
//     columns (a cross variable, the text variables) and the square table of
//     co-occurrences;
//   - sparse: per row, the columns that occur, ascending, with their values;
//     for the table by cases, where a keyword occurs in few of many cases
//     (2,000 keywords x 50,000 cases would take 800 MB dense).
// Both give the same cells, rows, totals and removals.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Matrices.h"

namespace lexi {

// One cell of a row: its 1-based column and its value.
struct CrosstabCell {
  int col = 0;
  double value = 0;
};

// The cells of one row that are not 0, in ascending column order; cheap to
// copy and to walk (no allocation).
class CrosstabRowView {
 public:
  class Iterator {
   public:
    using value_type = CrosstabCell;
    Iterator(const CrosstabRowView* view, size_t i) : view_(view), i_(i) { SkipZeros(); }
    CrosstabCell operator*() const { return view_->At(i_); }
    Iterator& operator++() {
      ++i_;
      SkipZeros();
      return *this;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }

   private:
    void SkipZeros() {
      while (i_ < view_->size_ && view_->values_[i_] == 0) ++i_;
    }
    const CrosstabRowView* view_;
    size_t i_;
  };

  // A dense row: values[0..size) are columns 1..size.
  static CrosstabRowView Dense(const double* values, size_t size) { return {nullptr, values, size}; }
  // A sparse row: columns[i] (0-based) holds values[i].
  static CrosstabRowView Sparse(const uint32_t* columns, const double* values, size_t size) {
    return {columns, values, size};
  }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size_); }

 private:
  CrosstabRowView(const uint32_t* columns, const double* values, size_t size)
      : columns_(columns), values_(values), size_(size) {}
  CrosstabCell At(size_t i) const {
    return {columns_ ? static_cast<int>(columns_[i]) + 1 : static_cast<int>(i) + 1, values_[i]};
  }
  const uint32_t* columns_;
  const double* values_;
  size_t size_;
};

class CrosstabTable {
 public:
  enum class Storage { Dense, Sparse };
  // rows x cols cells, all 0.
  CrosstabTable(int rows, int cols, Storage storage);
  CrosstabTable(const CrosstabTable&) = delete;
  CrosstabTable& operator=(const CrosstabTable&) = delete;

  // ---- Reading ----
  int RowCount() const { return rows_; }
  int Cols() const { return cols_; }
  bool IsSparse() const { return storage_ == Storage::Sparse; }
  double Get(int row, int col) const;
  // The row's cells that are not 0, by ascending column.
  CrosstabRowView Row(int row) const;
  // Sums of a row's and of a column's cells (rows summed in row order).
  // Kept by Finish and RemoveRows.
  double RowTotal(int row) const { return rowTotals_[static_cast<size_t>(row - 1)]; }
  double ColumnTotal(int col) const { return colTotals_[static_cast<size_t>(col - 1)]; }
  // Memory the cells hold.
  uint64_t MemoryBytes() const;

  // ---- Changing ----
  // Removes the given rows (1-based, any order, duplicates ignored); the rows
  // below move up.
  void RemoveRows(std::span<const int> rows);
  // Removes one column (1-based); the columns to its right move left.
  void RemoveColumn(int col);

  // ---- Filling (the build) ----
  // Room for about `cells` cells in a sparse row (a hint; dense ignores it).
  void ReserveRow(int row, size_t cells);
  // Adds x to a cell. A sparse row is fastest filled by ascending columns.
  void Add(int row, int col, double x);
  // A dense row's cells (column c is element c - 1) for the co-occurrence
  // loops; nullptr when sparse.
  double* DenseRowCells(int row) { return IsSparse() ? nullptr : dense_.RowCells(row); }
  // The end of filling: sparse rows are ordered, the totals computed.
  void Finish();

 private:
  struct SparseRow {
    std::vector<uint32_t> columns;  // 0-based, ascending after Finish
    std::vector<double> values;
    bool ordered = true;
  };
  void OrderRow(SparseRow& row);
  void ComputeTotals();

  Storage storage_;
  int rows_ = 0;
  int cols_ = 0;
  DoubleMatrix dense_;
  std::vector<SparseRow> sparse_;
  std::vector<double> rowTotals_, colTotals_;
};

}  // namespace lexi
