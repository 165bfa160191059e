#include "maps/Cooccurrence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/UiHelpers.h"

namespace lexi {

PairCounts::PairCounts(int n) : n_(n > 0 ? n : 0) {
  // Row i holds columns i..n: it starts where rows 1..i - 1 end, shifted
  // back by i so that column j lands at rowStart_[i] + j.
  rowStart_.assign(static_cast<std::size_t>(n_) + 1, 0);
  int64_t used = 0;
  for (int i = 1; i <= n_; ++i) {
    rowStart_[static_cast<std::size_t>(i)] = used - i;
    used += n_ - i + 1;
  }
  cellCount_ = static_cast<std::size_t>(used);
  if (cellCount_ == 0) return;
  cells_ = MakeHugePageArray<int64_t>(cellCount_);
  std::memset(cells_.get(), 0, cellCount_ * sizeof(int64_t));
}

void PairCounts::AddDistinctItems(std::span<const int> items) {
  int64_t* cells = cells_.get();
  for (std::size_t x = 0; x < items.size(); ++x) {
    int64_t* row = cells + rowStart_[static_cast<std::size_t>(items[x])];
    for (std::size_t y = x; y < items.size(); ++y) ++row[items[y]];
  }
}

void DistinctItemBatches::AddUnit(std::span<const int> items) {
  if (items.empty()) return;
  items_.insert(items_.end(), items.begin(), items.end());
  unitEnd_.push_back(items_.size());
  if (items_.size() >= batchEntries_) Flush();
}

void DistinctItemBatches::Flush() {
  if (items_.empty()) return;
  const int n = counts_.ItemCount();
  // Each position's unit end, then the positions grouped by item (a counting
  // sort: within an item, positions stay in unit order).
  std::vector<std::size_t> endOf(items_.size());
  std::size_t begin = 0;
  for (const std::size_t end : unitEnd_) {
    for (std::size_t k = begin; k < end; ++k) endOf[k] = end;
    begin = end;
  }
  itemStart_.assign(static_cast<std::size_t>(n) + 2, 0);
  for (const int item : items_) ++itemStart_[static_cast<std::size_t>(item) + 1];
  for (std::size_t i = 1; i < itemStart_.size(); ++i) itemStart_[i] += itemStart_[i - 1];
  byItem_.resize(items_.size());
  std::vector<std::size_t> fill(itemStart_.begin(), itemStart_.end() - 1);
  for (std::size_t k = 0; k < items_.size(); ++k) byItem_[fill[static_cast<std::size_t>(items_[k])]++] = k;
  // Item by item: its own count and its pairs with the items after it in
  // each of its units (the items of a unit are ascending).
  for (int item = 1; item <= n; ++item) {
    const std::size_t first = itemStart_[static_cast<std::size_t>(item)];
    const std::size_t last = itemStart_[static_cast<std::size_t>(item) + 1];
    if (first == last) continue;
    counts_.Add(item, item, static_cast<int64_t>(last - first));
    for (std::size_t p = first; p < last; ++p) {
      const std::size_t at = byItem_[p];
      for (std::size_t k = at + 1; k < endOf[at]; ++k) counts_.Add(item, items_[k]);
    }
  }
  items_.clear();
  unitEnd_.clear();
}

void PairCounts::AddEntryPairs(std::span<const Entry> entries, uint32_t maxDistance) {
  // The entries are sorted by text variable and unit: the partners of entry
  // x within the window follow it directly, so the pass costs the entries
  // times the entries of a window, never the square of a case's entries.
  for (std::size_t x = 0; x < entries.size(); ++x) {
    const Entry& e = entries[x];
    Add(e.item, e.item);
    for (std::size_t y = x + 1; y < entries.size(); ++y) {
      const Entry& f = entries[y];
      if (f.textVar != e.textVar || f.unit - e.unit > maxDistance) break;
      Add(e.item, f.item, e.item == f.item ? 2 : 1);
    }
  }
}

void PairCounts::AddWindows(std::span<const Entry> entries, uint32_t first, uint32_t last, uint32_t window) {
  if (entries.empty()) return;
  // Windows start at first..lastStart; the windows holding an entry at q
  // start at q - window + 1..q. Between two changes of what the window
  // holds, every window holds the same items: each such run of windows
  // adds its length once.
  const uint32_t lastStart = last >= first + window - 1 ? last - window + 1 : first;
  struct Event {
    uint32_t at;
    int item;
    int change;
  };
  std::vector<Event> events;
  events.reserve(entries.size() * 2);
  for (const Entry& e : entries) {
    const uint32_t from = e.unit >= first + window - 1 ? e.unit - window + 1 : first;
    const uint32_t to = std::min(e.unit, lastStart);
    events.push_back({from, e.item, 1});
    events.push_back({to + 1, e.item, -1});
  }
  std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.at < y.at; });
  std::vector<std::pair<int, int>> held;  // item, its entries in the window; by item
  for (size_t k = 0; k < events.size();) {
    const uint32_t at = events[k].at;
    for (; k < events.size() && events[k].at == at; ++k) {
      const Event& ev = events[k];
      auto it = std::lower_bound(held.begin(), held.end(), ev.item,
                                 [](const std::pair<int, int>& h, int item) { return h.first < item; });
      if (it == held.end() || it->first != ev.item) it = held.insert(it, {ev.item, 0});
      it->second += ev.change;
      if (it->second == 0) held.erase(it);
    }
    if (k == events.size() || held.empty()) continue;
    const int64_t length = events[k].at - at;
    for (size_t x = 0; x < held.size(); ++x)
      for (size_t y = x; y < held.size(); ++y) Add(held[x].first, held[y].first, length);
  }
}

