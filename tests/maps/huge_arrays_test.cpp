// The fixed-size arrays and the 2-D matrix of the maps.
#include <gtest/gtest.h>

#include <memory>

#include "maps/HugeArrays.h"

namespace lexi {
namespace huge_arrays_test {

TEST(HugeArrays, NewArraysAndMatricesReadZero) {
  THugeDoubleArray d(4);
  THugeIntArray i(3);
  THugeLongIntArray l(2);
  THugePointerArray p(2);
  T2dMatrix m(3, 2);
  // A new array or matrix reads zero in every cell, and a pointer array reads null.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(d.Get(k), 0.0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(i.Get(k), 0);
  for (int k = 1; k <= 2; ++k) EXPECT_EQ(l.Get(k), 0);
  for (int k = 1; k <= 2; ++k) EXPECT_EQ(p.Get(k), nullptr);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(m.Get(r, c), 0.0);
}

TEST(HugeArrays, IndicesAreOneBasedAndAddressesZeroBased) {
  THugeDoubleArray d(3);
  d.Put(1, 1.5);
  d.Put(3, -2.0);
  // Put(1) lands at Address(0): Get and Put count from 1, Address from 0.
  EXPECT_EQ(*d.Address(0), 1.5);
  EXPECT_EQ(*d.Address(2), -2.0);
  THugeLongIntArray l(2);
  *l.Address(1) = 77;
  // A write through Address(1) is read back by Get(2).
  EXPECT_EQ(l.Get(2), 77);
}

TEST(HugeArrays, AssignCopiesTheDestinationsCountAndRefusesAShorterSource) {
  THugeDoubleArray five(5), three(3);
  for (int k = 1; k <= 5; ++k) five.Put(k, k * 1.25);
  // Assign copies as many elements as the destination holds, so three takes the first three of
  // five.
  three.Assign(five);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(three.Get(k), k * 1.25);

  THugeIntArray small(2), large(4);
  small.Put(1, 9);
  small.Put(2, 8);
  large.Put(3, 5);
  // A source shorter than the destination throws HugeArrayError before anything is copied.
  EXPECT_THROW(large.Assign(small), HugeArrayError);
  EXPECT_EQ(large.Get(1), 0);  // nothing copied
  EXPECT_EQ(large.Get(3), 5);
}

TEST(HugeArrays, FreeingAPointerArrayLeavesItsRowsAlive) {
  auto row = std::make_unique<THugeDoubleArray>(2);
  row->Put(2, 3.5);
  {
    THugePointerArray rows(1);
    // The array only holds a borrowed pointer; the row stays owned by the unique_ptr.
    rows.Put(1, row.get());
    EXPECT_EQ(rows.Get(1)->Get(2), 3.5);
  }
  // The row is still ours (AddressSanitizer reports a use after free or a
  // double free if the array had freed it).
  EXPECT_EQ(row->Get(2), 3.5);
}

TEST(T2dMatrixCopy, ASmallerSourceFillsItsCellsAndLeavesTheOthers) {
  T2dMatrix source(2, 3), target(3, 4);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) source.Put(r, c, r * 10 + c);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) target.Put(r, c, -1);
  // CopyFrom fills only the source's rows x columns in the top-left corner and leaves every other
  // target cell as it was.
  target.CopyFrom(source);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(target.Get(r, c), r <= 2 && c <= 3 ? r * 10 + c : -1) << r << "," << c;
}

TEST(T2dMatrixCopy, ALargerSourceIsRefused) {
  struct Case {
    int rows, cols;
  };
  // A source larger in rows, in columns or in both is refused with HugeArrayError, and the target
  // keeps its zeros.
  for (Case big : {Case{3, 4}, Case{3, 3}, Case{2, 4}}) {
    T2dMatrix source(big.rows, big.cols), target(2, 3);
    source.Put(1, 1, 7);
    EXPECT_THROW(target.CopyFrom(source), HugeArrayError) << big.rows << "x" << big.cols;
    EXPECT_EQ(target.Get(1, 1), 0.0);
  }
}

}  // namespace huge_arrays_test
}  // namespace lexi
