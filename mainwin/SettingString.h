#pragma once
// The settings line of a count: the files, routines, level and switches
// that decide what a count produces, one line of TAB-separated fields.
// Saved files that hold counted results (norms, word frequencies, the
// categorization model) begin with it, so that a later run can tell which
// settings made them.
#include <string>

#include "engine/AnalysisOptions.h"

namespace lexi {

// `TForm1.GetSettingString`: fields 1 the categorization file, 2 the
// exclusion file, 3 the lemmatization language, 4 the preprocessing routine
// (each empty while it is not used), 5 the level, 6 fourteen "T"/"F"
// letters (categories only, full path, overlaps, add words, remove items,
// exclude category names, braces, ignore brackets, only brackets, sample,
// numeric characters, case sensitive, the two "frequency" choices), 7 and
// 8 the add and remove thresholds, 9 the valid characters.
std::string GetSettingString(const AnalysisOptions& options);

}  // namespace lexi