double MinDouble(double a, double b) { return a < b ? a : b; }

namespace cooc_detail {

// a / denominator, 0 when the denominator is 0.
double Ratio(double a, double denominator) { return denominator == 0 ? 0.0 : a / denominator; }

// (s - E) / (1 - E) over the expected value E of the pair under
// independence, then rescaled: Jaccard (t + 0.5) / 3 x 2, Sorensen (t + 1) / 2.
double Probabilistic(bool sorensen, double s, double a, double b, double c, double d, double N) {
  const double ea = (a + b) / N * ((a + c) / N);
  const double eb = (a + b) / N * ((b + d) / N);
  const double ec = (c + d) / N * ((a + c) / N);
  const double numerator = sorensen ? 2 * ea : ea;
  const double denominator = numerator + eb + ec;
  double t = 0;
  if (N > 0 && denominator != 0 && ea + eb + ec != 0) {
    const double expected = numerator / denominator;
    if (std::isfinite(expected) && 1 - expected != 0) t = (s - expected) / (1 - expected);
  }
  if (!std::isfinite(t)) t = 0;
  return sorensen ? (t + 1) / 2 : (t + 0.5) / 3 * 2;
}

}  // namespace cooc_detail

double CooccurrenceCoefficient(int coefficient, int variant, int64_t ai, int64_t bi, int64_t ci, int64_t di,
                               int64_t Ni) {
  const double a = static_cast<double>(ai), b = static_cast<double>(bi), c = static_cast<double>(ci),
               d = static_cast<double>(di), N = static_cast<double>(Ni);
  double s = 0;
  switch (static_cast<FirstOrderCoefficient>(coefficient)) {
    case FirstOrderCoefficient::Jaccard:
      s = cooc_detail::Ratio(a, a + b + c);
      break;
    case FirstOrderCoefficient::Sorensen:
      s = cooc_detail::Ratio(2 * a, 2 * a + b + c);
      break;
    case FirstOrderCoefficient::AdjustedPhi: {
      const double product = (a + b) * (a + c) * (b + d) * (c + d);
      s = product > 0 ? ((a * d - b * c) / std::sqrt(product) + 1) / 2 : 0.0;
      break;
    }
    case FirstOrderCoefficient::Inclusion:
      s = cooc_detail::Ratio(a, MinDouble(a + b, a + c));
      break;
  }
  if (variant == 2 && (coefficient == 1 || coefficient == 2))
    s = cooc_detail::Probabilistic(coefficient == 2, s, a, b, c, d, N);
  return std::isfinite(s) ? s : 0.0;
}

bool WalkCasesWithProgress(const CaseRecordStore& store, EventPump& pump, const CaseVisitor& visit) {
  constexpr uint64_t kRecordsPerPoint = 50;
  UiServices& ui = pump.Ui();
  // Every case row and keyword row is a record of the progress.
  const double records = static_cast<double>(store.RowCount() + store.CaseCount());
  const double step = records > 0 ? 100.0 / records : 0;
  uint64_t walked = 0, nextPoint = kRecordsPerPoint;
  bool stopped = false;
  store.ForEachCase(
      [&](uint32_t caseIndex, std::span<const KeywordRow> rows) {
        if (ui.StopRequested()) return !(stopped = true);
        visit(caseIndex, rows);
        walked += 1 + rows.size();
        if (walked >= nextPoint) {
          nextPoint = walked - walked % kRecordsPerPoint + kRecordsPerPoint;
          const double percent = static_cast<double>(walked) * step;
          if (pump.Point([&] { ShowProgress(ui, percent); })) return !(stopped = true);
        }
        return true;
      },
      CaseRecordStore::CaseOrder::RecordNumber);
  return !stopped && !ui.StopRequested();
}

