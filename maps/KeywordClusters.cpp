#include "maps/KeywordClusters.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/EventPump.h"
#include "engine/UiHelpers.h"
#include "maps/ClusterWorkFiles.h"
#include "platform/AtomicFile.h"

namespace lexi {

namespace keyword_clusters_detail {

// A run refused or failed: its message is shown after the clean-up.
class RunRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The steps of one keyword run, in the order the run takes them.
class KeywordRun {
 public:
  KeywordRun(const KeywordClusterInput& in, KeywordClusterResult& result, FastStringList& items)
      : in_(in),
        state_(*in.State),
        ui_(*in.Ui),
        pump_(ui_),
        result_(result),
        ClusterItems(items),
        coefficient_(in.Options->Coefficient + 1),
        variant_(in.ClusterVariant),
        N_(in.State->ValidCaseCount) {}

  // The whole run up to the work files; false when stopped in the walk.
  // Throws RunRefused (or any other failure) with the message to show.
  bool Execute() {
    CheckCoefficient();
    SelectItems();
    CheckRecords();
    if (!WalkRecords()) return false;
    CoefficientPass();
    WriteWorkFiles();
    state_.ClusteringDone = true;
    result_.MapOutdated = true;
    HideStopButton(ui_);
    return true;
  }

 private:
  void CheckCoefficient() const {
    const int c = coefficient_;
    if (c != 1 && c != 2 && c != 3 && c != 5)
      throw RunRefused("This coefficient is not available for clustering keywords by co-occurrence.");
  }

  // Every keyword found in at least one case, in byte order, with its
  // number of cases in slot 1. Too many are refused before anything is
  // allocated.
  void SelectItems() {
    const FastStringList& keywords = state_.KeywordFreqList;
    int n = 0;
    for (int i = 0; i < keywords.Count(); ++i)
      if (keywords.GetValue(i, 2) > 0) ++n;
    if (n > kMaxClusterItems)
      throw RunRefused("Too many keywords to cluster: " + std::to_string(n) + " keywords occur in the cases, " +
                       "and at most 5,000 can be clustered. Reduce the keyword list and try again.");
    ClusterItems.Clear();
    ClusterItems.SetSorted(true);
    ClusterItems.BeginCounting();
    for (int i = 0; i < keywords.Count(); ++i) {
      const double cases = keywords.GetValue(i, 2);
      if (cases > 0) ClusterItems.AddCount(keywords.Strings(i), 0, cases);
    }
    ClusterItems.EndCounting();
    n_ = ClusterItems.Count();
  }

  // The records must exist and carry the unit chosen now: a change of the
  // unit asks for a recount, and records of another unit would pair the
  // wrong entries.
  void CheckRecords() {
    if (n_ == 0) return;
    const char* recount =
        "The keyword records of the last word count were made for another co-occurrence unit. "
        "Please recount the words before clustering.";
    if (!state_.CaseRecords)
      throw RunRefused("The last word count kept no keyword records per case. "
                       "Please recount the words with crosstab and clustering enabled.");
    OccurrenceUnit wanted = OccurrenceUnitFromItem(in_.Options->OccIndicator);
    if (wanted == OccurrenceUnit::None) wanted = OccurrenceUnit::SameCase;
    if (state_.CaseRecords->GetLayout().unit != wanted) throw RunRefused(recount);
    unit_ = wanted;
  }

  // The records case by case, by record number; each case's entry pairs go
  // into the counts (AccumulateCooccurrences). False when stopped.
  bool WalkRecords() {
    result_.Counts = PairCounts(n_);
    if (n_ == 0) return !ui_.StopRequested();
    const CaseRecordStore& store = *state_.CaseRecords;
    // Keyword ids to item numbers, once per run (0: not an item).
    std::vector<int32_t> itemOf =
        store.KeywordPositions([&](std::string_view w) { return ClusterItems.IndexOf(w); });
    for (int32_t& item : itemOf) item += 1;
    maxDistance_ = unit_ == OccurrenceUnit::WindowOfWords
                       ? static_cast<uint32_t>(std::max(in_.Options->WindowWord - 1, 0))
                       : 0;
    const double records = static_cast<double>(store.RowCount() + store.CaseCount());
    const double step = records > 0 ? 100.0 / records : 0;
    uint64_t walked = 0, nextPoint = kRecordsPerPoint;
    bool stopped = false;
    store.ForEachCase(
        [&](uint32_t, std::span<const KeywordRow> rows) {
          if (ui_.StopRequested()) return !(stopped = true);
          AccumulateCooccurrences(rows, itemOf);
          walked += 1 + rows.size();
          if (walked >= nextPoint) {
            nextPoint = walked - walked % kRecordsPerPoint + kRecordsPerPoint;
            const double percent = static_cast<double>(walked) * step;
            if (pump_.Point([&] { ShowProgress(ui_, percent); })) return !(stopped = true);
          }
          return true;
        },
        CaseRecordStore::CaseOrder::RecordNumber);
    return !stopped && !ui_.StopRequested();
  }

  void AccumulateCooccurrences(std::span<const KeywordRow> rows, const std::vector<int32_t>& itemOf) {
    if (unit_ == OccurrenceUnit::SameCase) {
      // Each item once per case, whatever the number of its records.
      caseItems_.clear();
      for (const KeywordRow& r : rows)
        if (const int item = itemOf[r.keyword]; item > 0) caseItems_.push_back(item);
      std::sort(caseItems_.begin(), caseItems_.end());
      caseItems_.erase(std::unique(caseItems_.begin(), caseItems_.end()), caseItems_.end());
      result_.Counts.AddDistinctItems(caseItems_);
      return;
    }
    entries_.clear();
    for (const KeywordRow& r : rows)
      if (const int item = itemOf[r.keyword]; item > 0) entries_.push_back({r.textVar, r.unit, item});
    std::sort(entries_.begin(), entries_.end());
    result_.Counts.AddEntryPairs(entries_, maxDistance_);
  }

