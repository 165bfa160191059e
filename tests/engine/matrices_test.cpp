/*
 * Tests for DoubleMatrix and SingleMatrix, whose rows and columns are numbered from 1: cells are
 * accumulated, rows and columns are deleted, and rows are sorted, including a sort that is skipped
 * when the same call repeats. A last test shrinks a square matrix the way clustering does and
 * checks it against a plain array. Each test builds its own matrix. Column turns a column into a
 * vector so that it can be compared with a V literal.
 */
#include "engine/Matrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace lexi {
namespace matrices_test {

// Reads rows 1 to RowCount() of column col, top to bottom.
std::vector<double> Column(const DoubleMatrix& m, int col) {
  std::vector<double> v;
  for (int r = 1; r <= m.RowCount(); ++r) v.push_back(m.Get(r, col));
  return v;
}

using V = std::vector<double>;

TEST(DoubleMatrix, CellsStartAtZeroAndAccumulate) {
  DoubleMatrix m(2, 3);
  EXPECT_EQ(m.RowCount(), 2);
  EXPECT_EQ(m.Cols(), 3);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(m.Get(r, c), 0.0);
  // Two Adds of 1.5 to a zero cell give 3.0, and two Incs below give 2.0, so both methods add to
  // the cell rather than replace it.
  m.Add(2, 3, 1.5);
  m.Add(2, 3, 1.5);
  EXPECT_EQ(m.Get(2, 3), 3.0);
  m.Inc(1, 1);
  m.Inc(1, 1);
  m.Put(1, 2, -4.25);
  EXPECT_EQ(m.Get(1, 1), 2.0);
  double a = 0, b = 0;
  // GetRowPair reads columns 1 and 2 of row 1 into a and b.
  m.GetRowPair(1, a, b);
  EXPECT_EQ(a, 2.0);
  EXPECT_EQ(b, -4.25);
  // RowCells is the row itself: column c at element c - 1.
  m.RowCells(2)[0] = 7;
  EXPECT_EQ(m.Get(2, 1), 7.0);
  EXPECT_EQ(m.RowCells(2)[2], 3.0);
}

TEST(DoubleMatrix, FillAddRowsInitFilledAndCopy) {
  DoubleMatrix m;
  DoubleMatrix::InitFilled(m, 3, 2, 2.5);
  EXPECT_EQ(Column(m, 2), (V{2.5, 2.5, 2.5}));
  // Two rows filled with -1 are appended, growing 3 rows to 5.
  m.AddRows(2, -1);
  EXPECT_EQ(m.RowCount(), 5);
  EXPECT_EQ(Column(m, 1), (V{2.5, 2.5, 2.5, -1, -1}));
  m.Put(4, 2, 9);
  DoubleMatrix copy;
  m.CopyTo(copy);
  // Clearing m's cell afterwards leaves the copy's 9, so CopyTo copies the cells and shares none
  // with m.
  m.Put(4, 2, 0);
  EXPECT_EQ(copy.RowCount(), 5);
  EXPECT_EQ(copy.Cols(), 2);
  EXPECT_EQ(Column(copy, 2), (V{2.5, 2.5, 2.5, 9, -1}));
  m.Fill(0.5);
  EXPECT_EQ(Column(m, 1), (V{0.5, 0.5, 0.5, 0.5, 0.5}));
}

TEST(DoubleMatrix, DeleteRowAndColumnKeepTheOtherCellsInPlace) {
  DoubleMatrix m(3, 3);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) m.Put(r, c, r * 10 + c);
  // With cell values r*10+c, deleting row 2 and then column 2 should leave 11 and 31 in column 1
  // and 13 and 33 in column 2.
  m.DeleteRow(2);
  m.DeleteColumn(2);
  EXPECT_EQ(m.RowCount(), 2);
  EXPECT_EQ(m.Cols(), 2);
  EXPECT_EQ(Column(m, 1), (V{11, 31}));
  EXPECT_EQ(Column(m, 2), (V{13, 33}));
  m.DeleteColumn(2);
  m.DeleteRow(1);
  EXPECT_EQ(Column(m, 1), (V{31}));
}