void CooccurrenceAccumulator::AddCase(std::span<const KeywordRow> rows) {
  if (unit_ == OccurrenceUnit::SameCase) {
    // Each item once per case, whatever the number of its records.
    caseItems_.clear();
    for (const KeywordRow& r : rows)
      if (const int item = itemOf_[r.keyword]; item > 0) caseItems_.push_back(item);
    std::sort(caseItems_.begin(), caseItems_.end());
    caseItems_.erase(std::unique(caseItems_.begin(), caseItems_.end()), caseItems_.end());
    batches_.AddUnit(caseItems_);
    return;
  }
  entries_.clear();
  for (const KeywordRow& r : rows)
    if (const int item = itemOf_[r.keyword]; item > 0) entries_.push_back({r.textVar, r.unit, item});
  std::sort(entries_.begin(), entries_.end());
  counts_.AddEntryPairs(entries_, maxDistance_);
}

bool CountsUnitTables(int coefficient, int variant, OccurrenceUnit unit) {
  const bool readsD = coefficient == 3 || (variant == 2 && (coefficient == 1 || coefficient == 2));
  return readsD && (unit == OccurrenceUnit::SameParagraph || unit == OccurrenceUnit::SameSentence ||
                    unit == OccurrenceUnit::UserSection || unit == OccurrenceUnit::WindowOfWords);
}

void UnitTableAccumulator::AddCase(uint32_t caseIndex, std::span<const KeywordRow> rows) {
  entries_.clear();
  for (const KeywordRow& r : rows)
    if (const int item = itemOf_[r.keyword]; item > 0) entries_.push_back({r.textVar, r.unit, item});
  std::sort(entries_.begin(), entries_.end());
  const int texts = store_.GetLayout().textVarCount;
  const bool windows = unit_ == OccurrenceUnit::WindowOfWords;
  // Word numbers run on through the texts of a case: text t's words follow
  // those of texts 1..t - 1.
  uint32_t wordsBefore = 0;
  size_t at = 0;
  for (int t = 1; t <= texts; ++t) {
    const uint32_t units = store_.TextVarUnits(caseIndex, t);
    const size_t begin = at;
    uint32_t distinct = 0;
    for (uint32_t last = 0; at < entries_.size() && entries_[at].textVar == static_cast<uint32_t>(t); ++at) {
      if (at == begin || entries_[at].unit != last) ++distinct;
      last = entries_[at].unit;
    }
    const std::span<const PairCounts::Entry> text(entries_.data() + begin, at - begin);
    if (!windows) {
      counts_.AddEntryPairs(text, 0);
      units_ += std::max(units, distinct);
      continue;
    }
    // The text's words, widened to hold its entries (a rule's category is
    // counted at the case's last word).
    uint32_t first = wordsBefore + 1, last = wordsBefore + units;
    wordsBefore += units;
    if (!text.empty()) {
      first = std::min(first, text.front().unit);
      last = std::max(last, text.back().unit);
    }
    if (last < first) continue;  // no word, no entry
    units_ += last - first + 1 >= window_ ? last - first + 2 - window_ : 1;
    counts_.AddWindows(text, first, last, window_);
  }
}

bool WalkCooccurrences(const CaseRecordStore& store, std::span<const int32_t> itemOf, OccurrenceUnit unit,
                       uint32_t maxDistance, PairCounts& counts, EventPump& pump) {
  CooccurrenceAccumulator pairs(itemOf, unit, maxDistance, counts);
  if (!WalkCasesWithProgress(store, pump, [&](uint32_t, std::span<const KeywordRow> rows) { pairs.AddCase(rows); }))
    return false;
  pairs.Finish();
  return true;
}

SingleMatrix FirstOrderSimilarity(const PairCounts& counts, const CoefficientRule& rule, EventPump& pump) {
  const int n = counts.ItemCount();
  SingleMatrix m(n, n);
  // Rows in blocks, column by column: the counts of a column's cells left
  // of the diagonal lie side by side in one row of the triangle, so the
  // block reads them together instead of one row of the triangle per cell.
  constexpr int kBlock = 32;
  float* rows[kBlock];
  for (int p0 = 1; p0 <= n; p0 += kBlock) {
    const int p1 = std::min(n, p0 + kBlock - 1);
    for (int p = p0; p <= p1; ++p) rows[p - p0] = m.RowCells(p);
    for (int q = 1; q <= n; ++q)
      for (int p = p0; p <= p1; ++p) {
        int64_t a = 0;
        rows[p - p0][q - 1] =
            static_cast<float>(q == p ? static_cast<double>(counts.Get(p, p)) : rule.Cell(counts, p, q, a));
      }
    for (int p = p0; p <= p1; ++p)
      if (p % 10 == 0) {
        const double percent = p * 100.0 / n;
        pump.Point([&] { ShowProgress(pump.Ui(), percent); });
      }
  }
  return m;
}

}  // namespace lexi
