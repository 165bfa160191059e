#pragma once
// Coefficient 4, "Cosine theta (frequency)", of keyword runs: the cosine of
// two items' frequencies over the co-occurrence units.
//
// The entries of a case are those of the pair walk, each with its
// frequency; under "Same case" an item's frequencies in one case (its
// records in several text variables) are first summed into one entry. An
// item's norm is the square root of the sum of the squares of its entries,
// and every pair of entries of two items that passes the unit test adds
// x y / (norm(x) norm(y)). The cell is that sum kept inside [0, 1]: under
// "Same case" exactly the cosine of the two items' frequency profiles over
// the cases, 0 for items never together, and the diagonal would be 1.
//
// The products are summed in double, in the upper triangle of an n x n
// table, and divided by the norms once the walk is done.
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/CaseRecords.h"
#include "engine/EventPump.h"
#include "engine/Matrices.h"

namespace lexi {

class FrequencyProducts {
 public:
  // n items (1-based), itemOf[keyword id] the item of a keyword (0: none).
  FrequencyProducts(int n, std::span<const int32_t> itemOf, OccurrenceUnit unit, uint32_t maxDistance);

  // One case's keyword rows.
  void AddCase(std::span<const KeywordRow> rows);

  // The coefficient of items i <> j; 0 when either norm is 0.
  double Cosine(int i, int j) const;
  // The item's norm.
  double Norm(int i) const { return std::sqrt(squares_[static_cast<std::size_t>(i)]); }

  // An n x n matrix of the coefficients, the diagonal given by ownValue(i).
  template <class OwnValue>
  SingleMatrix Matrix(OwnValue&& ownValue) const {
    SingleMatrix m(n_, n_);
    for (int i = 1; i <= n_; ++i) {
      float* row = m.RowCells(i);
      for (int j = 1; j <= n_; ++j) row[j - 1] = static_cast<float>(i == j ? ownValue(i) : Cosine(i, j));
    }
    return m;
  }

 private:
  struct Entry {
    uint32_t textVar;
    uint32_t unit;
    int item;
    double frequency;
  };
  double& Cell(int i, int j) {
    if (i > j) std::swap(i, j);
    return products_[Slot(i, j)];
  }
  std::size_t Slot(int i, int j) const {
    return static_cast<std::size_t>(rowStart_[static_cast<std::size_t>(i)] + j);
  }
  void AddSameCase(std::span<const KeywordRow> rows);
  void AddUnits(std::span<const KeywordRow> rows);

  int n_;
  std::span<const int32_t> itemOf_;
  OccurrenceUnit unit_;
  uint32_t maxDistance_;
  std::vector<int64_t> rowStart_;  // cell (i, j), i <= j, at rowStart_[i] + j
  std::vector<double> products_;
  std::vector<double> squares_;    // per item, 1-based
  std::vector<Entry> entries_;
  std::vector<double> caseSum_;    // per item, the current case's sum ("Same case")
  std::vector<char> inCase_;      // per item: met in the current case
  std::vector<int> caseItems_;
};

}  // namespace lexi
