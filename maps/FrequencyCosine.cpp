/*
 * Accumulates, case by case, frequency cross-products of keyword items in a packed upper triangle,
 * then turns them into cosine similarities. itemOf maps a keyword number to its item 1..n, 0 or
 * less for keywords left out. AddCase dispatches on the occurrence unit: for the same case each
 * item's frequencies are summed over the case before multiplying, otherwise every pair of rows in
 * one text variable within maxDistance units adds its product. Cosine reads the cells once all
 * cases are added.
 */
#include "maps/FrequencyCosine.h"

#include <algorithm>
#include <cmath>

namespace lexi {

FrequencyProducts::FrequencyProducts(int n, std::span<const int32_t> itemOf, OccurrenceUnit unit,
                                     uint32_t maxDistance)
    : n_(std::max(n, 0)), itemOf_(itemOf), unit_(unit), maxDistance_(maxDistance) {
  rowStart_.assign(static_cast<std::size_t>(n_) + 1, 0);
  int64_t used = 0;
  for (int i = 1; i <= n_; ++i) {
    // rowStart_[i] holds the row's offset minus i, so products_[rowStart_[i] + j] is cell (i, j)
    // for j >= i; example n = 3: stored -1, 1, 2 and used ends at 6.
    rowStart_[static_cast<std::size_t>(i)] = used - i;
    used += n_ - i + 1;
  }
  products_.assign(static_cast<std::size_t>(used), 0.0);
  squares_.assign(static_cast<std::size_t>(n_) + 1, 0.0);
  caseSum_.assign(static_cast<std::size_t>(n_) + 1, 0.0);
  inCase_.assign(static_cast<std::size_t>(n_) + 1, 0);
}

void FrequencyProducts::AddCase(std::span<const KeywordRow> rows) {
  if (unit_ == OccurrenceUnit::SameCase)
    AddSameCase(rows);
  else
    AddUnits(rows);
}

void FrequencyProducts::AddSameCase(std::span<const KeywordRow> rows) {
  caseItems_.clear();
  for (const KeywordRow& r : rows) {
    const int item = itemOf_[r.keyword];
    // Rows whose keyword maps to item 0 or below are not clustered and are skipped.
    if (item <= 0) continue;
    // The sum cannot tell an item met with frequency 0 from one not met.
    if (!inCase_[static_cast<std::size_t>(item)]) {
      inCase_[static_cast<std::size_t>(item)] = 1;
      caseItems_.push_back(item);
    }
    caseSum_[static_cast<std::size_t>(item)] += r.frequency;
  }
  // Sorting makes i < j for every pair below, so each product lands in the upper triangle through
  // row[j].
  std::sort(caseItems_.begin(), caseItems_.end());
  for (std::size_t a = 0; a < caseItems_.size(); ++a) {
    const int i = caseItems_[a];
    const double x = caseSum_[static_cast<std::size_t>(i)];
    squares_[static_cast<std::size_t>(i)] += x * x;
    double* row = products_.data() + rowStart_[static_cast<std::size_t>(i)];
    for (std::size_t b = a + 1; b < caseItems_.size(); ++b) {
      const int j = caseItems_[b];
      row[j] += x * caseSum_[static_cast<std::size_t>(j)];
    }
  }
  // Only the touched entries are reset, so a case costs its own rows rather than n.
  for (const int i : caseItems_) {
    caseSum_[static_cast<std::size_t>(i)] = 0;
    inCase_[static_cast<std::size_t>(i)] = 0;
  }
}

void FrequencyProducts::AddUnits(std::span<const KeywordRow> rows) {
  entries_.clear();
  for (const KeywordRow& r : rows)
    if (const int item = itemOf_[r.keyword]; item > 0) entries_.push_back({r.textVar, r.unit, item, r.frequency});
  std::sort(entries_.begin(), entries_.end(), [](const Entry& x, const Entry& y) {
    if (x.textVar != y.textVar) return x.textVar < y.textVar;
    if (x.unit != y.unit) return x.unit < y.unit;
    return x.item < y.item;
  });
  // Sorted by text variable and unit: the partners of an entry within the
  // window follow it directly. Pairs of one item only touch the diagonal,
  // which this coefficient does not use.
  for (std::size_t x = 0; x < entries_.size(); ++x) {
    const Entry& e = entries_[x];
    // Each row adds its own squared frequency; rows of one item in one unit are not summed first,
    // unlike AddSameCase.
    squares_[static_cast<std::size_t>(e.item)] += e.frequency * e.frequency;
    for (std::size_t y = x + 1; y < entries_.size(); ++y) {
      const Entry& f = entries_[y];
      // Within a text variable the units ascend, so the first partner beyond maxDistance ends the
      // scan; maxDistance 0 pairs only entries in the same unit.
      if (f.textVar != e.textVar || f.unit - e.unit > maxDistance_) break;
      if (f.item != e.item) Cell(e.item, f.item) += e.frequency * f.frequency;
    }
  }
}

double FrequencyProducts::Cosine(int i, int j) const {
  // Only cells with i <= j are stored, so the pair is ordered first.
  if (i > j) std::swap(i, j);
  const double denominator = Norm(i) * Norm(j);
  // The negated test also catches a NaN denominator; an item with zero norm gives 0.
  if (!(denominator > 0)) return 0.0;
  const double s = products_[Slot(i, j)] / denominator;
  if (!std::isfinite(s)) return 0.0;
  // The result is kept within 0..1 whatever rounding or negative frequencies produce.
  return std::clamp(s, 0.0, 1.0);
}

}  // namespace lexi
