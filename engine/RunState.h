#pragma once
// The shared state of one run of the program: the lists, flags, totals and
// formats that the word count, the frequency table and the later views all
// read and write. One object per run (the main window owns it; each test
// makes a fresh one), never a process global.
//
// A plain aggregate: each subsystem adds its own members here under the
// names it uses.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CaseRecords.h"
#include "engine/CompiledDictionary.h"
#include "engine/FrequencyTable.h"
#include "engine/UiServices.h"
#include "engine/WordLists.h"

namespace lexi {

struct RunState {
  // Makes the lists with their settings: `WordFreqList` and `ZeroKeywords`
  // sorted; `KeywordFreqList` sorted, duplicates ignored.
  explicit RunState(UiServices& ui);

  // The user-interface services of the run (never null).
  UiServices* Ui;

  // ---- Lists of the count ----
  FastStringList WordFreqList;     // every counted item; slot 1 frequency, slot 2 cases
  FastStringList KeywordFreqList;  // the keywords
  FastStringList ZeroKeywords;     // keywords never counted

  // ---- Flags ----
  // The word counts must be recomputed before a view that needs them is
  // shown. Set by SetRecountNeeded and the Parts that change dictionaries
  // or options; cleared only by the word count.
  bool RecountNeeded = false;
  // Called by SetRecountNeeded: the window enables its "Recount" button.
  std::function<void()> EnableRecount;
  // The stop flag lives in the services (UiServices::StopRequested).
  bool StopRequested() const { return Ui->StopRequested(); }
  void SetStopRequested(bool value) { Ui->SetStopRequested(value); }

  // ---- Totals of the last count ----
  double TotalWordsRead = 0;     // weighted tokens read (set by the count)
  int64_t ValidCaseCount = 0;    // cases counted (set by the count)
  int64_t ExcludedCases = 0;     // records skipped for missing cross values
  double ProcessedWords = 0;     // sum of slot 1 over WordFreqList (FillWordGrid)
  double IncludedWordTotal = 0;  // the same over the keywords (FillWordGrid)
  int64_t IncludedWordCount = 0; // words summed into IncludedWordTotal + ZeroKeywords (FillWordGrid)
  // The count's start and end, from UiServices::SteadyNow, and their
  // difference in seconds (FillWordGrid).
  UiServices::Clock::time_point CountStartTime{};
  UiServices::Clock::time_point CountEndTime{};
  double ProcessingSeconds = 0;
  std::string LastCountStatus;   // the status text of the last FillWordGrid
  // The last count was stopped: its lists and percentages are those of the
  // records read before the Stop (CountRecordsRead of CountRecordsTotal, by
  // position in the order), and the status line says so until the next
  // full count.
  bool CountStopped = false;
  // The last count ran out of memory: what it holds is not a whole count.
  bool CountOutOfMemory = false;
  int64_t CountRecordsRead = 0;
  int64_t CountRecordsTotal = 0;

  // ---- Formats of the frequency table ----
  std::string PercentFormat = "%3.1f%%";
  std::string FrequencyFormat = "%3.0f";

  // ---- The frequency table ----
  ShowMode Show = ShowMode::Included;  // the `Show` box
  FrequencyTable WordGrid;             // rows written by FillWordGrid
  // Called after each FillWordGrid: the window resets its view of WordGrid
  // (fits column 0, makes column 1 current, focuses the grid).
  std::function<void()> WordGridFilled;

  // ---- The word count's own lists and totals (engine/WordCount.h) ----
  CompiledDictionary Dictionary;  // compiled by each count
  // The per-case keyword records of the last count (memory or disk).
  std::unique_ptr<CaseRecordStore> CaseRecords;
  // The Dictionary.CompileSerial of the count that kept CaseRecords; 0 when
  // that count kept none ("Disable crosstab and cluster (faster)").
  uint64_t CaseRecordsCompile = 0;
  // Lemma TAB raw word, slot 1 the number of replacements, when "Monitor
  // substitutions" is on (MonitorSubstitutions).
  FastStringList LemmaMonitor;
  bool MonitorSubstitutions = false;
  int64_t WordsProcessed = 0;    // tokens read (unweighted)
  int64_t CategorizedCount = 0;  // tokens found in the inclusion list
  // Tokens dropped by the exclusion list, weighted like TotalWordsRead (an
  // excluded phrase counts once, as it does there).
  double ExcludedWordsCount = 0;
  // Seed of the sample of the last count: a CaseSampler made with it reads
  // the same records.
  uint32_t SampleSeed = 0;
  // The keyword list is every counted item (no categories, or "Add words
  // with:").
  bool AllWordsAreKeywords = false;

  // ---- Clustering (maps/), read by the dendrogram window and the heat map ----
  // The clustering work files in the temp folder are current: set by a
  // completed clustering run, cleared by the window's option changes.
  bool ClusteringDone = false;
  // Clusters that colour and cut the dendrogram and the maps; 0 lets the
  // step writer choose.
  int ClusterCount = 0;
  // The lines of the step file "LEXITUNE.CL3" of the last clustering.
  std::vector<std::string> ClusterStepLines;
  // The cluster-file lines as the last dendrogram drawing left them, and
  // the item (1-based) of each of their drawn rows.
  std::vector<std::string> DrawnClusterLines;
  std::vector<int> DrawnClusterItems;
};

// The percentage format for a number of decimals: "%3." + decimals + "f%%".
void SetPercentDecimals(RunState& state, int decimals);

// Tokens read per second by the last count; nothing when the count took no
// measurable time.
std::optional<double> WordsPerSecond(const RunState& state);

}  // namespace lexi
