/*
 * Runs the shared frame of a clustering pass and the completion of a finished one. RunClustering
 * guards the pass, shows Stop and the meter, and calls the supplied body inside a try block. It
 * then always calls FinishRun, so the interface and any partial results are reset whether the body
 * completed, stopped or threw; the error box appears only after that clean-up.
 * CompleteClusteringRun, once the similarity matrix is filled, agglomerates while polling Stop,
 * orders the leaves, and writes and commits every work file as one set. Only after that does it
 * update the run state and the result.
 */
#include "maps/ClusterRun.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/UiHelpers.h"
#include "maps/ClusterWorkFiles.h"
#include "maps/TextDendrogram.h"

namespace lexi {

namespace cluster_run_detail {

// End of every run: Stop hidden, texts cleared, the work objects of an
// unfinished run freed, the names handed to the window by value, the meter
// hidden.
void FinishRun(UiServices& ui, KeywordClusterResult& result, FastStringList& items, WordListOrder order) {
  HideStopButton(ui);
  SetInfoText(ui, "");
  // A stopped or failed run keeps none of its partial matrices or steps, so the window never shows
  // half a clustering.
  if (result.outcome != KeywordClusterResult::Outcome::Completed) {
    result.ItemNames.clear();
    result.ItemValues.clear();
    result.Counts = PairCounts();
    result.SimilarityMatrix = SingleMatrix();
    result.Steps = ClusterSteps();
    result.LeafOrder.clear();
  }
  if (order == WordListOrder::ByName) {
    // std::sort compares the strings byte by byte, so upper-case names come before lower-case
    // ones.
    result.WordList = items.Lines();
    std::sort(result.WordList.begin(), result.WordList.end());
  } else {
    items.SortByValue(1, false);
    result.WordList = items.Lines();
  }
  // The item list is emptied here because its lines now live in WordList.
  items.Clear();
  ShowProgress(ui, 0);
}

}  // namespace cluster_run_detail

KeywordClusterResult RunClustering(const KeywordClusterInput& in, WordListOrder order, const ClusterRunBody& body) {
  using Outcome = KeywordClusterResult::Outcome;
  KeywordClusterResult result;
  UiServices& ui = *in.Ui;
  const PassRun pass(ui, kClusteringPass);
  // When the pass guard refuses, nothing on screen has changed yet, so the result returns without
  // the clean-up.
  if (!pass) {
    result.outcome = Outcome::Failed;
    return result;
  }
  // An empty keyword list returns the default result before Stop is shown, so FinishRun is not
  // needed.
  if (in.State->KeywordFreqList.Empty()) return result;
  ShowStopButton(ui);
  SetInfoText(ui, "Computing similarity matrix");
  ShowProgress(ui, 1);
  ui.ProcessEvents();
  if (in.Teststat) in.Teststat->DropLeadingZero = false;

  FastStringList ClusterItems;
  std::optional<std::string> error;
  // std::bad_alloc is caught before std::exception, from which it derives, so a memory failure
  // gets its own message. A ClusterRunRefused reaches the second handler and its text is shown.
  try {
    result.outcome = body(result, ClusterItems) ? Outcome::Completed : Outcome::Stopped;
  } catch (const std::bad_alloc&) {
    result.outcome = Outcome::Failed;
    error = "Not enough memory to compute the similarity matrix.";
  } catch (const std::exception& e) {
    result.outcome = Outcome::Failed;
    error = e.what();
  }
  cluster_run_detail::FinishRun(ui, result, ClusterItems, order);
  // The box comes after FinishRun, so Stop and the meter are already hidden while it waits for the
  // user.
  if (error) ShowErrorBox(ui, *error);
  return result;
}

bool CompleteClusteringRun(const KeywordClusterInput& in, EventPump& pump, KeywordClusterResult& result,
                           std::vector<std::string> names,
                           const std::function<void(AtomicFileWriter&)>& crossCells, bool keywordDendrograms) {
  UiServices& ui = *in.Ui;
  RunState& state = *in.State;
  const int n = static_cast<int>(names.size());
  bool stopped = false;
  result.Steps = AgglomerateClusters(result.SimilarityMatrix, n, MergeOrder::LargestFirst, [&](double percent) {
    // The callback only records that Stop was pressed; the steps are discarded once the call
    // returns.
    if (pump.Point([&] { ShowProgress(ui, percent); })) stopped = true;
  });
  if (stopped) return false;
  result.LeafOrder = OrderDendrogramLeaves(result.Steps.Merges, n);

  // Every file is written whole, then all are put in place: a failure
  // leaves the previous set. The files of the clustering first: they are
  // small beside the matrix files.
  const std::filesystem::path& temp = in.TempFolder;
  // Each writer holds its content until CommitWorkFileSet puts it in place, so a throw from any
  // write below leaves the files on disk untouched.
  AtomicFileWriter clusters(temp / kClusterFileName);
  WriteClusterFile(clusters, names, result.Steps, result.LeafOrder);
  // Every coefficient's values lie in [0, 1]: a step value never reads
  // above 1.0.
  std::vector<std::string> stepLines = ClusterStepTexts(result.Steps, names, false);
  AtomicFileWriter stepFile(temp / kStepFileName);
  WriteLines(stepFile, stepLines);
  std::optional<AtomicFileWriter> bySteps, byValues;
  if (keywordDendrograms) {
    bySteps.emplace(temp / kStepDendrogramFileName);
    WriteLines(*bySteps, TextDendrogramLines(names, result.Steps, result.LeafOrder, DendrogramColumns::ByStep));
    byValues.emplace(temp / kValueDendrogramFileName);
    WriteLines(*byValues,
               TextDendrogramLines(names, result.Steps, result.LeafOrder, DendrogramColumns::BySimilarity));
  }
  SetInfoText(ui, "Storing matrix");
  ui.ProcessEvents();
  AtomicFileWriter cross(temp / kCrossFileName);
  WriteItemHeader(cross, names);
  crossCells(cross);
  SetInfoText(ui, "Save map list");
  ui.ProcessEvents();
  AtomicFileWriter map(temp / kMapFileName);
  WriteItemHeader(map, names);
  WriteMapDissimilarities(map, result.SimilarityMatrix, n);
  std::vector<AtomicFileWriter*> set{&cross, &map, &clusters, &stepFile};
  if (keywordDendrograms) {
    // Both optionals were emplaced under the same flag, so dereferencing them here is valid.
    set.push_back(&*bySteps);
    set.push_back(&*byValues);
  }
  // If the commit throws, the exception leaves before the state below is set, so ClusteringDone
  // and the step lines remain those of the previous run.
  CommitWorkFileSet(set);
  if (!keywordDendrograms) {
    // The keyword text dendrograms no longer belong to the clustering the
    // window shows.
    std::error_code ignored;
    std::filesystem::remove(temp / kStepDendrogramFileName, ignored);
    std::filesystem::remove(temp / kValueDendrogramFileName, ignored);
  }

  state.ClusteringDone = true;
  // A cluster count already set is kept; only 0 asks for the default derived from the merge
  // values.
  if (state.ClusterCount == 0) state.ClusterCount = DefaultClusterCount(result.Steps.MergeValues, n);
  state.ClusterStepLines = std::move(stepLines);
  result.MapOutdated = true;
  // names is moved last because every file written above still reads it.
  result.ItemNames = std::move(names);
  HideStopButton(ui);
  return true;
}

}  // namespace lexi
