#pragma once
// The numeric tables of the analyses: DoubleMatrix (crosstabs, per-case value
// pairs, co-occurrence counts) and SingleMatrix (similarity matrices that
// clustering shrinks step by step), plus the exact comparisons on Doubles.
//
// Both matrices are 1-based in rows and columns, each row's cells lie side
// by side (a DoubleMatrix row is its own array, a SingleMatrix row a part of
// one block) and a new matrix holds zeros. They are not range-checked in release builds:
// callers keep row and column numbers within 1..RowCount() and 1..Cols()
// (debug builds assert).
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

namespace lexi {

// Exact floating-point comparisons (the row sort and the statistics use them).
inline bool DoubleLess(double a, double b) { return a < b; }
inline bool DoubleGreater(double a, double b) { return a > b; }
inline bool DoubleEqual(double a, double b) { return a == b; }
inline bool DoubleNotEqual(double a, double b) { return a != b; }

class DoubleMatrix {
 public:
  DoubleMatrix() = default;
  // Init: rows x cols cells, all 0; no sort remembered.
  DoubleMatrix(int rows, int cols);
  DoubleMatrix(DoubleMatrix&&) noexcept = default;
  DoubleMatrix& operator=(DoubleMatrix&&) noexcept = default;
  DoubleMatrix(const DoubleMatrix&) = delete;
  DoubleMatrix& operator=(const DoubleMatrix&) = delete;

  // A new rows x cols matrix in `matrix` with every cell x.
  static void InitFilled(DoubleMatrix& matrix, int rows, int cols, double x);

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int Cols() const { return cols_; }

  double Get(int row, int col) const { return Cell(row, col); }
  void Put(int row, int col, double x) { Cell(row, col) = x; }
  void Add(int row, int col, double x) { Cell(row, col) += x; }
  void Inc(int row, int col) { Cell(row, col) += 1; }

  // The row's cells for fast loops: column c is element c - 1.
  double* RowCells(int row);
  const double* RowCells(int row) const;
  // The first two cells of a row.
  void GetRowPair(int row, double& a, double& b) const;

  // Every cell := x; forgets the last sort.
  void Fill(double x);
  // Appends count rows of Cols() cells set to x; forgets the last sort.
  void AddRows(int count, double x);
  // Removes one row or one column (1-based); the others keep their order.
  // Both forget the last sort.
  void DeleteRow(int row);
  void DeleteColumn(int col);

  // Sorts rows from..to (whole rows move) by the value in column. A call
  // with the same four arguments as the last sort does nothing: the rows are
  // taken to be in that order already. Only the constructor, Fill and
  // AddRows forget the last sort; Put, Add and Inc do not.
  void SortRows(int from, int to, bool ascending, int column);

  // target := a new matrix of the same size holding a copy of every cell.
  void CopyTo(DoubleMatrix& target) const;

 private:
  double& Cell(int row, int col) const;
  void ForgetSort() { SortColumn = 0; }
  void QuickSort(int lo, int hi, int column);  // 0-based row indices

  std::vector<std::unique_ptr<double[]>> rows_;
  int cols_ = 0;
  // The last row sort (SortColumn 0: none).
  int SortColumn = 0;
  int SortFrom = 0;
  int SortTo = 0;
  bool SortAscending = false;
};

// Single-precision matrix that shrinks by deleting rows and columns.
//
// Rows and columns are removed by moving row pointers and by a shared
// column map, so DeleteRow and DeleteColumn cost O(rows + Cols()) instead of
// shifting every cell. Within the region a delete names (the first rowCount
// rows of DeleteColumn, the first cols cells of DeleteRow) the values are
// exactly those of a cell-by-cell shift; outside it (the rows that follow
// rowCount, the cells that follow cols) cells travel with their row or
// column, since nothing there belongs to the live matrix any more.
class SingleMatrix {
 public:
  SingleMatrix() = default;
  // Init: rows x cols cells, all 0.
  SingleMatrix(int rows, int cols);
  SingleMatrix(SingleMatrix&&) noexcept = default;
  SingleMatrix& operator=(SingleMatrix&&) noexcept = default;
  SingleMatrix(const SingleMatrix&) = delete;
  SingleMatrix& operator=(const SingleMatrix&) = delete;

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int Cols() const { return cols_; }

  float Get(int row, int col) const { return Cell(row, col); }
  void Put(int row, int col, float x) { Cell(row, col) = x; }
  void Add(int row, int col, float x) { Cell(row, col) += x; }
  void Inc(int row, int col) { Cell(row, col) += 1; }
  // cell(row, col) := cell(fromRow, fromCol).
  void CopyCell(int row, int col, int fromRow, int fromCol) { Cell(row, col) = Cell(fromRow, fromCol); }

  // The row's cells in column order (column c is element c - 1). After a
  // DeleteColumn this first puts every row back into column order.
  float* RowCells(int row);

  // In each of the first rowCount rows, cells col..last take the value of
  // their right neighbour; cell last + 1 keeps its value. The caller passes
  // last = current size - 1.
  void DeleteColumn(int col, int rowCount, int last);
  // For r = row..last, row r takes the values of row r + 1; row last + 1
  // keeps its values.
  void DeleteRow(int row, int cols, int last);

 private:
  float& Cell(int row, int col) const;
  void Compact();

  struct FreeCells {
    void operator()(float* p) const { std::free(p); }
  };
  // Every cell, row after row as made; rows_ points into it and deletes
  // reorder the pointers, never the block.
  std::unique_ptr<float[], FreeCells> cells_;
  std::vector<float*> rows_;
  int cols_ = 0;
  // colOf_[c - 1]: where column c lives inside every row array.
  std::vector<int> colOf_;
  bool columnsMoved_ = false;
};

// Cell (j, i) := cell (i, j) for 1 <= i < j <= n: a matrix filled above its
// diagonal made symmetric, in tiles so that the writes down the columns stay
// in the cache.
void MirrorUpperTriangle(SingleMatrix& m, int n);

}  // namespace lexi
