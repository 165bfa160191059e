#pragma once
// Heap containers of the maps: one-dimensional arrays of doubles, 32-bit
// integers and pointers whose count is fixed at creation, and a rows x
// columns matrix of doubles. Everything is 1-based and zero-filled when made.
//
// Indices are asserted in debug builds only: callers keep them within
// 1..Count() (1..Rows(), 1..Cols()). Copies between containers are checked
// always, because a short source would be read past its end.
#include <cassert>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace lexi {

class HugeArrayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The storage every array shares. Assign is protected: each array offers it
// only from an instance of its own class, so a copy from another kind of
// container does not compile.
template <class T>
class HugeArrayBase {
 public:
  explicit HugeArrayBase(int count) : cells_(count > 0 ? static_cast<std::size_t>(count) : 0, T{}) {}

  int Count() const { return static_cast<int>(cells_.size()); }
  T Get(int index) const { return cells_[Slot(index)]; }
  void Put(int index, T value) { cells_[Slot(index)] = value; }

 protected:
  // Elements 1..Count() (the destination's count) from source; a source
  // with fewer elements is refused and nothing is copied.
  void AssignFrom(const HugeArrayBase& source) {
    if (source.Count() < Count())
      throw HugeArrayError("cannot assign an array of " + std::to_string(source.Count()) +
                           " elements to one of " + std::to_string(Count()));
    std::copy(source.cells_.begin(), source.cells_.begin() + Count(), cells_.begin());
  }
  T* AddressOf(int index0) {
    assert(index0 >= 0 && index0 < Count());
    return cells_.data() + index0;
  }

 private:
  std::size_t Slot(int index) const {
    assert(index >= 1 && index <= Count());
    return static_cast<std::size_t>(index - 1);
  }
  std::vector<T> cells_;
};

class THugeDoubleArray : public HugeArrayBase<double> {
 public:
  using HugeArrayBase::HugeArrayBase;
  void Assign(const THugeDoubleArray& source) { AssignFrom(source); }
  // The element of 0-based index index0.
  double* Address(int index0) { return AddressOf(index0); }
};

class THugeIntArray : public HugeArrayBase<int32_t> {
 public:
  using HugeArrayBase::HugeArrayBase;
  void Assign(const THugeIntArray& source) { AssignFrom(source); }
};

class THugeLongIntArray : public HugeArrayBase<int32_t> {
 public:
  using HugeArrayBase::HugeArrayBase;
  void Assign(const THugeLongIntArray& source) { AssignFrom(source); }
  int32_t* Address(int index0) { return AddressOf(index0); }
};

// Pointers to rows made and freed by the array's user: the array owns only
// its block of pointers.
class THugePointerArray : public HugeArrayBase<THugeDoubleArray*> {
 public:
  using HugeArrayBase::HugeArrayBase;
  void Assign(const THugePointerArray& source) { AssignFrom(source); }
};

// rows x columns doubles, row-major in one block (so that numeric libraries
// can work on it in place).
class T2dMatrix {
 public:
  T2dMatrix() = default;
  T2dMatrix(int rows, int cols);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  double Get(int row, int col) const { return cells_[Slot(row, col)]; }
  void Put(int row, int col, double value) { cells_[Slot(row, col)] = value; }

  // Copies the source's rows x columns cells into the same places; the
  // other cells keep their values. A source with more rows or more columns
  // than this matrix is refused and nothing is copied.
  void CopyFrom(const T2dMatrix& source);

  // The cells row by row: cell (r, c) is element (r - 1) x Cols() + c - 1.
  double* Data() { return cells_.data(); }
  const double* Data() const { return cells_.data(); }

 private:
  std::size_t Slot(int row, int col) const {
    assert(row >= 1 && row <= rows_ && col >= 1 && col <= cols_);
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col - 1);
  }
  int rows_ = 0;
  int cols_ = 0;
  std::vector<double> cells_;
};

}  // namespace lexi