TEST(DoubleMatrix, SortRowsMovesWholeRowsAndReversesForDescending) {
  DoubleMatrix m(5, 2);
  const V keys{3, 1, 2, 5, 4};
  for (int r = 1; r <= 5; ++r) {
    m.Put(r, 1, keys[r - 1]);
    m.Put(r, 2, 10 * r);  // tags the row
  }
  // Sorts descending by column 1. The tags in column 2 follow their keys, for example key 5 keeps
  // tag 40 from row 4, which shows that whole rows move.
  m.SortRows(1, 5, false, 1);
  EXPECT_EQ(Column(m, 1), (V{5, 4, 3, 2, 1}));
  EXPECT_EQ(Column(m, 2), (V{40, 50, 10, 30, 20}));
  m.SortRows(2, 4, true, 1);  // rows outside from..to stay
  // Only rows 2 to 4 are sorted, so keys 4,3,2 become 2,3,4.
  EXPECT_EQ(Column(m, 1), (V{5, 2, 3, 4, 1}));
  m.SortRows(3, 3, true, 2);  // to <= from: nothing
  EXPECT_EQ(Column(m, 1), (V{5, 2, 3, 4, 1}));
}

TEST(DoubleMatrix, RepeatedSortIsSkippedUntilFillOrAddRows) {
  DoubleMatrix m(4, 2);
  const V keys{4, 2, 3, 1};
  for (int r = 1; r <= 4; ++r) m.Put(r, 2, keys[r - 1]);
  m.SortRows(1, 4, true, 2);
  EXPECT_EQ(Column(m, 2), (V{1, 2, 3, 4}));
  // Put does not forget the sort: the identical call leaves the rows.
  m.Put(1, 2, 9);
  m.SortRows(1, 4, true, 2);
  EXPECT_EQ(Column(m, 2), (V{9, 2, 3, 4}));
  // Another argument sorts.
  m.SortRows(1, 4, true, 1);
  m.SortRows(1, 4, true, 2);
  EXPECT_EQ(Column(m, 2), (V{2, 3, 4, 9}));
  // Fill forgets it.
  m.Fill(0);
  for (int r = 1; r <= 4; ++r) m.Put(r, 2, keys[r - 1]);
  m.SortRows(1, 4, true, 2);
  EXPECT_EQ(Column(m, 2), (V{1, 2, 3, 4}));
  // AddRows forgets it too.
  m.Put(1, 2, 8);
  m.AddRows(1, 5);
  m.SortRows(1, 4, true, 2);
  // Because AddRows reset the sort, rows 1 to 4 are sorted again: 8,2,3,4 becomes 2,3,4,8, and the
  // appended row 5 keeps its 5.
  EXPECT_EQ(Column(m, 2), (V{2, 3, 4, 8, 5}));
}

TEST(DoubleMatrix, SortsLargeTablesWithManyTies) {
  std::mt19937 rng(7);
  for (int n : {2, 3, 17, 2000}) {
    DoubleMatrix m(n, 2);
    std::vector<std::pair<double, double>> rows;
    for (int r = 1; r <= n; ++r) {
      // Keys run from -6 to 6, so ties are common. Column 2 holds each row's starting number, so
      // the permutation check would catch a lost or duplicated row. Only the order of keys is
      // checked, not stability.
      const double key = static_cast<double>(rng() % 13) - 6;
      m.Put(r, 1, key);
      m.Put(r, 2, r);
      rows.emplace_back(key, r);
    }
    m.SortRows(1, n, true, 1);
    std::vector<std::pair<double, double>> got;
    for (int r = 1; r <= n; ++r) got.emplace_back(m.Get(r, 1), m.Get(r, 2));
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    std::sort(rows.begin(), rows.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, rows) << "rows must be a permutation, n = " << n;
  }
  // Already ordered and reversed input.
  DoubleMatrix m(3000, 1);
  // The input runs 2999 down to 0, so after the sort row r must hold r - 1.
  for (int r = 1; r <= 3000; ++r) m.Put(r, 1, 3000 - r);
  m.SortRows(1, 3000, true, 1);
  for (int r = 1; r <= 3000; ++r) ASSERT_EQ(m.Get(r, 1), r - 1);
}

