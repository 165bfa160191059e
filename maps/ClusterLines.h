#pragma once
// Reading the text lines of a clustering as the dendrogram drawing takes
// them, with every line checked before anything is drawn:
//   cluster file lines ("DATA.CLU" layout): line 0 the item count n, lines
//     1..n the names in leaf order, then n - 1 lines "a b", the item
//     numbers (1..n, item order) of each step;
//   step lines ("LEXITUNE.CL3" layout): name a TAB name b TAB merge value.
// A fault is reported with the line (1-based) and what is wrong with it.
#include <optional>
#include <string>
#include <vector>

namespace lexi {

struct ClusterFileContent {
  int count = 0;
  std::vector<std::string> leafNames;           // lines 1..n
  std::vector<std::pair<int, int>> merges;      // the item numbers of each step
};

struct ClusterStep {
  std::string a, b;
  double value = 0;
};

// Empty error: the lines were read. A count that disagrees with the number
// of lines, a merge line that is not two whole numbers in 1..n, or a merge
// line too many or too few is an error.
std::optional<ClusterFileContent> ReadClusterFileLines(const std::vector<std::string>& lines, std::string& error);

// One step line; nullopt with the error when it is not two names and a
// number separated by TABs (lineNumber is the 1-based line for the error).
std::optional<ClusterStep> ReadClusterStepLine(const std::string& line, size_t lineNumber, std::string& error);

}  // namespace lexi
