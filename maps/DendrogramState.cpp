/*
 * Holds the logic behind the dendrogram window: the lists of its option choices, which cached
 * results an option change clears, whether keywords or cases can be clustered, and the title.
 * ProximityMatrix reads a clustering run's similarities as distances for the maps. ReadMatrix and
 * ReadReducedMatrix build it for all items or for the drawn ones. The file also writes clusters as
 * dictionary lines.
 */
#include "maps/DendrogramState.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "maps/Agglomeration.h"
#include "maps/DendrogramLayout.h"
#include "engine/NumberFormat.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace lexi {

const std::array<const char*, 2>& ClusterOrderItems() {
  static const std::array<const char*, 2> items{"Word co-occurrence - First order",
                                                "Co-occurrence profile - Second order"};
  return items;
}

const std::array<const char*, 6>& OccurrenceItems() {
  static const std::array<const char*, 6> items{"Same case",     "Same document",        "Same paragraph",
                                                "Same sentence", "User defined section", "Window of n words"};
  return items;
}

const std::array<const char*, 5>& CoefficientItems() {
  static const std::array<const char*, 5> items{
      "Jaccard's coefficient (occurrence)", "Sorensen's coefficient (occurrence)",
      "Adjusted Phi coefficient (occurrence)", "Cosine theta (frequency)", "Inclusion index (occurrence)"};
  return items;
}

const std::array<const char*, 2>& LeavesItems() {
  static const std::array<const char*, 2> items{"Agglomeration Order", "Similarity Index"};
  return items;
}

// Only an occurrence change also forces a recount. A width change clears just the clustering, and
// a map option change clears just the two maps.
void ApplyDendrogramChange(DendrogramChange change, RunState& state, DendrogramFlags& flags) {
  auto clearAll = [&] {
    state.ClusteringDone = false;
    flags.MatrixRead = false;
    flags.Map2DComputed = false;
    flags.Map3DComputed = false;
  };
  switch (change) {
    case DendrogramChange::Occurrence:
      state.RecountNeeded = true;
      clearAll();
      break;
    case DendrogramChange::Coefficient:
    case DendrogramChange::Probabilistic:
    case DendrogramChange::ClusterOrder:
    case DendrogramChange::ClusterWhat:
    case DendrogramChange::CaseLabel:
    case DendrogramChange::WindowWord:
      clearAll();
      break;
    case DendrogramChange::Width:
      state.ClusteringDone = false;
      break;
    case DendrogramChange::MapOptions:
      flags.Map2DComputed = false;
      flags.Map3DComputed = false;
      break;
  }
}

// The probabilistic choice applies only to word clustering with coefficient index 0 or 1.
bool ProbabilisticShown(const AnalysisOptions& options) { return options.ClusterWord && options.Coefficient < 2; }

// Variant 2 needs the choice to be both shown and selected.
int ClusterVariantOf(const AnalysisOptions& options) {
  return ProbabilisticShown(options) && options.isProbabilistic ? 2 : 1;
}

namespace {

bool ClusterableCount(int64_t n) { return n >= 2 && n <= kMaxClusterItems; }

// Why n items cannot be clustered, past `limit`; items: "keywords" or
// "valid cases".
std::string UnclusterableWhy(int64_t n, int64_t limit, const char* items) {
  const std::string had = "the last count has " + WithThousands(n);
  // With n = 1 the text reads "Clustering needs at least 2 keywords; the last count has 1."
  if (n < 2) return "Clustering needs at least 2 " + std::string(items) + "; " + had + ".";
  return "At most " + WithThousands(limit) + " " + items + " can be clustered; " + had + " " + items +
         ". Reduce them and count again.";
}

}  // namespace

// Cases must also stay within kMaxClusterCases. When only one kind can be clustered, ClusterWord
// is forced to that kind; when both or neither can, the caller's choice stands.
ClusterChoice ChooseClusterItems(int64_t keywordCount, int64_t validCases, bool clusterWord) {
  ClusterChoice c;
  c.KeywordsEnabled = ClusterableCount(keywordCount);
  c.CasesEnabled = ClusterableCount(validCases) && validCases <= kMaxClusterCases;
  if (!c.KeywordsEnabled) c.KeywordsWhy = UnclusterableWhy(keywordCount, kMaxClusterItems, "keywords");
  if (!c.CasesEnabled)
    c.CasesWhy = UnclusterableWhy(validCases, std::min<int64_t>(kMaxClusterItems, kMaxClusterCases), "valid cases");
  c.ClusterWord = clusterWord;
  if (!c.KeywordsEnabled && c.CasesEnabled) c.ClusterWord = false;
  if (!c.CasesEnabled && c.KeywordsEnabled) c.ClusterWord = true;
  return c;
}

