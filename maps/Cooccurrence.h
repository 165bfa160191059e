#pragma once
// Co-occurrence counts of items and the first-order similarity coefficients
// computed from them.
//
// `PairCounts` holds, for n items, how often each pair of items occurs in
// the same co-occurrence unit: exact 64-bit counts in the upper triangle of
// an n x n table (diagonal included), read symmetrically. A float sum stops
// growing at 2^24, which windows over large data files reach, so counts are
// never kept in the single-precision similarity cells.
//
// The coefficients take the 2 x 2 table of a pair: a = units holding both
// items, b = the first without the second, c = the second without the first,
// d = N - a - b - c. N is the number of valid cases; for units smaller than
// a document, the coefficients that read d count units (see
// UnitTableAccumulator).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/CaseRecords.h"
#include "engine/EventPump.h"
#include "engine/Matrices.h"
#include "maps/HugePageBlock.h"

namespace lexi {

class PairCounts {
 public:
  PairCounts() = default;
  // n items (1-based), every count 0.
  explicit PairCounts(int n);

  int ItemCount() const { return n_; }
  bool Empty() const { return n_ == 0; }

  // The count of items i and j, in either order.
  int64_t Get(int i, int j) const { return cells_[Slot(i, j)]; }
  void Add(int i, int j, int64_t by = 1) { cells_[Slot(i, j)] += by; }

  // One "Same case" unit: its distinct items, ascending. Every item's own
  // count and every pair of them grows by 1.
  void AddDistinctItems(std::span<const int> items);

  // One entry of a unit walk: an occurrence of an item in a text variable at
  // a unit number.
  struct Entry {
    uint32_t textVar = 1;
    uint32_t unit = 1;
    int item = 0;
    friend bool operator<(const Entry& x, const Entry& y) {
      if (x.textVar != y.textVar) return x.textVar < y.textVar;
      if (x.unit != y.unit) return x.unit < y.unit;
      return x.item < y.item;
    }
  };
  // The entries of one case, sorted: every ordered pair (e, f), e = f
  // included, of entries in one text variable whose units are at most
  // maxDistance apart adds 1 to the count of (item(e), item(f)). Counted
  // once per unordered pair: two entries of one item add 2 to its own
  // count, each entry with itself 1.
  void AddEntryPairs(std::span<const Entry> sortedEntries, uint32_t maxDistance);
  // The windows of `window` consecutive words of one text: its words are
  // the word numbers first..last (a text shorter than a window is one
  // window); its entries, sorted, lie in that range. Every window adds 1
  // to the count of each item it holds and of each pair of them.
  void AddWindows(std::span<const Entry> sortedEntries, uint32_t first, uint32_t last, uint32_t window);

  // Bytes held by the counts.
  uint64_t MemoryBytes() const { return cellCount_ * sizeof(int64_t); }

 private:
  std::size_t Slot(int i, int j) const {
    if (i > j) std::swap(i, j);
    return static_cast<std::size_t>(rowStart_[static_cast<std::size_t>(i)] + j);
  }
  int n_ = 0;
  // The counts live in one block of huge pages where the system offers
  // them: at 5,000 items the block is 100 MB, and touching it page by page
  // costs more than the counting.
  // cell (i, j), i <= j, is cells_[rowStart_[i] + j].
  std::vector<int64_t> rowStart_;
  HugePageArray<int64_t> cells_;
  std::size_t cellCount_ = 0;
};

// "Same case" units gathered in batches and added item by item: all the
// pairs of one item go into its row of the counts at once, so the row stays
// in the cache instead of every pair of a case touching a row of its own.
// The counts are those of AddDistinctItems on each unit.
class DistinctItemBatches {
 public:
  explicit DistinctItemBatches(PairCounts& counts, std::size_t batchEntries = std::size_t{1} << 18)
      : counts_(counts), batchEntries_(batchEntries) {}
  ~DistinctItemBatches() = default;
  DistinctItemBatches(const DistinctItemBatches&) = delete;
  DistinctItemBatches& operator=(const DistinctItemBatches&) = delete;

  // One unit's distinct items, ascending; the batch is added once it holds
  // batchEntries items.
  void AddUnit(std::span<const int> items);
  // Adds what the batch holds.
  void Flush();

