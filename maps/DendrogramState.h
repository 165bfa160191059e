#pragma once
// The dendrogram window without the window: the texts of its boxes, which
// option change invalidates which result, which of keywords and cases may
// be clustered after a count, the proximity matrix read from the last run,
// the cluster membership for k clusters, the dendrogram's title and the
// clusters written as a categorization dictionary.
//
// The window keeps its results only while no option they were made with
// changes. The flags live in two places: `RecountNeeded` and
// `ClusteringDone` in the run's state (the count and the clustering run
// set and clear them), the matrix-read flag and the two map flags here.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/RunState.h"
#include "maps/CaseClusters.h"
#include "maps/HugeArrays.h"
#include "maps/KeywordClusters.h"

namespace lexi {

// ---- The boxes' items ----
const std::array<const char*, 2>& ClusterOrderItems();
const std::array<const char*, 6>& OccurrenceItems();
// The coefficients, item i being `ClusterCoefficient` i + 1.
const std::array<const char*, 5>& CoefficientItems();
const std::array<const char*, 2>& LeavesItems();
inline constexpr std::string_view kNoCaseLabel = "<none>";
inline constexpr int kWindowWordItem = 5;  // "Window of n words"

// ---- State and invalidation ----

// The window's own flags.
struct DendrogramFlags {
  bool MatrixRead = false;     // the proximity matrix is read from the last run
  bool Map2DComputed = false;
  bool Map3DComputed = false;
};

// The option changes that make results stale.
enum class DendrogramChange {
  Occurrence,     // `OccIndicator`
  Coefficient,    // `Coefficient`
  Probabilistic,  // "Probabilistic"
  ClusterOrder,   // `ClusterOrder`
  ClusterWhat,    // `ClusterWord` / `ClusterRecords`
  CaseLabel,      // `VarList`
  Width,          // `WidthDendrogram`
  WindowWord,     // `WindowWord`
  MapOptions,     // tolerance, iterations, seed, start, animation
};

// Clears what the change makes stale. A new co-occurrence unit needs a new
// count: it sets `RecountNeeded` directly, never through SetRecountNeeded,
// so the main window's Recount button stays as it was. A new number of
// words needs no count (the word numbers are kept) but a new clustering.
void ApplyDendrogramChange(DendrogramChange change, RunState& state, DendrogramFlags& flags);

// "Probabilistic" is shown for keywords with Jaccard or Sorensen.
bool ProbabilisticShown(const AnalysisOptions& options);
// `ClusterVariant` of a run, from the boxes as they are when it starts: 2
// when "Probabilistic" is shown and checked, else 1.
int ClusterVariantOf(const AnalysisOptions& options);

// What may be clustered after a count: keywords for 2..5,000 keywords,
// cases for 2..5,000 valid cases.
struct ClusterChoice {
  bool KeywordsEnabled = true;
  bool CasesEnabled = true;
  // The choice to show: the one allowed when only one is.
  bool ClusterWord = true;
  // Why a choice is off (its tooltip), empty while it is allowed.
  std::string KeywordsWhy;
  std::string CasesWhy;
  // Neither is allowed: no run starts, the message says why.
  bool Refused() const { return !KeywordsEnabled && !CasesEnabled; }
};
ClusterChoice ChooseClusterItems(int64_t keywordCount, int64_t validCases, bool clusterWord);
// The message for a count neither can cluster.
std::string ClusterRefusalText(int64_t keywordCount, int64_t validCases);

// The keyword retrieval unit of a co-occurrence unit: 1 paragraphs for
// "Same paragraph", 2 sentences for "Same sentence" and "Window of n
// words", else 0 documents.
int RetrievalUnitOf(int occIndicator);

// The dendrogram's title: the `Leaves` text upper-cased, then ": COSINE"
// for cases or ": " and the coefficient's text, then " Probabilistic" when
// that box is shown and checked.
std::string DendrogramTitle(const AnalysisOptions& options);

// ---- The proximity matrix ----

// The dissimilarities of the last run's items, d(i, j) = |1 - s(i, j)|
// plus a tenth of the largest of them off the diagonal, 0 on it. A view
// over the run's similarity cells: an n x n matrix of doubles is made only
// when asked for (200 MB at 5,000 items).
class ProximityMatrix {
 public:
  ProximityMatrix() = default;
  // kept: the item numbers (1-based, ascending) the view shows; all items
  // when empty.
  ProximityMatrix(std::shared_ptr<const KeywordClusterResult> run, std::vector<int> kept);

  int Count() const { return static_cast<int>(items_.size()); }
  // Rows and columns 1..Count().
  double At(int i, int j) const;
  // The tenth of the largest dissimilarity added off the diagonal.
  double Shift() const { return shift_; }
  T2dMatrix ToMatrix() const;

 private:
  double Raw(int i, int j) const;
  std::shared_ptr<const KeywordClusterResult> run_;
  std::vector<int> items_;
  double shift_ = 0;
};

// What `ReadMatrix` leaves for the pages.
struct MatrixReading {
  int MapItemCount = 0;                     // n
  ProximityMatrix Proximity;
  // The n names in item order, then the n - 1 step lines "a b".
  std::vector<std::string> MapItemLines;
  std::vector<std::string> Names;           // the second copy of the names
  int ClusterCount = 0;                     // k
};

// The whole matrix of a completed run; k is the run's `ClusterCount`.
MatrixReading ReadMatrix(std::shared_ptr<const KeywordClusterResult> run, int clusterCount);
// The items still drawn with the dissimilarities among them, in item
// order; MapItemLines stays the full tree's. The items are drawnItems (the
// item of each drawn row) when given, else the items whose names are in
// `DrawnClusterLines` (whose line 0 is their count).
MatrixReading ReadReducedMatrix(std::shared_ptr<const KeywordClusterResult> run,
                                const std::vector<std::string>& drawnClusterLines,
                                const std::vector<int>& drawnItems, int clusterCount);

// A click on drawn row `row` (1-based) of the dendrogram: the search words
// of the clicked item's cluster (";" + each member's name + ";", in leaf
// order); empty off the leaves. The row's item is drawnItems[row - 1] when
// given, else the first item named as the row in drawnClusterLines.
std::string ClickedClusterWords(const KeywordClusterResult& run, const std::vector<int>& membership,
                                const std::vector<std::string>& drawnClusterLines,
                                const std::vector<int>& drawnItems, int row, int leaves);

// `SetMDSColor`: the cluster (1..k) of every item in item order, numbered
// by leaf order.
std::vector<int> SetMDSColor(const KeywordClusterResult& run, int k);

// ---- Clusters saved as a dictionary ----

// The dictionary's lines: per cluster 1..clusterCount "CLUSTER" + its
// number left-padded with "0" to `digits`, then its items in item order:
// TAB + name with, per inclusion entry whose category key is the name,
// TAB TAB + entry + " (" + rounded weight + ")"; an item without entries
// TAB + name + " (1)". "(", ")" and "=" in names become spaces, so the file
// reads back as written.
std::vector<std::string> ClusterDictionaryLines(const std::vector<std::string>& names,
                                                const std::vector<int>& clusters, int clusterCount, int digits,
                                                const FastStringList& inclusionList);
// Writes the lines in cp1252 with CRLF, whole or not at all; throws
// FileError naming the file.
void SaveClusterDictionary(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace lexi
