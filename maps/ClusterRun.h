#pragma once
// What keyword and case clustering runs share: the frame of a run (Stop
// shown, the texts, the clean-up and the error box after it), and the end
// of a completed run (agglomeration largest first, leaf order, the work
// files, the state the window reads).
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EventPump.h"
#include "engine/RunState.h"
#include "maps/KeywordClusters.h"
#include "platform/AtomicFile.h"

namespace lexi {

// A run refused or failed: its message is shown after the clean-up.
class ClusterRunRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The body of a run: fills the result and the item list; true when it
// completed, false when stopped. Throws with the message to show.
using ClusterRunBody = std::function<bool(KeywordClusterResult& result, FastStringList& items)>;

// How the names reach the window at the end of a run.
enum class WordListOrder { ByValueDescending, ByName };

// The frame of every run: nothing when the keyword list is empty; else Stop
// shown, "Computing similarity matrix", the meter at 1, the formatter's
// leading zero kept, the body; then the clean-up of the end of every run
// (Stop hidden, texts cleared, an unfinished run's objects freed, the item
// names to WordList, the meter at 0), then the error, if any.
KeywordClusterResult RunClustering(const KeywordClusterInput& in, WordListOrder order, const ClusterRunBody& body);

// The end of a completed run over result.SimilarityMatrix (n items named
// names, in item order): agglomeration largest first and leaf order into
// result, every work file written and put in place together ("CROSS.DAT"'s
// cell lines by crossCells), `ClusteringDone` set, `ClusterCount` chosen
// when 0, `ClusterStepLines` replaced, the 2-D map marked outdated. A case
// run (keywordDendrograms false) removes the keyword text dendrograms, so
// the report's output step clusters the keywords again. Stop pressed during
// the agglomeration returns false before any file or state is touched.
bool CompleteClusteringRun(const KeywordClusterInput& in, EventPump& pump, KeywordClusterResult& result,
                           std::vector<std::string> names,
                           const std::function<void(AtomicFileWriter&)>& crossCells, bool keywordDendrograms);

}  // namespace lexi
