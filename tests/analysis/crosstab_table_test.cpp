#include "analysis/CrosstabTable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace lexi {
namespace crosstab_table_test {

// Every reading of a table, as plain numbers.
struct Reading {
  std::vector<std::vector<double>> cells;
  std::vector<std::vector<std::pair<int, double>>> rows;
  std::vector<double> rowTotals, colTotals;
  bool operator==(const Reading&) const = default;
};

Reading Read(const CrosstabTable& t) {
  Reading r;
  for (int row = 1; row <= t.RowCount(); ++row) {
    r.cells.emplace_back();
    for (int col = 1; col <= t.Cols(); ++col) r.cells.back().push_back(t.Get(row, col));
    r.rows.emplace_back();
    for (const CrosstabCell c : t.Row(row)) r.rows.back().emplace_back(c.col, c.value);
    r.rowTotals.push_back(t.RowTotal(row));
  }
  for (int col = 1; col <= t.Cols(); ++col) r.colTotals.push_back(t.ColumnTotal(col));
  return r;
}

// Random adds, in column order or not, with repeated cells and zeros: the
// dense and the sparse storage read the same, also after removing rows,
// and agree with a plain array filled by the same adds.
TEST(CrosstabTable, SparseAndDenseReadTheSame) {
  for (bool ordered : {true, false}) {
    std::mt19937 rng(ordered ? 3 : 4);
    const int rows = 9, cols = 40;
    CrosstabTable dense(rows, cols, CrosstabTable::Storage::Dense);
    CrosstabTable sparse(rows, cols, CrosstabTable::Storage::Sparse);
    std::vector<std::vector<double>> plain(rows, std::vector<double>(cols, 0.0));
    for (int r = 1; r <= rows; ++r) sparse.ReserveRow(r, 5);
    int col = 1;
    for (int i = 0; i < 600; ++i) {
      const int r = 1 + static_cast<int>(rng() % rows);
      col = ordered ? std::min(cols, col + static_cast<int>(rng() % 2)) : 1 + static_cast<int>(rng() % cols);
      const double x = rng() % 5 == 0 ? 0.0 : 0.1 * static_cast<double>(rng() % 30);
      dense.Add(r, col, x);
      sparse.Add(r, col, x);
      plain[static_cast<size_t>(r - 1)][static_cast<size_t>(col - 1)] += x;
    }
    dense.Finish();
    sparse.Finish();
    const Reading d = Read(dense);
    EXPECT_EQ(d.cells, plain);
    EXPECT_EQ(d, Read(sparse));
    // A row lists its non-zero cells by ascending column, and sums to its total.
    for (int r = 1; r <= rows; ++r) {
      int last = 0, count = 0;
      double sum = 0;
      for (const CrosstabCell c : sparse.Row(r)) {
        EXPECT_GT(c.col, last);
        EXPECT_NE(c.value, 0);
        last = c.col;
        sum += c.value;
        ++count;
      }
      EXPECT_EQ(count, static_cast<int>(std::count_if(plain[static_cast<size_t>(r - 1)].begin(),
                                                       plain[static_cast<size_t>(r - 1)].end(),
                                                       [](double v) { return v != 0; })));
      EXPECT_DOUBLE_EQ(sum, sparse.RowTotal(r));
    }
    const std::vector<int> removed = {9, 2, 2, 0, 5};
    dense.RemoveRows(removed);
    sparse.RemoveRows(removed);
    ASSERT_EQ(dense.RowCount(), 6);
    ASSERT_EQ(sparse.RowCount(), 6);
    const Reading after = Read(sparse);
    EXPECT_EQ(Read(dense), after);
    EXPECT_EQ(after.cells[0], plain[0]);
    EXPECT_EQ(after.cells[1], plain[2]);
    EXPECT_EQ(after.cells[5], plain[7]);
    double total = 0;
    for (int r : {1, 3, 4, 6, 7, 8}) total += plain[static_cast<size_t>(r - 1)][0];
    EXPECT_DOUBLE_EQ(after.colTotals[0], total);
    // A column out: the columns to its right move left.
    dense.RemoveColumn(3);
    sparse.RemoveColumn(3);
    const Reading narrower = Read(sparse);
    EXPECT_EQ(Read(dense), narrower);
    ASSERT_EQ(sparse.Cols(), cols - 1);
    std::vector<double> expected = plain[2];
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(narrower.cells[1], expected);
  }
}

TEST(CrosstabTable, SparseMemoryFollowsTheOccurringCells) {
  CrosstabTable sparse(100, 50000, CrosstabTable::Storage::Sparse);
  for (int r = 1; r <= 100; ++r)
    for (int c = r; c <= 50000; c += 1000) sparse.Add(r, c, 1);
  sparse.Finish();
  // 12 bytes a cell, and the column totals.
  EXPECT_LT(sparse.MemoryBytes(), 100u * 50 * 12 + 50000u * 8 + 64 * 1024);
  EXPECT_EQ(sparse.Get(7, 1007), 1);
  EXPECT_EQ(sparse.Get(7, 1008), 0);
}

}  // namespace crosstab_table_test
}  // namespace lexi