 private:
  PairCounts& counts_;
  std::size_t batchEntries_;
  std::vector<int> items_;             // the units' items, unit after unit
  std::vector<std::size_t> unitEnd_;   // where each unit's items end in items_
  std::vector<std::size_t> byItem_;    // positions in items_, grouped by item
  std::vector<std::size_t> itemStart_; // item i's positions: byItem_[itemStart_[i] .. itemStart_[i + 1])
};

// The coefficients of `ClusterCoefficient` that the co-occurrence counts
// give (4, the frequency-based one, is computed elsewhere).
enum class FirstOrderCoefficient : int { Jaccard = 1, Sorensen = 2, AdjustedPhi = 3, Inclusion = 5 };

// The smaller of a and b (b when they are equal).
double MinDouble(double a, double b);

// The similarity of a pair from its 2 x 2 table over N units (the valid
// cases), by coefficient (1, 2, 3 or 5); variant 2 gives the probabilistic
// form of Jaccard and Sorensen (other coefficients ignore it). Never NaN or
// infinite: a zero denominator gives 0, and in the probabilistic form an
// expected value that cannot be computed, or of 1, gives the value of
// independence (1/3 for Jaccard, 0.5 for Sorensen).
double CooccurrenceCoefficient(int coefficient, int variant, int64_t a, int64_t b, int64_t c, int64_t d,
                               int64_t N);

// The coefficient of a run over its counts.
struct CoefficientRule {
  int coefficient = 1;  // `ClusterCoefficient`: 1, 2, 3 or 5
  int variant = 1;      // `ClusterVariant`
  int64_t N = 0;        // the number of valid cases
  // The coefficient of items p <> q, with a := their count.
  double Cell(const PairCounts& counts, int p, int q, int64_t& a) const {
    a = counts.Get(p, q);
    const int64_t b = counts.Get(p, p) - a;
    const int64_t c = counts.Get(q, q) - a;
    return CooccurrenceCoefficient(coefficient, variant, a, b, c, N - a - b - c, N);
  }
};

// The cases of the store by record number, each with its keyword rows, for
// visit. Stop is polled at every case; progress (the share of case and
// keyword records walked) and events come every 50 records through pump.
// False when stopped.
using CaseVisitor = std::function<void(uint32_t caseIndex, std::span<const KeywordRow> rows)>;
bool WalkCasesWithProgress(const CaseRecordStore& store, EventPump& pump, const CaseVisitor& visit);

// AccumulateCooccurrences: each case's entries (itemOf[keyword id], 0 for a
// keyword that is no item) paired by the unit into counts ("Same case": its
// distinct items; any other unit: the entries of one text variable at most
// maxDistance unit numbers apart). Finish adds what is still batched.
class CooccurrenceAccumulator {
 public:
  CooccurrenceAccumulator(std::span<const int32_t> itemOf, OccurrenceUnit unit, uint32_t maxDistance,
                          PairCounts& counts)
      : itemOf_(itemOf), unit_(unit), maxDistance_(maxDistance), counts_(counts), batches_(counts) {}
  void AddCase(std::span<const KeywordRow> rows);
  void Finish() { batches_.Flush(); }

 private:
  std::span<const int32_t> itemOf_;
  OccurrenceUnit unit_;
  uint32_t maxDistance_;
  PairCounts& counts_;
  DistinctItemBatches batches_;
  std::vector<int> caseItems_;
  std::vector<PairCounts::Entry> entries_;
};

// The 2 x 2 tables of units smaller than a document, for the coefficients
// that read d (the adjusted phi, the probabilistic Jaccard and Sorensen):
// a, b and c count units (paragraphs, sentences, sections, or windows of
// `window` consecutive words of a text) and N is the number of units that
// hold a word, from the store's units per text variable. Needs
// store.HasUnitCounts().
class UnitTableAccumulator {
 public:
  UnitTableAccumulator(const CaseRecordStore& store, std::span<const int32_t> itemOf, OccurrenceUnit unit,
                       uint32_t window, PairCounts& counts)
      : store_(store), itemOf_(itemOf), unit_(unit), window_(std::max<uint32_t>(window, 1)), counts_(counts) {}
  void AddCase(uint32_t caseIndex, std::span<const KeywordRow> rows);
  // N: the units of the cases added so far.
  int64_t Units() const { return units_; }

 private:
  const CaseRecordStore& store_;
  std::span<const int32_t> itemOf_;
  OccurrenceUnit unit_;
  uint32_t window_;
  PairCounts& counts_;
  int64_t units_ = 0;
  std::vector<PairCounts::Entry> entries_;
};

// Whether a run of that coefficient and variant over that unit counts its
// pairs by UnitTableAccumulator.
bool CountsUnitTables(int coefficient, int variant, OccurrenceUnit unit);

// The walk of a keyword run: every case's pairs counted. False when stopped.
bool WalkCooccurrences(const CaseRecordStore& store, std::span<const int32_t> itemOf, OccurrenceUnit unit,
                       uint32_t maxDistance, PairCounts& counts, EventPump& pump);

// The coefficient pass: an n x n matrix holding each item's own count on
// the diagonal and the rule's coefficient of every other cell, in single
// precision. Progress and events every 10 rows through pump.
SingleMatrix FirstOrderSimilarity(const PairCounts& counts, const CoefficientRule& rule, EventPump& pump);

}  // namespace lexi
