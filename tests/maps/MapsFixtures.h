/*
 * Reads named matrices from a fixture CSV and compares them. ReadMatrices skips one header line,
 * groups the cells of each row by name and builds one matrix per name, sized by the largest row
 * and column seen. MaxDifference then gives the worst absolute cell gap between two matrices of
 * the same size.
 */
#pragma once
// Reads the reference matrices that tools/make_maps_reference.py writes to
// tests/fixtures/maps/ (rows name,row,col,value).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "maps/HugeArrays.h"
#include "tests/support/TestFolders.h"

namespace lexi::maps_fixtures {

// A missing file only fails an expectation, so the caller gets an empty map and the test goes on.
inline std::map<std::string, T2dMatrix> ReadMatrices(const std::string& file) {
  std::ifstream in(test::Fixture("maps/" + file));
  EXPECT_TRUE(in) << file;
  struct Cell {
    int row, col;
    double value;
  };
  std::map<std::string, std::vector<Cell>> cells;
  std::string line;
  // This first line is the header and is dropped; every later line must hold four comma-separated
  // fields, or std::stoi/std::stod throws.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string name, row, col, value;
    std::getline(ss, name, ',');
    std::getline(ss, row, ',');
    std::getline(ss, col, ',');
    std::getline(ss, value, ',');
    cells[name].push_back({std::stoi(row), std::stoi(col), std::stod(value)});
  }
  std::map<std::string, T2dMatrix> out;
  for (const auto& [name, list] : cells) {
    // Indices are 1-based, so the largest row and column seen give the size: cells (1,1), (2,3)
    // make a 2 x 3 matrix.
    int rows = 0, cols = 0;
    for (const Cell& c : list) {
      rows = std::max(rows, c.row);
      cols = std::max(cols, c.col);
    }
    T2dMatrix m(rows, cols);
    for (const Cell& c : list) m.Put(c.row, c.col, c.value);
    out.emplace(name, std::move(m));
  }
  return out;
}

// The largest |a - b| over the cells; infinity when the sizes differ.
inline double MaxDifference(const T2dMatrix& a, const T2dMatrix& b) {
  if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) return std::numeric_limits<double>::infinity();
  double worst = 0;
  // Cells run from 1 to Rows() and 1 to Cols(), matching the 1-based Put/Get of ReadMatrices.
  for (int i = 1; i <= a.Rows(); ++i)
    for (int j = 1; j <= a.Cols(); ++j) worst = std::max(worst, std::fabs(a.Get(i, j) - b.Get(i, j)));
  return worst;
}

}  // namespace lexi::maps_fixtures
