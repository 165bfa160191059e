#pragma once
// Keyword clustering, first part: the similarity of the keywords of the last
// word count, from how often they occur together in a co-occurrence unit
// (the case, the document, the paragraph, the sentence, a user-defined
// section or a window of words), their agglomerative clustering, and the
// work files in the temporary folder.
//
// The run walks the per-case keyword records by record number, counts every
// pair of items that share a unit (exact 64-bit counts), turns the counts
// into the chosen coefficient (single-precision cells, the diagonal holding
// each item's own count), and writes both files whole, each renamed over its
// previous version only when complete. A stop during the walk writes
// nothing and leaves `ClusteringDone` as it was.
//
// Units:
//   - "Same case": each item counts once per case, whatever the number of
//     its records (text variables) in the case; its own count is then the
//     number of cases holding it;
//   - the other units pair the entries of one text variable only: the units
//     are numbered per case across its text variables, so the last unit of
//     one text and the first of the next share a number, and a window of
//     words never spans two texts. "Window of n words" pairs occurrences at
//     most n - 1 word numbers apart; the others pair entries of one unit.
//
// The run talks to the user only through the services it is given: the
// dendrogram window routes the texts and the progress meter to its own
// information panel.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/Matrices.h"
#include "engine/Probability.h"
#include "engine/RunState.h"
#include "engine/UiServices.h"
#include "maps/Agglomeration.h"
#include "maps/Cooccurrence.h"

namespace lexi {

// The window refuses keyword clustering above this many keywords; the run
// refuses more items before it allocates anything.
inline constexpr int kMaxClusterItems = 5000;

// What a keyword run reads.
struct KeywordClusterInput {
  // `KeywordFreqList`, `ValidCaseCount` and `CaseRecords` are read;
  // `ClusteringDone` is set by a completed run.
  RunState* State = nullptr;
  // `OccIndicator`, `WindowWord` and `Coefficient` (`ClusterCoefficient` =
  // Coefficient + 1).
  const AnalysisOptions* Options = nullptr;
  // `ClusterVariant`: 2 for the probabilistic Jaccard and Sorensen and the
  // second order's 2x - 1, else 1.
  int ClusterVariant = 1;
  // Keyword runs: the second-order similarity (the cosine of the items'
  // profiles of first-order coefficients) in place of the first order.
  bool SecondOrder = false;
  // Where "CROSS.DAT" and "DATA.MAP" are written.
  std::filesystem::path TempFolder;
  // Its DropLeadingZero is switched off by the run (and stays off).
  TeststatState* Teststat = nullptr;
  // Texts (`SetInfoText`), progress, Stop and events of the run.
  UiServices* Ui = nullptr;
};

struct KeywordClusterResult {
  enum class Outcome {
    Nothing,    // the keyword list is empty
    Completed,  // files written, ClusteringDone set
    Stopped,    // stopped during the walk: nothing written
    Failed,     // refused or failed: the message was shown after the clean-up
  };
  Outcome outcome = Outcome::Nothing;

  // After a completed run, for the dendrogram window (no view parses the
  // work files): the items in item order, each with its selection value
  // (keywords: number of cases, or frequency for coefficient 4; cases: the
  // word total), the keywords' co-occurrence counts (none for cases), and
  // the similarity matrix (keywords: coefficients off the diagonal, each
  // item's own count on it; cases: cosines, 1 on the diagonal). Empty after
  // any other outcome.
  std::vector<std::string> ItemNames;
  std::vector<double> ItemValues;
  PairCounts Counts;
  SingleMatrix SimilarityMatrix;
  // The rule a first-order keyword run turned its counts into coefficients
  // with: a pair's coefficient in double precision, as the co-occurrence
  // work file holds it.
  CoefficientRule Rule;
  // The agglomeration, largest similarity first, and its leaf order.
  ClusterSteps Steps;
  std::vector<int> LeafOrder;
  // A completed run marks the 2-D map as not computed.
  bool MapOutdated = false;

  // After every run: the item names by selection value descending, ties by
  // text, for `TheWordList`; `CoocGrid` gets as many rows.
  std::vector<std::string> WordList;
};

// The work files, in the temporary folder. A completed run rewrites all of
// them, the text dendrograms included; a run that fails or stops leaves
// every one as it was.
inline constexpr std::string_view kCrossFileName = "CROSS.DAT";
inline constexpr std::string_view kMapFileName = "DATA.MAP";
inline constexpr std::string_view kClusterFileName = "DATA.CLU";
inline constexpr std::string_view kStepFileName = "LEXITUNE.CL3";

// The keyword run, first or second order, for every coefficient: the
// similarity matrix, its agglomeration (largest first) and every work file.
// Coefficient 4 is the cosine of the items' frequencies (FrequencyCosine.h);
// its items are the keywords with a frequency above 0.
// A completed run sets `ClusterCount` when it is 0 (DefaultClusterCount)
// and replaces `ClusterStepLines` with the lines of the step file.
KeywordClusterResult ComputeKeywordClusters(const KeywordClusterInput& input);

}  // namespace lexi
