#pragma once
// The word count: the analysis run. It compiles the dictionaries, reads
// every case of the host's data file in the order of the active index (or a
// random sample of them), cuts each text variable into words, counts every
// word or the category it belongs to, stores the per-case keyword records,
// applies the frequency filters, orders the word list and fills the
// frequency table.
//
// The main window calls CountWords with the options read from its controls,
// the data file positioned through its active order, and the category tree.
// The count opens no window: messages, progress, the status line and the
// Stop button go through the run's UiServices, and the option changes it
// makes are returned in WordCountResult for the window to apply.
//
// Threads. The driving thread reads the cases in index order and hands
// them in blocks to workers that count them; the blocks are merged in case
// order (the driving thread decides where the merge ends and adds the
// totals; a merge thread behind it enters the new items, the per-case
// records and the block sums), so every list, total and per-case record is
// the same for any number of workers. Stop takes effect at a case
// boundary.
//
// Speed. A text is read through a cursor (never shortened from its front),
// the word lists grow through their hash indexes and are sorted once at the
// end of the record loop, the dictionary look-ups and lemmas are cached per
// distinct word, the per-case rows go to the compact case-record store, and
// each filter after the loop rebuilds its list in one sweep. Status repaints
// and event pumping are throttled by time (EventPump).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/CaseRecords.h"
#include "engine/CategoryTree.h"
#include "engine/CompiledDictionary.h"
#include "engine/HostVariables.h"
#include "engine/RunState.h"
#include "engine/WordLists.h"
#include "platform/Folders.h"
#include "platform/RecordOrder.h"