  // The coefficient of cell (p, Z), p <> Z, with the pair's count.
  double Coefficient(int p, int Z, int64_t& a) const {
    a = result_.Counts.Get(p, Z);
    const int64_t b = own_[static_cast<size_t>(p)] - a;
    const int64_t c = own_[static_cast<size_t>(Z)] - a;
    const int64_t d = N_ - a - b - c;
    return CooccurrenceCoefficient(coefficient_, variant_, a, b, c, d, N_);
  }

  void CoefficientPass() {
    own_.assign(static_cast<size_t>(n_) + 1, 0);
    for (int i = 1; i <= n_; ++i) own_[static_cast<size_t>(i)] = result_.Counts.Get(i, i);
    result_.SimilarityMatrix = SingleMatrix(n_, n_);
    SingleMatrix& m = result_.SimilarityMatrix;
    for (int p = 1; p <= n_; ++p) {
      float* row = m.RowCells(p);
      for (int Z = 1; Z <= n_; ++Z) {
        int64_t a = 0;
        row[Z - 1] = static_cast<float>(Z == p ? static_cast<double>(own_[static_cast<size_t>(p)])
                                                : Coefficient(p, Z, a));
      }
      if (p % 10 == 0) {
        const double percent = p * 100.0 / n_;
        pump_.Point([&] { ShowProgress(ui_, percent); });
      }
    }
  }

  // Both files are written whole, then put in place: a failure leaves the
  // previous pair.
  void WriteWorkFiles() {
    std::vector<std::string> names = ClusterItems.Lines();
    SetInfoText(ui_, "Storing matrix");
    ui_.ProcessEvents();
    AtomicFileWriter cross(in_.TempFolder / kCrossFileName);
    WriteItemHeader(cross, names);
    WriteKeywordCrossCells(cross, n_, [&](int i, int j, int64_t& a, double& s) {
      if (i == j) {
        a = own_[static_cast<size_t>(i)];
        s = 1;
      } else {
        s = Coefficient(i, j, a);
      }
    });
    SetInfoText(ui_, "Save map list");
    ui_.ProcessEvents();
    AtomicFileWriter map(in_.TempFolder / kMapFileName);
    WriteItemHeader(map, names);
    WriteMapDissimilarities(map, result_.SimilarityMatrix, n_);
    cross.Commit();
    map.Commit();
    result_.ItemNames = std::move(names);
    result_.ItemValues.clear();
    for (int i = 0; i < n_; ++i) result_.ItemValues.push_back(ClusterItems.GetValue(i, 1));
  }

  static constexpr uint64_t kRecordsPerPoint = 50;

  const KeywordClusterInput& in_;
  RunState& state_;
  UiServices& ui_;
  EventPump pump_;
  KeywordClusterResult& result_;
  FastStringList& ClusterItems;
  const int coefficient_;
  const int variant_;
  const int64_t N_;
  int n_ = 0;
  OccurrenceUnit unit_ = OccurrenceUnit::SameCase;
  uint32_t maxDistance_ = 0;
  std::vector<int64_t> own_;  // each item's own count, 1-based
  std::vector<int> caseItems_;
  std::vector<PairCounts::Entry> entries_;
};

// End of every run: Stop hidden, texts cleared, the work objects of an
// unfinished run freed, the names handed to the window by value, the meter
// hidden.
void FinishRun(UiServices& ui, KeywordClusterResult& result, FastStringList& items) {
  HideStopButton(ui);
  SetInfoText(ui, "");
  if (result.outcome != KeywordClusterResult::Outcome::Completed) {
    result.ItemNames.clear();
    result.ItemValues.clear();
    result.Counts = PairCounts();
    result.SimilarityMatrix = SingleMatrix();
  }
  items.SortByValue(1, false);
  result.WordList = items.Lines();
  items.Clear();
  ShowProgress(ui, 0);
}

}  // namespace keyword_clusters_detail

KeywordClusterResult ComputeKeywordClusters(const KeywordClusterInput& in) {
  using keyword_clusters_detail::KeywordRun;
  using Outcome = KeywordClusterResult::Outcome;
  KeywordClusterResult result;
  UiServices& ui = *in.Ui;
  SetStopRequested(ui, false);
  if (in.State->KeywordFreqList.Empty()) return result;
  ShowStopButton(ui);
  SetInfoText(ui, "Computing similarity matrix");
  ShowProgress(ui, 1);
  ui.ProcessEvents();
  if (in.Teststat) in.Teststat->DropLeadingZero = false;

  FastStringList ClusterItems;
  std::optional<std::string> error;
  try {
    KeywordRun run(in, result, ClusterItems);
    result.outcome = run.Execute() ? Outcome::Completed : Outcome::Stopped;
  } catch (const std::bad_alloc&) {
    result.outcome = Outcome::Failed;
    error = "Not enough memory to compute the similarity matrix.";
  } catch (const std::exception& e) {
    result.outcome = Outcome::Failed;
    error = e.what();
  }
  keyword_clusters_detail::FinishRun(ui, result, ClusterItems);
  if (error) ShowErrorBox(ui, *error);
  return result;
}

}  // namespace lexi
