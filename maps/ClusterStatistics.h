#pragma once
// The dendrogram window's statistics grid without the window: the
// co-occurrence and similarity matrices of the last run and its
// agglomeration steps, as (3n + 14) x (n + 1) cells (2n + 11 rows with one
// matrix). A cell's text is made when it is asked for: at 5,000 items the
// grid has 75 million cells, and nothing holds them.
//
// Rows and columns here are 0-based: row r is the grid's row r + 1.
#include <string>
#include <vector>

#include "maps/ProximityRows.h"

namespace lexi {

// `MatrixType`'s items.
enum class StatisticsMatrix : int { Cooccurrence = 0, Similarity = 1, Both = 2 };

struct StatisticsInput {
  ProximitySource source;
  StatisticsMatrix matrix = StatisticsMatrix::Both;  // cases: similarity only
  int occurrence = 0;   // `OccIndicator` item of a keyword run
  int windowWords = 5;  // `WindowWord`
};

class ClusterStatistics {
 public:
  ClusterStatistics() = default;
  explicit ClusterStatistics(const StatisticsInput& input);

  int RowCount() const { return rows_; }
  int ColCount() const { return n_ + 1; }
  std::string CellText(int row, int col) const;
  // Rows 1..5 and the block titles.
  bool IsBold(int row) const;

  // Where the blocks lie (0-based rows; -1 when absent).
  int CooccurrenceTitleRow() const { return coocTitle_; }
  int SimilarityTitleRow() const { return simTitle_; }
  int ProgressTitleRow() const { return progressTitle_; }

 private:
  std::string MatrixCell(int titleRow, bool counts, int row, int col) const;
  std::string StepCell(int step, int col) const;

  StatisticsInput in_;
  int n_ = 0;
  int rows_ = 0;
  std::string unitLine_;
  std::string coefficientLine_;
  int coocTitle_ = -1;
  int simTitle_ = -1;
  int progressTitle_ = -1;
  // Per step: the two members as shown and the value as the step file
  // writes it.
  std::vector<std::string> member1_, member2_, values_;
};

// " Node j" for a label that an earlier step j named (the latest such
// step), else " " + its name: the members of every step in order.
// names[k - 1] is item k.
void StepMemberTexts(const std::vector<std::string>& names, const std::vector<ClusterMerge>& merges,
                     std::vector<std::string>& first, std::vector<std::string>& second);

}  // namespace lexi
