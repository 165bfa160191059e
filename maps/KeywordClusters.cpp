#include "maps/KeywordClusters.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/EventPump.h"
#include "engine/UiHelpers.h"
#include "maps/ClusterWorkFiles.h"
#include "maps/TextDendrogram.h"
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
        rule_{in.Options->Coefficient + 1, in.ClusterVariant, in.State->ValidCaseCount} {}

  // The whole run up to the work files; false when stopped in the walk.
  // Throws RunRefused (or any other failure) with the message to show.
  bool Execute() {
    CheckCoefficient();
    SelectItems();
    CheckRecords();
    if (!WalkRecords()) return false;
    CoefficientPass();
    Agglomerate();
    WriteWorkFiles();
    state_.ClusteringDone = true;
    if (state_.ClusterCount == 0) state_.ClusterCount = DefaultClusterCount(result_.Steps.MergeValues, n_);
    state_.ClusterStepLines = std::move(stepLines_);
    result_.MapOutdated = true;
    HideStopButton(ui_);
    return true;
  }

 private:
  void CheckCoefficient() const {
    const int c = rule_.coefficient;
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
    if (!state_.CaseRecords)
      throw RunRefused("The last word count kept no keyword records per case. "
                       "Please recount the words with crosstab and clustering enabled.");
    OccurrenceUnit wanted = OccurrenceUnitFromItem(in_.Options->OccIndicator);
    if (wanted == OccurrenceUnit::None) wanted = OccurrenceUnit::SameCase;
    if (state_.CaseRecords->GetLayout().unit != wanted)
      throw RunRefused("The keyword records of the last word count were made for another co-occurrence unit. "
                       "Please recount the words before clustering.");
    unit_ = wanted;
  }

  // The records case by case, by record number, their pairs counted
  // (AccumulateCooccurrences). False when stopped.
  bool WalkRecords() {
    result_.Counts = PairCounts(n_);
    if (n_ == 0) return !ui_.StopRequested();
    const CaseRecordStore& store = *state_.CaseRecords;
    // Keyword ids to item numbers, once per run (0: not an item).
    std::vector<int32_t> itemOf =
        store.KeywordPositions([&](std::string_view w) { return ClusterItems.IndexOf(w); });
    for (int32_t& item : itemOf) item += 1;
    const uint32_t maxDistance = unit_ == OccurrenceUnit::WindowOfWords
                                     ? static_cast<uint32_t>(std::max(in_.Options->WindowWord - 1, 0))
                                     : 0;
    return WalkCooccurrences(store, itemOf, unit_, maxDistance, result_.Counts, pump_);
  }

  void CoefficientPass() { result_.SimilarityMatrix = FirstOrderSimilarity(result_.Counts, rule_, pump_); }

  // Keywords merge the largest similarity first.
  void Agglomerate() {
    result_.Steps = AgglomerateClusters(result_.SimilarityMatrix, n_, MergeOrder::LargestFirst, [&](double percent) {
      pump_.Point([&] { ShowProgress(ui_, percent); });
    });
    result_.LeafOrder = OrderDendrogramLeaves(result_.Steps.Merges, n_);
  }

  // Every file is written whole, then all are put in place: a failure
  // leaves the previous set.
  void WriteWorkFiles() {
    std::vector<std::string> names = ClusterItems.Lines();
    // The files of the clustering first: they are small beside the matrix
    // files.
    AtomicFileWriter clusters(in_.TempFolder / kClusterFileName);
    WriteClusterFile(clusters, names, result_.Steps, result_.LeafOrder);
    stepLines_ = ClusterStepTexts(result_.Steps, names, rule_.coefficient == 4);
    AtomicFileWriter stepFile(in_.TempFolder / kStepFileName);
    WriteLines(stepFile, stepLines_);
    AtomicFileWriter bySteps(in_.TempFolder / kStepDendrogramFileName);
    WriteLines(bySteps, TextDendrogramLines(names, result_.Steps, result_.LeafOrder, DendrogramColumns::ByStep));
    AtomicFileWriter byValues(in_.TempFolder / kValueDendrogramFileName);
    WriteLines(byValues,
               TextDendrogramLines(names, result_.Steps, result_.LeafOrder, DendrogramColumns::BySimilarity));
    SetInfoText(ui_, "Storing matrix");
    ui_.ProcessEvents();
    AtomicFileWriter cross(in_.TempFolder / kCrossFileName);
    WriteItemHeader(cross, names);
    WriteKeywordCrossCells(cross, n_, [&](int i, int j, int64_t& a, double& s) {
      if (i == j) {
        a = result_.Counts.Get(i, i);
        s = 1;
      } else {
        s = rule_.Cell(result_.Counts, i, j, a);
      }
    });
    SetInfoText(ui_, "Save map list");
    ui_.ProcessEvents();
    AtomicFileWriter map(in_.TempFolder / kMapFileName);
    WriteItemHeader(map, names);
    WriteMapDissimilarities(map, result_.SimilarityMatrix, n_);
    for (AtomicFileWriter* file : {&cross, &map, &clusters, &stepFile, &bySteps, &byValues}) file->Commit();
    result_.ItemNames = std::move(names);
    result_.ItemValues.clear();
    for (int i = 0; i < n_; ++i) result_.ItemValues.push_back(ClusterItems.GetValue(i, 1));
  }

  const KeywordClusterInput& in_;
  RunState& state_;
  UiServices& ui_;
  EventPump pump_;
  KeywordClusterResult& result_;
  FastStringList& ClusterItems;
  const CoefficientRule rule_;
  int n_ = 0;
  std::vector<std::string> stepLines_;
  OccurrenceUnit unit_ = OccurrenceUnit::SameCase;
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
    result.Steps = ClusterSteps();
    result.LeafOrder.clear();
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