std::string ClusterRefusalText(int64_t keywordCount, int64_t validCases) {
  return "Clustering needs 2 to 5,000 keywords or 2 to 5,000 cases; the last count has " +
         WithThousands(keywordCount) + " keywords and " + WithThousands(validCases) + " cases.";
}

// Occurrence index 2 gives 1, index 3 or kWindowWordItem gives 2, and every other index gives 0.
int RetrievalUnitOf(int occIndicator) {
  switch (occIndicator) {
    case 2:
      return 1;
    case 3:
    case kWindowWordItem:
      return 2;
    default:
      return 0;
  }
}

// Out-of-range indexes are clamped: Leaves 1 with coefficient 0 gives "SIMILARITY INDEX: Jaccard's
// coefficient (occurrence)", plus " Probabilistic" when that is chosen. Case clustering always
// ends in ": COSINE".
std::string DendrogramTitle(const AnalysisOptions& options) {
  const int leaves = std::clamp(options.Leaves, 0, 1);
  std::string title = cp1252::ToUpper(LeavesItems()[static_cast<size_t>(leaves)]);
  if (!options.ClusterWord) {
    title += ": COSINE";
  } else {
    const int c = std::clamp(options.Coefficient, 0, 4);
    title += ": ";
    title += CoefficientItems()[static_cast<size_t>(c)];
  }
  if (ProbabilisticShown(options) && options.isProbabilistic) title += " Probabilistic";
  return title;
}

// ---- The proximity matrix ----

ProximityMatrix::ProximityMatrix(std::shared_ptr<const KeywordClusterResult> run, std::vector<int> kept)
    : run_(std::move(run)), items_(std::move(kept)) {
  // Without a run the matrix is empty.
  if (!run_) {
    items_.clear();
    return;
  }
  // No kept list means all items, 1 to n, in order.
  if (items_.empty()) {
    items_.resize(run_->ItemNames.size());
    for (size_t i = 0; i < items_.size(); ++i) items_[i] = static_cast<int>(i) + 1;
  }
  double largest = 0;
  const int n = Count();
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) largest = std::max(largest, Raw(i, j));
  // A largest distance of 0.8 gives a shift of 0.08, added to every cell off the diagonal.
  shift_ = largest / 10;
}

double ProximityMatrix::Raw(int i, int j) const {
  // i and j are 1-based positions in items_, not item numbers.
  const int a = items_[static_cast<size_t>(i - 1)], b = items_[static_cast<size_t>(j - 1)];
  // The upper triangle holds the pair's cell (the file lists i < j only).
  const float s = run_->SimilarityMatrix.Get(std::min(a, b), std::max(a, b));
  // A similarity of 0.3 becomes a distance of 0.7.
  return std::fabs(1.0 - static_cast<double>(s));
}

double ProximityMatrix::At(int i, int j) const { return i == j ? 0.0 : Raw(i, j) + shift_; }

