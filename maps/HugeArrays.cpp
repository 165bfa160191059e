/*
 * Builds the zero-filled matrix, with negative dimensions taken as 0, and copies a source no
 * larger than itself into its top-left corner row by row.
 */
#include "maps/HugeArrays.h"

#include <algorithm>

namespace lexi {

T2dMatrix::T2dMatrix(int rows, int cols)
    : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), 0.0) {}

void T2dMatrix::CopyFrom(const T2dMatrix& source) {
  // The size is checked before any cell is written, so a refused copy leaves the matrix as it was.
  if (source.rows_ > rows_ || source.cols_ > cols_)
    throw HugeArrayError("cannot copy a matrix of " + std::to_string(source.rows_) + " x " +
                         std::to_string(source.cols_) + " cells into one of " + std::to_string(rows_) + " x " +
                         std::to_string(cols_));
  for (int r = 1; r <= source.rows_; ++r) {
    // Rows differ in stride. For a 2 x 3 source copied into a 4 x 5 matrix, source row 2 starts at
    // element 3 and the destination row 2 starts at element 5.
    const double* from = source.Data() + static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(source.cols_);
    std::copy(from, from + source.cols_, Data() + static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(cols_));
  }
}

}  // namespace lexi