TEST(SingleMatrix, DeleteRowShiftsRowsUpAndKeepsTheLastOne) {
  SingleMatrix m(4, 3);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) m.Put(r, c, static_cast<float>(10 * r + c));
  // Row 2 goes, rows 3 and 4 move up one, and row 4 keeps its old cells 41,42,43.
  m.DeleteRow(2, 3, 3);
  const float want[4][3] = {{11, 12, 13}, {31, 32, 33}, {41, 42, 43}, {41, 42, 43}};
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(m.Get(r, c), want[r - 1][c - 1]) << r << "," << c;
  // Rows stay separate arrays after the move.
  m.Put(4, 1, 0);
  EXPECT_EQ(m.Get(3, 1), 41);
}

TEST(SingleMatrix, DeleteColumnShiftsCellsLeftAndRowCellsFollows) {
  SingleMatrix m(3, 4);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) m.Put(r, c, static_cast<float>(10 * r + c));
  m.DeleteColumn(2, 3, 3);
  for (int r = 1; r <= 3; ++r) {
    const float want[4] = {10.0f * r + 1, 10.0f * r + 3, 10.0f * r + 4, 10.0f * r + 4};
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(m.Get(r, c), want[c - 1]) << r << "," << c;
    const float* cells = m.RowCells(r);
    EXPECT_EQ(std::vector<float>(cells, cells + 4), std::vector<float>(want, want + 4));
  }
  // Writes after a delete land in the right columns.
  m.Put(2, 3, -1);
  // The cell (2,3), now -1, is copied to (1,1). Adding 0.5 gives -0.5 and Inc gives 0.5. Column 4
  // still reads 24 after the shift.
  m.CopyCell(1, 1, 2, 3);
  m.Add(1, 1, 0.5f);
  m.Inc(1, 1);
  EXPECT_EQ(m.Get(1, 1), 0.5f);
  EXPECT_EQ(m.Get(2, 4), 24);
}

// Shrinking a similarity matrix the way clustering does, against a plain
// cell-by-cell shift of every cell of the live m x m region.
TEST(SingleMatrix, ShrinkingMatchesCellByCellShifts) {
  const int n = 60;
  std::mt19937 rng(3);
  SingleMatrix m(n, n);
  // The n+2 size keeps the 1-based indices and the reads at c+1 and r+1 inside the array.
  std::vector<std::vector<float>> ref(n + 2, std::vector<float>(n + 2, 0));
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) {
      const float x = static_cast<float>(rng() % 1000);
      m.Put(r, c, x);
      ref[r][c] = x;
    }
  for (int size = n; size > 1; --size) {
    // Picks a from 1 to size-1 and b from a+1 to size, so b always lies after a inside the live
    // region.
    const int a = 1 + static_cast<int>(rng() % (size - 1));
    const int b = a + 1 + static_cast<int>(rng() % (size - a));
    for (int i = 1; i <= size; ++i) {  // merge b into a
      const float x = (m.Get(i, a) + m.Get(i, b)) / 2;
      m.Put(i, a, x);
      m.Put(a, i, x);
      ref[i][a] = ref[a][i] = x;
    }
    // Drops column b and then row b of the live region. The loops below shift ref the same way,
    // and the whole region is then compared, down to size 2.
    m.DeleteColumn(b, size, size - 1);
    m.DeleteRow(b, size, size - 1);
    for (int r = 1; r <= size; ++r)
      for (int c = b; c <= size - 1; ++c) ref[r][c] = ref[r][c + 1];
    for (int r = b; r <= size - 1; ++r)
      for (int c = 1; c <= size; ++c) ref[r][c] = ref[r + 1][c];
    for (int r = 1; r <= size; ++r)
      for (int c = 1; c <= size; ++c) ASSERT_EQ(m.Get(r, c), ref[r][c]) << "size " << size << " cell " << r << "," << c;
  }
}

}  // namespace matrices_test
}  // namespace lexi