T2dMatrix ProximityMatrix::ToMatrix() const {
  const int n = Count();
  // Both triangles are filled, so the result is symmetric with zeros on the diagonal.
  T2dMatrix m(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m.Put(i, j, At(i, j));
  return m;
}

MatrixReading ReadMatrix(std::shared_ptr<const KeywordClusterResult> run, int clusterCount) {
  MatrixReading r;
  if (!run) return r;
  r.MapItemCount = static_cast<int>(run->ItemNames.size());
  r.Names = run->ItemNames;
  r.MapItemLines = run->ItemNames;
  // The map lines follow the cluster file layout: the item names, then one "a b" line for each
  // merge.
  for (const ClusterMerge& m : run->Steps.Merges)
    r.MapItemLines.push_back(std::to_string(m.a) + " " + std::to_string(m.b));
  r.Proximity = ProximityMatrix(std::move(run), {});
  r.ClusterCount = clusterCount;
  return r;
}

MatrixReading ReadReducedMatrix(std::shared_ptr<const KeywordClusterResult> run,
                                const std::vector<std::string>& drawnClusterLines,
                                const std::vector<int>& drawnItems, int clusterCount) {
  MatrixReading r = ReadMatrix(run, clusterCount);
  if (!run) return r;
  if (!drawnItems.empty()) {
    // Each drawn item once, in item order.
    std::vector<int> kept;
    // Out-of-range items are dropped; sorting and unique turn {5, 2, 5} into {2, 5}.
    for (const int item : drawnItems)
      if (item >= 1 && static_cast<size_t>(item) <= run->ItemNames.size()) kept.push_back(item);
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    r.Names.clear();
    for (const int item : kept) r.Names.push_back(run->ItemNames[static_cast<size_t>(item) - 1]);
    r.MapItemCount = static_cast<int>(kept.size());
    r.Proximity = ProximityMatrix(std::move(run), std::move(kept));
    return r;
  }
  if (drawnClusterLines.empty()) return r;
  int drawn = 0;
  try {
    // A first line that is not a number leaves the full, unreduced reading.
    drawn = std::stoi(drawnClusterLines.front());
  } catch (const std::exception&) {
    return r;
  }
  // A count of 12 with only 8 lines is clamped to 7 names.
  drawn = std::clamp(drawn, 0, static_cast<int>(drawnClusterLines.size()) - 1);
  std::vector<std::string> keptNames(drawnClusterLines.begin() + 1, drawnClusterLines.begin() + 1 + drawn);
  std::sort(keptNames.begin(), keptNames.end());
  std::vector<int> kept;
  r.Names.clear();
  // Matching is by name, so every item whose label was drawn is kept.
  for (size_t i = 0; i < run->ItemNames.size(); ++i)
    if (std::binary_search(keptNames.begin(), keptNames.end(), run->ItemNames[i])) {
      kept.push_back(static_cast<int>(i) + 1);
      r.Names.push_back(run->ItemNames[i]);
    }
  r.MapItemCount = static_cast<int>(kept.size());
  r.Proximity = ProximityMatrix(std::move(run), std::move(kept));
  return r;
}

std::string ClickedClusterWords(const KeywordClusterResult& run, const std::vector<int>& membership,
                                const std::vector<std::string>& drawnClusterLines,
                                const std::vector<int>& drawnItems, int row, int leaves) {
  // Rows outside 1..leaves give no words. A name not found in the run yields item 0, which is
  // passed on as it is.
  if (row < 1 || row > leaves) return {};
  int item = 0;
  if (static_cast<size_t>(row) <= drawnItems.size()) {
    item = drawnItems[static_cast<size_t>(row) - 1];
  } else if (static_cast<size_t>(row) < drawnClusterLines.size()) {
    item = IndexOfExactString(run.ItemNames, drawnClusterLines[static_cast<size_t>(row)]) + 1;
  }
  return ClusterMembersAsSearchWords(run.ItemNames, run.LeafOrder, membership, item);
}

std::vector<int> SetMDSColor(const KeywordClusterResult& run, int k) {
  return ClusterMembership(static_cast<int>(run.ItemNames.size()), run.Steps.Merges, run.LeafOrder, k);
}

// ---- Clusters saved as a dictionary ----

std::vector<std::string> ClusterDictionaryLines(const std::vector<std::string>& names,
                                                const std::vector<int>& clusters, int clusterCount, int digits,
                                                const FastStringList& inclusionList) {
  // The entries of each category key, in the list's order.
  std::map<std::string, std::vector<int>> entriesOf;
  // Groups the entries of the inclusion list by their category key, in list order.
  for (int i = 0; i < inclusionList.Count(); ++i) {
    const auto& type = inclusionList.TypeS(i);
    if (type) entriesOf[type->Text].push_back(i);
  }
  auto clean = [](std::string s) {
    for (char& c : s)
      if (c == '(' || c == ')' || c == '=' || c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
  };
  std::vector<std::string> lines;
  for (int cluster = 1; cluster <= clusterCount; ++cluster) {
    std::string number = std::to_string(cluster);
    // With digits = 3, cluster 7 becomes "CLUSTER007".
    if (static_cast<int>(number.size()) < digits) number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
    lines.push_back("CLUSTER" + number);
    // Items beyond either list's length are ignored.
    for (size_t item = 0; item < names.size() && item < clusters.size(); ++item) {
      if (clusters[item] != cluster) continue;
      const std::string name = clean(names[item]);
      // A blank label has no line of its own to read back.
      if (name.find_first_not_of(' ') == std::string::npos) continue;
      // The lookup uses the raw name, not the cleaned one.
      const auto found = entriesOf.find(names[item]);
      if (found == entriesOf.end()) {
        // A name with no entries is written as its own entry with weight 1.
        lines.push_back("\t" + name + " (1)");
        continue;
      }
      lines.push_back("\t" + name);
      for (int e : found->second) {
        // The weight is column 1 of the entry, rounded.
        const long weight = std::lround(inclusionList.GetValue(e, 1));
        lines.push_back("\t\t" + clean(inclusionList.Strings(e)) + " (" + std::to_string(weight) + ")");
      }
    }
  }
  return lines;
}

void SaveClusterDictionary(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  // Lines are joined with CRLF and written in one atomic step.
  WriteFileBytesAtomic(file, JoinLinesCrlf(lines));
}

}  // namespace lexi
