#pragma once
// The case filter by category content: the cases of the data file whose
// texts contain (or do not contain) words of one or two categories of the
// compiled dictionary, combined with OR, AND or NOT, on top of the host's
// filter condition. ApplyCategoryFilter builds the order "MAIN" on
// "RECNO()" that holds the kept records and makes it the data file's
// active order; the word count then reads the cases through it.
//
// Words are read exactly as the word count reads them: the same case text
// (coded segments, preprocessing), the same tokenizer set-up
// (PrepareTokenizer) and the same look-ups in the compiled dictionary.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/CaseText.h"
#include "engine/CompiledDictionary.h"
#include "engine/Preprocess.h"
#include "engine/RunState.h"
#include "engine/Tokenizer.h"
#include "engine/TokenizerSetup.h"
#include "platform/Folders.h"
#include "platform/XbaseValue.h"

namespace lexi {

class TDM;

// The name and key of the order the filter builds.
inline constexpr const char* kCaseFilterOrder = "MAIN";
inline constexpr const char* kCaseFilterKey = "RECNO()";
// The condition every kept record meets.
inline constexpr const char* kNotDeleted = "!DELETED()";
// How many unreadable record numbers the message lists.
inline constexpr size_t kUnreadableListed = 20;

// The content filter as the case filter dialog leaves it.
struct CategoryFilterChoice {
  std::string FilterCategory1;  // category keys; empty: none
  std::string FilterCategory2;
  std::string CodeBoolean = "OR";  // "OR", "AND", "NOT"
  bool DoNotContains = false;      // "Does not contain"
};

// One category's look-up list: its dictionary entries and its own name.
struct CategoryWordList {
  FastStringList Words;
  bool Wildcards = false;  // an entry holds "*" or "?"
  bool Phrases = false;    // an entry holds "_"
};

// Tests records against the content filter (CaseMatchesCategoryFilter).
// The dictionary must have been compiled with these options; dict.Words
// points to this filter's tokenizer while the filter lives.
class CategoryFilter {
 public:
  // preprocess may be null (no preprocessing).
  CategoryFilter(CompiledDictionary& dict, const AnalysisOptions& options, const CategoryFilterChoice& choice,
                 const std::vector<int>& textFields, Tokenizer& tok, Preprocessor* preprocess);
  ~CategoryFilter();
  CategoryFilter(const CategoryFilter&) = delete;
  CategoryFilter& operator=(const CategoryFilter&) = delete;

  // True when the record's texts meet the filter; sets CategoryFilterText.
  // A text that cannot be read throws (DbfError for a damaged memo).
  bool CaseMatchesCategoryFilter(const XbaseRecord& record);

  const CategoryWordList& L1() const { return l1_; }
  const CategoryWordList& L2() const { return l2_; }
  std::string CategoryFilterText;

 private:
  struct Found {
    bool phraseHead = false;  // looked up in full every time
    bool excluded = false;
    bool in1 = false;
    bool in2 = false;
  };
  // The look-ups by word (and raw word when lemmatized): an open-addressing
  // index over entries that never move, since a count-sized vocabulary
  // makes a node map wait on memory at every token.
  class LookupCache {
   public:
    LookupCache() : slots_(1 << 12, 0) {}
    const Found* Find(std::string_view key, uint64_t h) const;
    void Add(std::string_view key, uint64_t h, const Found& found);

   private:
    size_t Mask() const { return slots_.size() - 1; }
    void Place(uint64_t h, size_t index);
    std::vector<uint64_t> slots_;  // hash tag << 32 | entry + 1; 0 empty
    std::vector<std::pair<std::string, Found>> entries_;
    std::vector<uint64_t> hashes_;
  };
  Found LookUp(const std::string& word);
  Found FullLookUp(const std::string& word, bool phraseHead);
  bool PhraseHead(const std::string& word);

  CompiledDictionary& dict_;
  CategoryFilterChoice choice_;
  std::vector<int> textFields_;
  Tokenizer& tok_;
  Preprocessor* preprocess_;
  CodeFilterOptions codeFilter_;
  bool exclusionOn_;
  CategoryWordList l1_, l2_;
  // The look-ups of a word that cannot start a phrase, by word (and raw
  // word when lemmatized).
  LookupCache cache_;
  std::string key_;
  std::vector<int> candidates_;
  std::string text_, word_;
};

// What ApplyCategoryFilter reads besides the options and the compiled
// dictionary of state.
struct CaseFilterInput {
  TDM* DM = nullptr;  // Table1: the data file, and its active order
  std::vector<std::string> TextVariables;
  RunFolders Folders;
  std::string FilterExpression;  // the host filter condition
  bool FilterActive = false;
  CategoryFilterChoice Choice;
};

struct CaseFilterResult {
  // "MAIN" was built and is the active order; otherwise the order that was
  // active stays (the error was shown).
  bool Applied = false;
  std::string CategoryFilterText;
  // The option changes of the tokenizer and preprocessing set-up.
  bool UncheckStemmingActive = false;
  bool UncheckPreprocessing = false;
  std::string UrlToOpen;
  std::string Error;
  // Records left out because their text could not be read, and why (the
  // first reader's message).
  std::vector<uint32_t> UnreadableRecords;
  std::string UnreadableReason;
};

// Builds "MAIN" (see the file comment). Progress goes to the meter, events
// are pumped at intervals; matched words are collected in
// state.Dictionary.MatchedWords meanwhile.
CaseFilterResult ApplyCategoryFilter(RunState& state, const AnalysisOptions& options, const CaseFilterInput& input);

// The message about records left out: their numbers (the first 20, then the
// number of the rest) and the reason.
std::string UnreadableRecordsMessage(const std::vector<uint32_t>& records, const std::string& reason);

}  // namespace lexi
