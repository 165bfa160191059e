#pragma once
// The keyword-in-context search: every occurrence of one keyword of the
// last count ("Included"), one word that is not a keyword ("Leftover") or
// one typed pattern ("User defined"; "*" and "?" wildcards, "_" between the
// words of a phrase), found in the case texts with the count's own
// tokenizer and matcher, one row per occurrence: the record number, the
// text before it, the occurrence as written, the text after it, the value
// labels of the cross-tabulation variables and, with several text
// variables, the variable it was found in.
//
// Contexts are cut by the context delimiter ("None", "Paragraph",
// "Sentences", "Use defined", "Window of n words") and keep at most 1,000
// characters each. They are taken from the positions of the match in the
// text: the left context ends right before it, the right one starts right
// after it. Each is computed from a bounded stretch of text around the
// match, which gives the same result as cutting the whole text before (or
// after) it, so a hit costs the same in a long text as in a short one.
//
// The search opens no window: it talks to the user through the run's
// services and returns the rows and the option changes; the dialog shows
// and sorts the rows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/CaseRecords.h"
#include "engine/RunState.h"
#include "engine/TextSearch.h"
#include "engine/Tokenizer.h"

namespace lexi {

// Items of `KWICList`.
enum class KwicList : int { Included = 0, Leftover = 1, UserDefined = 2 };
// Items of `ContextDelimitor`.
enum class KwicDelimiter : int { None = 0, Paragraph = 1, Sentences = 2, UserDefined = 3, WordWindow = 4 };
// The characters each context keeps at most.
inline constexpr size_t kKwicContextLimit = 1000;
// Grid headings.
inline constexpr const char* kKwicRecnoHeading = "RECNO";
inline constexpr const char* kKwicKeywordHeading = "KEYWORD";
inline constexpr const char* kKwicVariableHeading = "VARIABLE";

// What the window keeps of the searches.
struct KwicState {
  bool KwicBusy = false;        // a search runs
  bool KwicListed = false;      // a listing has been made
  std::string KwicSearchTerm;   // the term searched (window titles)
  int KwicSortIndex = 0;        // the sort choice at the time of the search
};

// One occurrence.
struct KwicRow {
  uint32_t RecNo = 0;
  std::string Left;
  std::string Keyword;  // as written; a phrase's words joined by single spaces
  std::string Right;
  std::vector<std::string> Cross;  // ValueLabelText of each cross-tabulation variable
  std::string Variable;            // the text variable, with several of them
};

struct KwicInput : TextSearchInput {
  std::string KWICWord;  // the keyword or word chosen in the list ("Included", "Leftover")
};

struct KwicResult : TextSearchChanges {
  std::vector<KwicRow> Rows;
  bool Stopped = false;
  // The message shown when the search could not start or ended on an error
  // (the rows found until then are kept).
  std::string Error;
  // "Included" visited only the cases the last count recorded the keyword in.
  bool CandidateMode = false;
  uint64_t TextsRead = 0;  // case texts read and tokenized
};

// The search (see the file comment). A second call while one runs only
// beeps. kwic receives KwicListed, KwicSearchTerm and KwicSortIndex.
KwicResult RunKwicSearch(KwicState& kwic, RunState& state, const AnalysisOptions& options, const KwicInput& input,
                         bool ShowProgress);

// ---- The pieces of a context ----

// What cuts the contexts.
struct KwicContextOptions {
  KwicDelimiter Delimiter = KwicDelimiter::None;
  bool ParagraphMarks = false;  // "Show paragraph marks as ¶"
  int NbWords = 5;              // the word window, 1..50
  bool WithinSentence = false;  // the word window stays within the sentence
  bool MemoField = true;        // the text comes from a memo or binary field ("Paragraph" cuts only there)
};
KwicContextOptions KwicContextOptionsFrom(const AnalysisOptions& options, bool memoField);

// Every line end (CR LF, or a lone LF) replaced by " ¶ " with paragraph
// marks, else by " ".
std::string MarkParagraphs(std::string_view text, bool paragraphMarks);
// The text up to the end of its first n words; its last n words. Words are
// cut as the tokenizer cuts them, the window reaching to the ends of their
// runs; spaces trimmed.
std::string TakeFirstWords(std::string_view text, int n, const Tokenizer& words);
std::string TakeLastWords(std::string_view text, int n, const Tokenizer& words);

// The contexts from the whole text before the match and after it (at most
// kKwicContextLimit characters each).
std::string KwicLeftContext(std::string_view before, const KwicContextOptions& o, const Tokenizer& words);
std::string KwicRightContext(std::string_view after, const KwicContextOptions& o, const Tokenizer& words);
// The same for a match at [start, end) of text, from a bounded stretch of
// text before start and after end.
std::string LeftContextAt(std::string_view text, size_t start, const KwicContextOptions& o, const Tokenizer& words);
std::string RightContextAt(std::string_view text, size_t end, const KwicContextOptions& o, const Tokenizer& words);

// The record numbers of the cases whose per-case records hold keyword,
// ascending.
std::vector<uint32_t> BuildKwicCaseList(const CaseRecordStore& store, std::string_view keyword);

// True when overlaps are allowed and an entry of the matcher's overlap list
// belongs to the chosen category. Always empties the overlap list.
bool OverlapHasChosenCategory(CompiledDictionary& matcher, bool overlap, std::string_view chosen);

}  // namespace lexi
