/*
 * Appends the text dendrogram chosen by `leaves` to the host report. When the step-order file is
 * missing, it runs the keyword clustering first, but only for a clusterable keyword count. It then
 * reads the step-order or value file and either creates the report from those lines or appends
 * them under a heading.
 */
#include "maps/DendrogramOutput.h"

#include <string>
#include <vector>

#include "engine/FrequencyReport.h"
#include "maps/TextDendrogram.h"
#include "platform/TextFile.h"

namespace lexi {

void AppendDendrogramToOutput(const std::filesystem::path& hostOutputFile, const KeywordClusterInput& rerun,
                              int leaves) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path bySteps = rerun.TempFolder / kStepDendrogramFileName;
  if (!fs::exists(bySteps, ec)) {
    const int keywords = rerun.State->KeywordFreqList.Count();
    if (keywords >= 2 && keywords <= kMaxClusterItems) ComputeKeywordClusters(rerun);
  }
  // leaves 0 picks the step-order file; any other value picks the value file.
  const fs::path chosen = leaves == 0 ? bySteps : rerun.TempFolder / kValueDendrogramFileName;
  std::vector<std::string> tree;
  if (fs::exists(chosen, ec)) {
    try {
      tree = ReadTextLines(chosen);
    } catch (const FileError&) {
      throw FileError("The text dendrogram " + chosen.string() + " cannot be read.");
    }
  }
  // A new report takes the lines without the heading.
  if (!fs::exists(hostOutputFile, ec)) {
    WriteHostOutputFile(hostOutputFile, tree);
    return;
  }
  tree.insert(tree.begin(), " Dendrogram");
  AppendLinesToOutput(hostOutputFile, std::move(tree));
}

}  // namespace lexi