namespace lexi {

// The count's message when memory runs out: said once, in the program's
// words, and the count is marked as not whole (RunState::CountOutOfMemory).
inline constexpr std::string_view kCountOutOfMemory =
    "Not enough memory to count the words: the count ended before the last record.";

// Status texts of the passes after the record loop.
inline constexpr const char* kAdjustingWordList = "Adjusting word list";
inline constexpr const char* kRemovingWords = "Removing words";
inline constexpr const char* kLeaveCategoriesZero = "Leave categories equal to zero";
inline constexpr const char* kSortingWordList = "Sorting word list";
inline constexpr const char* kCleaningWordList = "Cleaning word list";
// The lemma monitor file in the temporary folder.
inline constexpr const char* kLemmaMonitorFile = "lemm.tmp";
// The enabled state of the tree button: both counts at least this.
inline constexpr int64_t kTreeButtonLimit = 10000;
// The count's workers: at most this many; a count of fewer records runs on
// one (on the benchmark corpus with the large dictionary, three workers
// were slower than one at 2,000 cases and about even at 8,000); cases go to
// the workers in blocks of this many (whatever the number of workers, so
// the order of the sums never depends on it).
inline constexpr int kMaxCountThreads = 16;
inline constexpr size_t kThreadedCountMinimumCases = 10000;
inline constexpr size_t kCountBlockCases = 64;
// A count of kThreadedCountMinimumCases records or more runs on the cores
// the process may use, at most kDefaultCountThreads of them unless its
// caller asks for more. The workers add up each block of cases before the
// merge, and a merge thread stores the merged blocks, so the driving
// thread's share is small: on the 200 MB corpus with D2 it takes about
// 0.9 s of CPU, and the merge thread about 1 s, against about 10 s for the
// workers together. Each worker keeps its own tables of the distinct
// words (about 40 MiB for the 625,788 of the 1 GB benchmark corpus at 8
// workers), so every worker adds to the peak memory.
inline constexpr bool kCountOnAllCoresByDefault = true;
inline constexpr int kDefaultCountThreads = kMaxCountThreads;

// Where a count's time went, for benchmarks (filled when CountThreading's
// Profile points at one; seconds of wall time).
struct CountProfile {
  double setup = 0;      // from the start of the run to the record loop's first read
  double loop = 0;       // the record loop, up to the last merged block
  double after = 0;      // the passes after the loop and the end of the run
  double readWait = 0;   // driving thread: reading the records and their texts
  double blockWait = 0;  // driving thread: waiting for the next block to be counted
  double mergeWait = 0;  // driving thread: waiting for the merge thread to take blocks
  double takeBack = 0;   // driving thread: the totals of the blocks the merge thread took, their room given back
  double mergeBusy = 0;  // merge thread: taking blocks
  double mergeCpu = 0;   // merge thread: its CPU time taking blocks (less than busy when it shares a core)
  std::vector<double> workerBusy;  // per worker: counting blocks
  std::vector<double> workerIdle;  // per worker: waiting for a block while the loop runs
  size_t heldBlocksPeak = 0;       // most blocks held at once, read and not yet given back by the merge thread
  size_t heldTextPeak = 0;         // most bytes of text in those blocks at once
  size_t spareRoomPeak = 0;        // most bytes held at once by the blocks given back, for their next read
};

// How the count spreads its work: by default over the cores the process
// may use. Benchmarks and tests choose the workers and the block size, and
// tests may look at each counted case as its merge is decided (AfterCase,
// on the driving thread, with the record number; it may press Stop, or
// throw to end the count after that case; one worker calls it once the
// case's totals and records are in, several before them, and then also
// for the cases after one the store fails to take, which are never merged:
// the rest of its block and at most max(2, workers) - 1 blocks of
// BlockSize cases after it, those the merge thread was given before the
// failure came back), make the counting of a case fail (BeforeCount, on
// the thread that counts the case, just before it counts it; what it
// throws ends the count as an error of that case's counting would), make
// the storing of a case's records fail (BeforeStore, on the thread that
// stores the case, once the case is open in the store; what it throws ends
// the count as a write error of the store would), or make the reading of a
// record fail (BeforeRead, on the driving thread, as the record is
// reached, before its texts are read; what it throws ends the count as an
// error of the data file would, after the cases read before it).
struct CountThreading {
  int Threads = 0;    // 0: the usable cores, at most kDefaultCountThreads (one below
                      // kThreadedCountMinimumCases, or without kCountOnAllCoresByDefault)
  int BlockSize = 0;  // 0: kCountBlockCases (one worker sums its cases in such blocks too)
  std::function<void(uint32_t recordNumber)> AfterCase;
  std::function<void(uint32_t recordNumber)> BeforeCount;
  std::function<void(uint32_t recordNumber)> BeforeStore = {};
  std::function<void(uint32_t recordNumber)> BeforeRead = {};
  CountProfile* Profile = nullptr;
  // 0: the matched raw forms are sorted in runs of the usual size during
  // the loop; tests choose tiny runs, so that many are merged when it ends.
  int MatchedFormRun = 0;
  // 0: the texts of the blocks read ahead take at most the usual bytes per
  // worker; tests choose a small budget, so that a huge text fills it.
  size_t WindowTextBytes = 0;
};

// What the count reads besides the options.
struct WordCountInput {
  // The host's data file and the cursor that walks it in the order of the
  // active index (through the active filter, if any).
  XbaseTable* Table = nullptr;
  RecordCursor* Cursor = nullptr;
  // Text and cross-tabulation variables of the command line, and the
  // variable descriptions (missing values) of the data file.
  std::vector<std::string> TextVariables;
  std::vector<std::string> CrossVariables;
  const VariableInfoList* Variables = nullptr;
  // The categorization dictionary as the tree shows it, and the compile's
  // hooks (saving the tree and the exclusion list, locked categories).
  std::vector<DictionaryItem> Tree;
  CompileHooks Hooks;
  // Program folder (the "Proof" folder), temporary folder (the lemma
  // monitor, the word table).
  RunFolders Folders;
  CountThreading Threading;
};

// What the window applies after the count.
struct WordCountResult {
  // False when the preprocessing settings could not be loaded: the count
  // ended before resetting anything.
  bool Ran = false;
  // Stop was pressed (or the overlap question cancelled the analysis): the
  // counts so far are kept, the passes after the record loop were skipped.
  bool Stopped = false;
  // The check boxes to untick: their file is missing or failed.
  bool UncheckSubstitutionActive = false;
  bool UncheckExclusionActive = false;
  bool UncheckStemmingActive = false;
  bool UncheckPreprocessing = false;
  // From the compile: tick "Allow overlaps"; show the first page.
  bool CheckOverlap = false;
  bool ShowFirstPage = false;
  // "Cancel and review duplicates": the rows of the list of overlaps, which
  // the window shows before the first page.
  std::vector<OverlapRow> OverlapRows = {};
  // The statistic choice (StatType) goes back to "None"; the crosstab and
  // statistics caches are stale.
  bool ResetStatType = false;
  // "Review" of the lemma monitor, and the tree button.
  bool LemmaReviewEnabled = false;
  bool TreeButtonEnabled = false;
  // The grid sorts itself by this item of "Sort words by" (0 word,
  // 1 frequency, 2 case occurrence); 3 and 4 were applied to WordFreqList.
  int SortWordList = 0;
  // Another pass was running: nothing was reset or counted.
  bool Refused = false;
  // The threads that counted the words (0 when the record loop did not
  // run).
  int Workers = 0;
  // A text variable of the command line is not a field of the data file
  // (the message shown), or the lemmatizer asked for a download page.
  std::string Error = {};
  std::string UrlToOpen = {};
};

// The analysis run (see the file comment). state.Ui talks to the user; the
// lists, totals, per-case records and the compiled dictionary of the run
// are left in state.
WordCountResult CountWords(RunState& state, const AnalysisOptions& options, const WordCountInput& input);

// The fields of the variables a count reads: the text variables (those
// that exist), every cross-tabulation variable (-1 when missing) and the
// weighting variable. Error names the variables that are not fields
// ("Variable not found: ...") or tells that no text variable is left.
struct CountFields {
  std::vector<int> Text;
  std::vector<int> Cross;
  std::optional<int> Weight;
  int WeightVar = -1;  // its position in the variable descriptions
  std::string Error;
};
CountFields FindCountFields(const XbaseRecord& fields, const std::vector<std::string>& textVariables,
                            const std::vector<std::string>& crossVariables, const std::string& weightVariable,
                            const VariableInfoList* variables);
// The weight of the current record: 1 without a weighting variable;
// nothing when the weight is blank, not a number or a missing value (the
// count excludes such a case).
std::optional<double> CaseWeightOf(const XbaseRecord& record, const CountFields& fields,
                                   const VariableInfoList& variables);

// Items 0 and 4 of "Sort words by": "Keyword" and "Keyword ending" when the
// Show box shows the included words, else "Word" and "Word ending". The
// window keeps its selection.
void UpdateWordSortCaptions(std::vector<std::string>& items, ShowMode show);

// The compile's view of a category tree: every item in tree order.
std::vector<DictionaryItem> DictionaryItemsOf(const CategoryTree& tree);

// Writes the lemma monitor to "lemm.tmp" in the temporary folder (deleted
// first): one line per item, lemma TAB raw word TAB count (general number
// format, up to 15 significant digits). True when it holds items (the
// "Review" button is then enabled).
bool WriteLemmaMonitor(const FastStringList& monitor, const std::filesystem::path& tempFolder);
// Empties the monitor and deletes the file, ignoring errors.
void ClearLemmaMonitor(FastStringList& monitor, const std::filesystem::path& tempFolder);

}  // namespace lexi
