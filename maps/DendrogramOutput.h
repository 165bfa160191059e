#pragma once
// The output step "Keyword dendrogram" of Close: the text dendrogram of the
// keyword clustering appended to the report file for the host.
#include <filesystem>

#include "maps/KeywordClusters.h"

namespace lexi {

// Appends to hostOutputFile, when it exists, an empty line and
// " Dendrogram", then the lines of "LEXITUNE.CL1" (leaves 0, "Agglomeration
// Order") or "LEXITUNE.CL2" (otherwise) from rerun.TempFolder, when that
// file is there. When "LEXITUNE.CL1" is missing, the first-order keyword
// run (rerun) makes both first, but only when the dendrogram window would
// offer it (2 to 5,000 keywords): beyond that the keywords x keywords
// matrix would not fit, and the two header lines stand alone.
// Throws FileError (naming the file) when the report file or the text
// dendrogram cannot be read or the report cannot be written; the report
// file then stays as it was.
void AppendDendrogramToOutput(const std::filesystem::path& hostOutputFile, const KeywordClusterInput& rerun,
                              int leaves);

}  // namespace lexi
