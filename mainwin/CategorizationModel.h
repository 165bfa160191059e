#pragma once
// The categorization model: the settings and dictionaries of the last count
// with its totals, as text lines. "Export categorization model..." writes
// them packed (raw deflate) to a ".wcat" file; the classification model
// file holds the same lines.
//
// The lines (fields TAB-separated):
//   the settings line (GetSettingString)
//   "[Exclusion list]"       the exclusion words, when the list is active
//   "[Categorization list]"  entry, category path, weight of each compiled
//                            entry, when categorization is active
//   "[Rules]"                name, term 1, operator 1, term 2, connector,
//                            operator 2, term 3, scope, distance
//   "[Rule words]"           each rule-term index item and its attached text
//   "[Statistics]"           "Cases", "Words", "Processed" and their totals
//   "[Inclusion list]"       each keyword and its number of cases
// Numbers other than integers are written in the general number format
// (FormatGeneral).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/RunState.h"

namespace lexi {

class MainSession;

inline constexpr std::string_view kModelFilter = "Lexitune categorization model (*.wcat)|*.wcat";
inline constexpr std::string_view kModelEnd = "[End]";

// `TForm1.GetCategorizationInfo`: appends the lines above to `list`, from
// the options, the exclusion list box's words and the lists and totals the
// last count left in `state` (its compiled dictionary and keywords).
void GetCategorizationInfo(const AnalysisOptions& options, const std::vector<std::string>& exclusionWords,
                           const RunState& state, std::vector<std::string>& list);

// The model file: the lines, "[End]", packed. Throws FileError (naming the
// file) when it cannot be written; an old file then stays as it was.
void SaveCategorizationModel(const std::filesystem::path& file, const AnalysisOptions& options,
                             const std::vector<std::string>& exclusionWords, const RunState& state);

// The same from the session: its options, exclusion list box and run.
void GetCategorizationInfo(const MainSession& session, std::vector<std::string>& list);

// "Export categorization model..." (`TForm1.ContentAnalysisModel1Click`):
// the save dialog starts in `lastFolder`, or in the models folder while it
// is empty, and sets it to the folder chosen; the chosen name gets the
// extension ".wcat". A file that cannot be written is reported.
void ContentAnalysisModel1Click(MainSession& session, std::filesystem::path& lastFolder);

}  // namespace lexi
