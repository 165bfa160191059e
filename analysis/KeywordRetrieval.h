#pragma once
// The keyword retrieval search: the data file's variable filter, the case
// pre-filter from the per-case keywords of the last count ("Index Search"),
// then every text variable of each remaining case cut into documents,
// paragraphs or sentences, the keywords of each unit found as the word count
// finds them (same tokenizer, matcher and rules, with a matcher state of the
// search's own), and one hit row for each unit that meets the keyword
// criteria. The search changes nothing of the last count.
//
// It opens no window: the dialog fills a RetrievalRequest, and the search
// returns the grid (header row first), the matched words to highlight and
// the option changes.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/RunState.h"
#include "engine/TextSearch.h"

namespace lexi {

// Items of `RetrieveWhat`, `RetrieveIf` and `TheBoolean`.
enum class RetrievalUnit : int { Documents = 0, Paragraphs = 1, Sentences = 2 };
enum class RetrieveIfItem : int { IncludeAtLeast = 0, NoKeyword = 1 };
enum class RetrievalBoolean : int { And = 0, Or = 1, Not = 2 };
// "Documents", "Paragraphs", "Sentences".
std::string_view RetrievalUnitCaption(RetrievalUnit unit);
inline constexpr const char* kClickToSeeRecord = "Click to see record";

// The dialog's choices.
struct RetrievalRequest {
  std::vector<std::string> KeywordList;  // the checked keywords of list 1
  std::vector<std::string> CodeList2;    // the checked keywords of list 2
  RetrieveIfItem RetrieveIf = RetrieveIfItem::IncludeAtLeast;
  int SpinNbCat = 1;
  RetrievalBoolean TheBoolean = RetrievalBoolean::And;
  int SpinNbCat2 = 1;
  bool IsSecond = false;  // criterion 2 is on
  RetrievalUnit RetrieveWhat = RetrievalUnit::Documents;
  bool isIndexSearch = true;
  std::vector<std::string> VarList;  // the checked report variables
  std::string VariableFilter;        // the xBase filter; "" for none
  // Shows the hit counter (optional).
  std::function<void(int64_t hits)> ShowHitCount;
};

struct RetrievalResult : TextSearchChanges {
  // Row 0: the headers; then one row per hit.
  std::vector<std::vector<std::string>> Grid;
  int64_t Hits = 0;
  // The words of list-1 keywords found, to highlight (sorted, once each).
  std::vector<std::string> MatchedWords;
  RetrievalUnit Unit = RetrievalUnit::Documents;  // `RetrievalUnit`
  bool Stopped = false;
  // The message shown when the search could not run or ended early.
  std::string Error;
  // Records whose text could not be read (skipped).
  std::vector<uint32_t> SkippedRecords;
  // The pre-filter was used; texts read.
  bool PreFiltered = false;
  uint64_t TextsRead = 0;
};

RetrievalResult RetrieveKeywords(RunState& state, const AnalysisOptions& options, const TextSearchInput& input,
                                 const RetrievalRequest& request);

// ---- The pieces ----

// One unit of a text, with its paragraph and sentence numbers.
struct TextUnit {
  std::string Text;
  int64_t Paragraph = 1;
  int64_t Sentence = 1;
};

// Cuts a text into the units of the search, in order: documents (the whole
// text), paragraphs (up to each CR, or each LF not preceded by CR) or
// sentences (up to a CR, a lone LF, "!", "?" or a "." that ends a
// sentence). Leading line feeds, carriage returns and blanks of a paragraph
// or sentence are dropped, each line feed counting a paragraph; empty units
// are skipped.
class UnitCutter {
 public:
  UnitCutter(std::string_view text, RetrievalUnit unit);
  // The next unit; false when the text is used up.
  bool Next(TextUnit& unit);

 private:
  std::string_view rest_;
  RetrievalUnit unit_;
  int64_t paragraph_ = 1;
  int64_t sentence_ = 1;
  bool started_ = false;
};

// True when the first letter of text from 0-based pos on is upper case, or
// when no letter follows.
bool NextLetterIsUpper(std::string_view text, size_t pos);
// Whether the "." at 0-based pos of text ends a sentence.
bool PeriodEndsSentence(std::string_view text, size_t pos);

// text without its spans from "{" to the next "}" inclusive; an unclosed
// "{" keeps the rest of the text.
std::string RemoveBracedText(std::string_view text);

// The records a search over the cursor reads, for its progress: those that
// pass the filter (counted once), or the whole order without one or when
// the filter fails on some record.
size_t RecordsPassing(RecordCursor& cursor);

// The message after a search that skipped records whose text could not be
// read: the first 20 record numbers, then how many more, and the reason.
// Record numbers for a message: the first 20, then how many more.
std::string RecordListText(const std::vector<uint32_t>& records);
std::string SkippedRecordsText(const std::vector<uint32_t>& records, const std::string& reason);

// The keyword criteria over the distinct keyword names K (upper-cased).
bool UnitMeetsKeywordCriteria(const std::set<std::string>& names, const RetrievalRequest& request, bool useSecond);

}  // namespace lexi
