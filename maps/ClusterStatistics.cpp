/*
 * Builds the statistics grid of a finished clustering on demand. The constructor works out the row
 * layout from the run kind and the chosen matrices, and precomputes only the per-step texts.
 * CellText then routes each requested cell to the header rows, to a matrix block through
 * MatrixCell, or to the step table through StepCell. Matrix values are fetched from the proximity
 * source only when a cell is asked for.
 */
#include "maps/ClusterStatistics.h"

#include <algorithm>

#include "engine/NumberFormat.h"
#include "engine/UiHelpers.h"
#include "maps/Agglomeration.h"
#include "maps/DendrogramState.h"

namespace lexi {

namespace {

// The unit's text with the "n" of "Window of n words" replaced by the
// number of words.
std::string UnitText(int occurrence, int windowWords) {
  std::string unit = OccurrenceItems()[static_cast<size_t>(std::clamp(occurrence, 0, 5))];
  const size_t n = unit.find(" n ");
  // The replaced range starts just after the leading space and is one character long. With 5
  // words, "Window of n words" becomes "Window of 5 words".
  if (n != std::string::npos) unit.replace(n + 1, 1, std::to_string(windowWords));
  return unit;
}

std::string CoefficientText(const ProximitySource& s) {
  const int c = std::clamp(s.coefficient, 1, 5);
  const std::string text = CoefficientItems()[static_cast<size_t>(c - 1)];
  // The text up to the first '(' is kept, including any space before it. With no '(' the whole
  // item is returned.
  return text.substr(0, text.find('('));
}

}  // namespace

void StepMemberTexts(const std::vector<std::string>& names, const std::vector<ClusterMerge>& merges,
                     std::vector<std::string>& first, std::vector<std::string>& second) {
  first.clear();
  second.clear();
  // lastStep[label]: the latest step so far that named the label.
  std::vector<int> lastStep(names.size() + 1, 0);
  auto member = [&](int label) {
    // Labels are 1-based, which is why lastStep has one slot more than names; a value of 0 means
    // no step has named the label yet.
    const int k = lastStep[static_cast<size_t>(label)];
    return k > 0 ? " Node " + std::to_string(k) : " " + names[static_cast<size_t>(label - 1)];
  };
  for (size_t t = 0; t < merges.size(); ++t) {
    const ClusterMerge& m = merges[t];
    first.push_back(member(m.a));
    second.push_back(member(m.b));
    // Both labels of a merge are marked, so a later step naming either one shows the new node.
    // With names x, y, z and merges (1,2) then (1,3), step 2 shows " Node 1" and " z".
    lastStep[static_cast<size_t>(m.a)] = lastStep[static_cast<size_t>(m.b)] = static_cast<int>(t + 1);
  }
}

ClusterStatistics::ClusterStatistics(const StatisticsInput& input) : in_(input) {
  // Without a run the grid stays at zero rows, with every block row at -1.
  if (!in_.source.run) return;
  const KeywordClusterResult& run = *in_.source.run;
  n_ = static_cast<int>(run.ItemNames.size());
  const bool keywords = !in_.source.cases;
  if (!keywords) in_.matrix = StatisticsMatrix::Similarity;
  const bool counts = keywords && in_.matrix != StatisticsMatrix::Similarity;
  const bool similarity = in_.matrix != StatisticsMatrix::Cooccurrence;
  const bool both = counts && similarity;
  // Either count leaves two empty rows after the last step. For n = 3 with both matrices, the
  // co-occurrence title is row 4, the similarity title row 10, the progress title row 16, its
  // header row 18, and the steps rows 19 and 20 of 23.
  rows_ = both ? 3 * n_ + 14 : 2 * n_ + 11;
  // A case run shows neither line; its similarity title then names no
  // coefficient.
  if (keywords) {
    unitLine_ = "   Cooccurrence : " + UnitText(in_.occurrence, in_.windowWords);
    coefficientLine_ = "   " + CoefficientText(in_.source);
  }
  int lastMatrixRow = 0;
  if (counts) {
    coocTitle_ = 4;
    lastMatrixRow = coocTitle_ + 1 + n_;
  }
  if (similarity) {
    // With both matrices, the similarity block starts after the co-occurrence block's n + 2 rows
    // and one blank row.
    const int start = counts ? n_ + 8 : 5;  // the names' row
    simTitle_ = start - 1;
    lastMatrixRow = start + n_;
  }
  progressTitle_ = lastMatrixRow + 2;
  StepMemberTexts(run.ItemNames, run.Steps.Merges, member1_, member2_);
  // The value kept is the text after the last TAB, exactly as the step file shows it.
  for (const std::string& line : ClusterStepTexts(run.Steps, run.ItemNames, false))
    values_.push_back(line.substr(line.rfind('\t') + 1));
}

bool ClusterStatistics::IsBold(int row) const {
  return row <= 4 || row == coocTitle_ || row == simTitle_ || row == progressTitle_;
}

std::string ClusterStatistics::CellText(int row, int col) const {
  // Column n is the last matrix column, since column 0 holds the names.
  if (row < 0 || row >= rows_ || col < 0 || col > n_) return {};
  if (row < 4) {
    if (col != 0) return {};
    if (row == 0) return "CLUSTER ANALYSIS";
    if (in_.source.cases) return {};
    if (row == 1) return unitLine_;
    if (row == 2) return coefficientLine_;
    return {};
  }
  // Each matrix block spans its title row, the names row and n matrix rows.
  if (coocTitle_ >= 0 && row >= coocTitle_ && row <= coocTitle_ + 1 + n_) return MatrixCell(coocTitle_, true, row, col);
  if (simTitle_ >= 0 && row >= simTitle_ && row <= simTitle_ + 1 + n_) return MatrixCell(simTitle_, false, row, col);
  if (row == progressTitle_) return col == 0 ? "Clustering progress" : "";
  if (row == progressTitle_ + 2) {
    static const char* const header[] = {"Node", "Group 1", "Group 2", "Similarity"};
    return col < 4 ? header[col] : "";
  }
  const int step = row - (progressTitle_ + 3);
  if (step >= 0 && step < static_cast<int>(member1_.size())) return StepCell(step, col);
  return {};
}

std::string ClusterStatistics::MatrixCell(int titleRow, bool counts, int row, int col) const {
  const std::vector<std::string>& names = in_.source.run->ItemNames;
  if (row == titleRow) {
    if (col != 0) return {};
    // coefficientLine_ has leading spaces and may end in the space before '(', hence the trim. A
    // case run leaves it empty, so the title names no coefficient.
    return counts ? "Cooccurrence matrix" : "Similarity matrix : " + TrimSpaces(coefficientLine_);
  }
  if (row == titleRow + 1) return col == 0 ? "" : names[static_cast<size_t>(col - 1)];
  const int i = row - titleRow - 1;
  if (col == 0) return names[static_cast<size_t>(i - 1)];
  // Only the lower triangle and the diagonal are filled; cells above the diagonal stay empty.
  if (col > i) return {};
  const CrossCell cell = CrossCellOf(in_.source, i, col);
  return counts ? FormatProximityCount(cell.count) : FormatFixed(cell.similarity, 3);
}

std::string ClusterStatistics::StepCell(int step, int col) const {
  switch (col) {
    case 0: return std::to_string(step + 1);
    case 1: return member1_[static_cast<size_t>(step)];
    case 2: return member2_[static_cast<size_t>(step)];
    case 3: return values_[static_cast<size_t>(step)];
    default: return {};
  }
}

}  // namespace lexi
