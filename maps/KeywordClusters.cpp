#include "maps/KeywordClusters.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/EventPump.h"
#include "engine/UiHelpers.h"
#include "maps/ClusterRun.h"
#include "maps/ClusterWorkFiles.h"
#include "maps/FrequencyCosine.h"
#include "maps/SecondOrder.h"
#include "platform/AtomicFile.h"

namespace lexi {

namespace keyword_clusters_detail {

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
        rule_{in.Options->Coefficient + 1, in.ClusterVariant, in.State->ValidCaseCount} {}

  // The whole run up to the work files; false when stopped.
  // Throws ClusterRunRefused (or any other failure) with the message to
  // show.
  bool Execute() {
    CheckCoefficient();
    SelectItems();
    CheckRecords();
    if (!WalkRecords()) return false;
    CoefficientPass();
    if (in_.SecondOrder && !SecondOrderSimilarity(result_.SimilarityMatrix, n_, in_.ClusterVariant, pump_))
      return false;
    result_.ItemValues.clear();
    for (int i = 0; i < n_; ++i) result_.ItemValues.push_back(ClusterItems.GetValue(i, 1));
    return CompleteClusteringRun(in_, pump_, result_, ClusterItems.Lines(),
                                 [&](AtomicFileWriter& cross) { WriteCrossCells(cross); }, true);
  }

 private:
  bool FrequencyCoefficient() const { return rule_.coefficient == 4; }

  void CheckCoefficient() const {
    if (rule_.coefficient < 1 || rule_.coefficient > 5)
      throw ClusterRunRefused("This coefficient is not available for clustering keywords by co-occurrence.");
  }

  // Every keyword found in at least one case (coefficient 4: with a
  // frequency above 0), in byte order, with that value in slot 1. Too many
  // are refused before anything is allocated.
  void SelectItems() {
    const FastStringList& keywords = state_.KeywordFreqList;
    const int slot = FrequencyCoefficient() ? 1 : 2;
    int n = 0;
    for (int i = 0; i < keywords.Count(); ++i)
      if (keywords.GetValue(i, slot) > 0) ++n;
    if (n > kMaxClusterItems)
      throw ClusterRunRefused("Too many keywords to cluster: " + std::to_string(n) +
                              " keywords occur in the cases, " +
                              "and at most 5,000 can be clustered. Reduce the keyword list and try again.");
    ClusterItems.Clear();
    ClusterItems.SetSorted(true);
    ClusterItems.BeginCounting();
    for (int i = 0; i < keywords.Count(); ++i) {
      const double value = keywords.GetValue(i, slot);
      if (value > 0) ClusterItems.AddCount(keywords.Strings(i), 0, value);
    }
    ClusterItems.EndCounting();
    n_ = ClusterItems.Count();
  }

  // The records must exist and carry the unit chosen now: a change of the
  // unit asks for a recount, and records of another unit would pair the
  // wrong entries.
  void CheckRecords() {
    if (n_ == 0) return;
    if (!state_.CaseRecords)
      throw ClusterRunRefused("The last word count kept no keyword records per case. "
                              "Please recount the words with crosstab and clustering enabled.");
    OccurrenceUnit wanted = OccurrenceUnitFromItem(in_.Options->OccIndicator);
    if (wanted == OccurrenceUnit::None) wanted = OccurrenceUnit::SameCase;
    if (state_.CaseRecords->GetLayout().unit != wanted)
      throw ClusterRunRefused(
          "The keyword records of the last word count were made for another co-occurrence unit. "
          "Please recount the words before clustering.");
    unit_ = wanted;
  }

  // The records case by case, by record number, their pairs counted
  // (AccumulateCooccurrences) and, for coefficient 4, their frequency
  // products summed. False when stopped.
  bool WalkRecords() {
    result_.Counts = PairCounts(n_);
    if (n_ == 0) return !ui_.StopRequested();
    const CaseRecordStore& store = *state_.CaseRecords;
    // Keyword ids to item numbers, once per run (0: not an item).
    itemOf_ = store.KeywordPositions([&](std::string_view w) { return ClusterItems.IndexOf(w); });
    for (int32_t& item : itemOf_) item += 1;
    const uint32_t maxDistance = unit_ == OccurrenceUnit::WindowOfWords
                                     ? static_cast<uint32_t>(std::max(in_.Options->WindowWord - 1, 0))
                                     : 0;
    if (store.HasUnitCounts() && CountsUnitTables(rule_.coefficient, rule_.variant, unit_)) {
      // Units smaller than a document: a, b, c and N count units.
      UnitTableAccumulator tables(store, itemOf_, unit_, maxDistance + 1, result_.Counts);
      const bool walked = WalkCasesWithProgress(
          store, pump_, [&](uint32_t caseIndex, std::span<const KeywordRow> rows) { tables.AddCase(caseIndex, rows); });
      rule_.N = tables.Units();
      return walked;
    }
    if (!FrequencyCoefficient()) return WalkCooccurrences(store, itemOf_, unit_, maxDistance, result_.Counts, pump_);
    CooccurrenceAccumulator pairs(itemOf_, unit_, maxDistance, result_.Counts);
    products_.emplace(n_, itemOf_, unit_, maxDistance);
    const bool walked = WalkCasesWithProgress(store, pump_, [&](uint32_t, std::span<const KeywordRow> rows) {
      pairs.AddCase(rows);
      products_->AddCase(rows);
    });
    if (walked) pairs.Finish();
    return walked;
  }

  // The first-order cells; the diagonal holds each item's own count.
  void CoefficientPass() {
    result_.Rule = rule_;
    if (FrequencyCoefficient())
      result_.SimilarityMatrix =
          products_->Matrix([&](int i) { return static_cast<double>(result_.Counts.Get(i, i)); });
    else
      result_.SimilarityMatrix = FirstOrderSimilarity(result_.Counts, rule_, pump_);
  }

  // First order: the pair's count and its coefficient in double; second
  // order: "1" and the cell that the clustering used.
  void WriteCrossCells(AtomicFileWriter& cross) {
    if (in_.SecondOrder) {
      WriteSecondOrderCrossCells(cross, result_.SimilarityMatrix, n_);
      return;
    }
    WriteKeywordCrossCells(cross, n_, [&](int i, int j, int64_t& a, double& s) {
      if (i == j) {
        a = result_.Counts.Get(i, i);
        s = 1;
      } else if (FrequencyCoefficient()) {
        a = result_.Counts.Get(i, j);
        s = products_->Cosine(i, j);
      } else {
        s = rule_.Cell(result_.Counts, i, j, a);
      }
    });
  }

  const KeywordClusterInput& in_;
  RunState& state_;
  UiServices& ui_;
  EventPump pump_;
  KeywordClusterResult& result_;
  FastStringList& ClusterItems;
  CoefficientRule rule_;  // N: the valid cases, or the units (WalkRecords)
  int n_ = 0;
  OccurrenceUnit unit_ = OccurrenceUnit::SameCase;
  std::vector<int32_t> itemOf_;
  std::optional<FrequencyProducts> products_;
};

}  // namespace keyword_clusters_detail

KeywordClusterResult ComputeKeywordClusters(const KeywordClusterInput& in) {
  return RunClustering(in, WordListOrder::ByValueDescending, [&](KeywordClusterResult& result, FastStringList& items) {
    keyword_clusters_detail::KeywordRun run(in, result, items);
    return run.Execute();
  });
}

}  // namespace lexi
