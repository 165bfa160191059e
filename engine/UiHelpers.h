#pragma once
// The helpers every subsystem uses to talk to the user, and the frequency
// table's filling and sorting. They are thin functions over the run's
// user-interface services, so the core calls them without a window and tests
// read what they showed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RunState.h"
#include "engine/Tokenizer.h"

namespace lexi {

class UiServices;

// ---- Messages ----
// Yes/No confirmation; true when the user answers Yes.
bool AskYesNo(UiServices& ui, const std::string& message);
// An error box with an OK button (the services beep first).
void ShowErrorBox(UiServices& ui, const std::string& message);
// An information box with an OK button.
void ShowInformation(UiServices& ui, const std::string& message);
// Does nothing.
inline void DebugLog(std::string_view) {}

// ---- Status line, progress, Stop ----
// The status line `Info` shows text, repainted at once.
void SetInfoText(UiServices& ui, const std::string& text);
// The progress meter: shown with the percent above 0, hidden at 0 or below.
// (The dendrogram window passes its own services.)
void ShowProgress(UiServices& ui, double percent);
// Start of a long operation: the Stop button replaces the button panel,
// then pending messages run.
void ShowStopButton(UiServices& ui);
// End of a long operation: the button panel is back, Stop hidden.
void HideStopButton(UiServices& ui);
// The stop flag (set by the Stop button, cleared by each long operation
// when it starts).
inline bool StopRequested(const UiServices& ui) { return ui.StopRequested(); }
inline void SetStopRequested(UiServices& ui, bool value) { ui.SetStopRequested(value); }

// A long operation's scope: Stop shown at the start; the progress meter
// and Stop hidden on every way out. The stop flag belongs to the pass
// (PassRun), which clears it when the outermost pass starts and ends.
class StopButtonShown {
 public:
  explicit StopButtonShown(UiServices& ui) : ui_(ui) { ShowStopButton(ui_); }
  StopButtonShown(const StopButtonShown&) = delete;
  StopButtonShown& operator=(const StopButtonShown&) = delete;
  ~StopButtonShown() {
    ShowProgress(ui_, 0);
    HideStopButton(ui_);
  }

 private:
  UiServices& ui_;
};

// `RecountNeeded` := true and "Recount" enabled (RunState::EnableRecount).
void SetRecountNeeded(RunState& state);

// ---- Texts ----
// text without leading and trailing space characters (tabs stay).
std::string TrimSpaces(std::string_view text);
// The space-separated pieces of a text (runs of spaces separate once).
std::vector<std::string> SplitSpaces(std::string_view text);
// The fields of a line separated by tabs (one field for a line without).
std::vector<std::string> SplitTabs(std::string_view line);
// "  Valid cases: " + ValidCaseCount + "  Cases excluded: " + ExcludedCases.
std::string CaseCountText(const RunState& state);
// Decimal text left-padded with "0" to at least 2 characters.
std::string FormatTwoDigits(int64_t value);
// text when flag, else "".
std::string TextIf(std::string_view text, bool flag);
// "T" or "F".
std::string BoolToTF(bool flag);
// Every occurrence of find replaced, letter case ignored in the search
// (cp1252 case map); an empty find changes nothing.
std::string ReplaceAllText(std::string_view text, std::string_view find, std::string_view replacement);
// Locates a key-word-in-context hit in a case's text: the 1-based position
// of the first occurrence of keyword (from the first one on) whose following
// text matches the context, or -1. After the keyword, each character of
// the context's words (cut by words) must be the next character of the
// text's words; the characters between words are skipped. An empty keyword
// gives -1.
int FindKeywordInText(std::string_view keyword, std::string_view context, std::string_view text,
                      const WordRule& words);

// Adds the space-separated words to a one-word-per-line file (loaded into a
// sorted user-locale list first when it exists, duplicates ignored), saves
// it, and sets `RecountNeeded` ("Recount" is not touched). Throws
// std::runtime_error when the file cannot be written.
void AddWordsToListFile(RunState& state, std::string_view words, const std::filesystem::path& fileName);

// ---- The frequency table ----
// Totals (ProcessedWords, IncludedWordTotal, IncludedWordCount), the rows of
// WordGrid by state.Show, the progress meter hidden, ProcessingSeconds and
// the status line (kept in LastCountStatus and shown), then WordGridFilled.
void FillWordGrid(RunState& state);
// The status line of the current totals and WordGrid (FillWordGrid step 4),
// with StoppedCountText at its end.
std::string WordGridStatusText(const RunState& state);
// After a stopped count: "  Stopped: partial count, N of M records read";
// else "".
std::string StoppedCountText(const RunState& state);

// Sorts of WordFreqList, each followed by FillWordGrid.
void SortWordsAlphabetically(RunState& state);
void SortWordsByValue(RunState& state, int slot, bool ascending);
// Words that end alike stand together, ordered by their endings.
void SortWordsByEnding(RunState& state);
// By position in KeywordFreqList (slot 5; words not there last).
void SortWordsByDictionaryOrder(RunState& state);

}  // namespace lexi
