#pragma once
// The compiled dictionary: before every count the categorization tree and
// the exclusion list are flattened into look-up lists, and every token of
// the count is looked up in them (FindWord). The rules of the dictionary
// are evaluated once per case over the term rows the count collects
// (ApplyRulesToCase).
//
// Lists (all owned here, one object per run):
//   ExclusionList    sorted, duplicates ignored: the exclusion entries,
//                    case-normalised
//   InclusionList    sorted, duplicates accepted: one item per entry (word,
//                    pattern, "_"-joined phrase, "@" rule name); ItemTypeS =
//                    the category key, slot 1 = the entry's weight
//   CategoryNames    sorted, duplicates accepted: rule-term index, entry
//                    text -> "#" + category, or the plain word itself
//   RuleList         the rules in dictionary order
//   Inclusion.../Exclusion... match lists, see MatchLists
// The count's KeywordFreqList is filled by the compile too: every category
// that can be counted, with a zero ItemStats whose slot 5 is its position
// in dictionary order.
//
// The compile reads the options from an AnalysisOptions value and the tree
// from the category tree model; it opens no window itself: questions and
// messages go through UiServices, and the option changes and window
// requests it makes are returned in CompileResult for the caller to apply.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/DictionaryFiles.h"
#include "engine/DictionaryMatch.h"
#include "engine/Tokenizer.h"
#include "engine/UiServices.h"
#include "engine/WordLists.h"
#include "engine/WordMap.h"

namespace lexi {

class TDictInfo;

// One item of the category tree as the compile sees it, in tree order
// (depth first). Level 0 is the top level.
struct DictionaryItem {
  std::string Text;
  int Level = 0;
  bool Checked = true;
  bool Expanded = false;
};

// What the compile needs besides the options and the tree.
struct CompileHooks {
  // True when the dictionary information marks the category path ("\A\B")
  // locked. Nothing: no category is locked.
  std::function<bool(const std::string& path)> IsCategoryLocked;
  // Writes the tree to the dictionary file (called when categorization is
  // on and the file exists), and the exclusion list box to its file
  // (called when exclusion is on and the file exists, before it is read).
  std::function<void()> SaveCategoryTree;
  std::function<void()> SaveExclusionList;
};

// One row of the list of overlaps: an entry found more than once and one
// of its categories, both as the compile keys them (case-folded unless the
// analysis is case sensitive), the category's levels separated by "/".
// ItemPath is the full path of the dictionary line the entry came from
// ("\A\B\dog (2)", as the tree item's own texts), which names the item
// whatever the category shown (the tree as shown, a shortened category).
struct OverlapRow {
  std::string Item;
  std::string Category;
  std::string ItemPath;
  bool operator==(const OverlapRow&) const = default;
};

// What the caller applies after the compile.
struct CompileResult {
  // "Allow overlaps" is to be ticked ("Enable overlap and run analysis").
  bool CheckOverlap = false;
  // "&Categorization:" / "&Exclusion:" are to be unticked: their file does
  // not exist.
  bool UncheckSubstitutionActive = false;
  bool UncheckExclusionActive = false;
  // The main window is to show its first page (an overlap cancel choice).
  bool ShowFirstPage = false;
  // The user cancelled at the overlap question; the stop flag is set.
  bool Cancelled = false;
  // Number of entries found more than once (0 with overlaps allowed).
  int Overlaps = 0;
  // "Cancel and review duplicates": every member of each group of equal
  // entries, for the window's list of overlaps.
  std::vector<OverlapRow> OverlapRows;
};

// Captions of the overlap question.
inline constexpr const char* kOverlapsCaption = "Overlaps detected";
inline constexpr const char* kCancelAnalysis = "Cancel analysis";
inline constexpr const char* kCancelAndReview = "Cancel and review duplicates";
inline constexpr const char* kEnableOverlap = "Enable overlap and run analysis";
inline constexpr const char* kOverlapListCaption = "List of Overlaps";

// The category key of a category path: case-normalised like the keywords
// (normalize), without a leading "\"; for a rule line ("@" and "["), its
// text before " [".
std::string RuleCategoryKey(std::string_view path, const std::function<std::string(std::string_view)>& normalize);

// Words gathered apart from a dictionary's MatchedWords, by a counter
// that meets many: each word once, found through its hash without
// allocating.
struct MatchedWordSet {
  struct Entry {
    std::string word;
    uint64_t hash = 0;
  };
  WordMap<Entry> words;
  // When set, each word met for the first time is put here too.
  std::vector<std::string>* added = nullptr;
  void Add(std::string_view w) {
    const uint64_t h = HashWord(w);
    if (words.Find(w, h) >= 0) return;
    words.Add(w, h);
    if (added) added->emplace_back(w);
  }
};

// Lemmas a reader has already worked out, by raw word (the count's
// counters keep one per distinct word they read).
class KnownLemmas {
 public:
  virtual ~KnownLemmas() = default;
  // The lemma of raw, exactly as the reader takes it (exclusion list and
  // case normalisation applied), when the reader knows it.
  virtual bool FindLemma(std::string_view raw, std::string& lemma) const = 0;
};

// A reader's KnownLemmas as its dictionary holds them: a copy of the
// dictionary (another reader's, maybe on another thread) starts without,
// and a dictionary assigned to keeps its own, since they belong to the
// reader that attached them.
class ReaderLemmasLink {
 public:
  ReaderLemmasLink() = default;
  ReaderLemmasLink(const ReaderLemmasLink&) {}
  ReaderLemmasLink& operator=(const ReaderLemmasLink&) { return *this; }
  ReaderLemmasLink& operator=(const KnownLemmas* lemmas) {
    lemmas_ = lemmas;
    return *this;
  }
  const KnownLemmas* get() const { return lemmas_; }

 private:
  const KnownLemmas* lemmas_ = nullptr;
};

class CompiledDictionary {
 public:
  CompiledDictionary();

  // ---- Compiled lists ----
  FastStringList ExclusionList;
  FastStringList InclusionList;
  TS_StringList CategoryNames;
  std::vector<RuleInfo> RuleList;
  MatchLists Inclusion;  // InclusionWildList, InclusionPhrases, InclusionPhraseHeads, LetterIndex
  MatchLists Exclusion;  // ExclusionWildList, ExclusionPhrases, ExclusionPhraseHeads

  TS_StringList& InclusionWildList() { return Inclusion.WildList; }
  TS_StringList& InclusionPhrases() { return Inclusion.Phrases; }
  TS_StringList& InclusionPhraseHeads() { return Inclusion.PhraseHeads; }
  TS_StringList& ExclusionWildList() { return Exclusion.WildList; }
  TS_StringList& ExclusionPhrases() { return Exclusion.Phrases; }
  TS_StringList& ExclusionPhraseHeads() { return Exclusion.PhraseHeads; }
  bool InclusionHasWildcards() const { return Inclusion.HasWildcards; }
  bool InclusionHasPhrases() const { return Inclusion.HasPhrases; }
  bool ExclusionHasWildcards() const { return Exclusion.HasWildcards; }
  bool ExclusionHasPhrases() const { return Exclusion.HasPhrases; }
  const std::array<int, 26>& LetterIndex() const { return Inclusion.LetterIndex; }

  // Counts the compiles (and the emptying of the lists when another
  // dictionary is loaded): what was built from the lists of one compile
  // remembers its number.
  uint64_t CompileSerial = 0;

  // ---- Compile ----
  // Builds every list above and the keywords from the options and the tree
  // (see the file comment). Sets the tokenizer's character sets and case
  // mode. Fills KeywordFreqList (emptied first).
  CompileResult CompileDictionaries(const AnalysisOptions& options, const std::vector<DictionaryItem>& tree,
                                    const CompileHooks& hooks, Tokenizer& tokenizer,
                                    FastStringList& KeywordFreqList, UiServices& ui);
  // The compile of the window's own category tree, as the word count runs
  // it: the items are read from the tree in place (text, level, check box,
  // expanded state; "As shown" follows the expanded items), the locked
  // categories come from info, the tree is saved to the dictionary file
  // named in options.ChangeL (found regardless of letter case) when it
  // changed, and exclusionLines, the exclusion list box, is saved to the
  // file named in options.ExclusionL (found regardless of letter case) when
  // it differs, before that file is read; nothing means there is no list
  // box and the file is left as it is. Throws FileError when the
  // dictionary file must be saved but cannot be (read-only, or the file the
  // tree failed to load; nothing is compiled then) or the exclusion file
  // cannot be saved (the lists are then not to be used).
  CompileResult CompileDictionaries(const AnalysisOptions& options, CategoryTree& tree, const TDictInfo& info,
                                    const std::vector<std::string>* exclusionLines, Tokenizer& tokenizer,
                                    FastStringList& KeywordFreqList, UiServices& ui);

  // The match lists of each side from its main list.
  void PrepareExclusionMatchLists();
  void PrepareInclusionMatchLists();

  // Appends the rule of a rule line to RuleList. An unknown operator shows
  // the message "0" and gives code 0.
  void ParseRule(std::string_view line);

  // ---- Matching ----
  // Set by the count before the look-ups of a run:
  Tokenizer* Words = nullptr;  // its options, lemmas and LastRawWord serve the look-ups
  TextCursor PhraseText;       // the rest of the current text, before every look-up when phrases exist
  bool Overlap = false;        // "Allow overlaps" (set by the compile)
  bool CaseFilterCollects = false;  // the case filter collects matched words

  // Results of the last look-up:
  int PhraseWordCount = 1;        // text words taken by the last match
  std::vector<int> OverlapList;   // further InclusionList items equal to the last match
  FastStringList MatchedWords;    // raw forms of the matched words (sorted)
  MatchedWordSet* MatchedSink = nullptr;  // when set, the raw forms go there instead
  // When set, the phrase look-ahead takes the lemmas of the words it reads
  // from here where known (the word after a phrase's first word is read
  // again as the next token: one look-up serves both).
  ReaderLemmasLink ReadAheadLemmas;

  // Looks word up in list: the exact entry, else the first matching pattern
  // of side's wildcard list, then the phrases of side that start with word
  // and go on with the words of PhraseText (a phrase match wins). Returns
  // the index in list of the entry found, or -1. When list is the main list
  // of side (InclusionList with Inclusion, ExclusionList with Exclusion),
  // the per-word result is cached in side.
  int FindWord(const StringList& list, const std::string& word, bool useWildcards, bool usePhrases,
               MatchLists& side);
  // FindWord in two halves. LookUpWord: what the exact, wildcard and
  // phrase-candidate steps find for word; it depends only on the word and
  // the lists, and changes nothing. TakeFound: the rest of FindWord with
  // that result (the matched words, OverlapList, PhraseWordCount and the
  // phrase look-ahead), as if word had just been looked up.
  MatchLists::CachedWord LookUpWord(const StringList& list, std::string_view word, bool useWildcards,
                                    bool usePhrases, const MatchLists& side) const;
  int TakeFound(const StringList& list, const std::string& word, const MatchLists::CachedWord& result,
                bool usePhrases, MatchLists& side);
  // The usual look-ups of the count.
  int FindInclusion(const std::string& word) {
    return FindWord(InclusionList, word, Inclusion.HasWildcards, Inclusion.HasPhrases, Inclusion);
  }
  int FindExclusion(const std::string& word) {
    return FindWord(ExclusionList, word, Exclusion.HasWildcards, Exclusion.HasPhrases, Exclusion);
  }

  // ---- Rules ----
  // The rule terms an InclusionList entry stands for: every CategoryNames
  // item text of that entry ("#" + category, or the word).
  void RuleTermsOf(std::string_view entry, std::vector<std::string>& out) const;
  // Evaluates every rule over the case's term rows; for each firing calls
  // count(InclusionList index of the rule's name). Returns the firings.
  int64_t ApplyRulesToCase(const std::vector<TermRow>& rows, const std::function<void(int inclusionIndex)>& count);
  // The same with ruleEntries = RuleEntries() (found once for many cases).
  int64_t ApplyRulesToCase(const std::vector<TermRow>& rows, const std::vector<int>& ruleEntries,
                           const std::function<void(int inclusionIndex)>& count) const;
  // The InclusionList index of each rule's name (-1 none), in RuleList order.
  std::vector<int> RuleEntries() const;

 private:
  void CollectOverlaps(const StringList& list, int idx);
  void AddMatched(const std::string& text);
  bool Collecting(const StringList& list) const { return &list == &InclusionList || CaseFilterCollects; }
  int PhraseStep(const StringList& list, const std::string& word, const std::vector<int>& candidates,
                 MatchLists& side);
  // The words after a possible phrase's first word, as PhraseStep reads
  // them (scratch kept for their room).
  struct AheadWord {
    std::string raw;   // as read
    std::string word;  // case-normalised, lemmatized
  };
  std::vector<AheadWord> ahead_;
  std::string next_;
  // Entry -> its rule terms, built from CategoryNames on first use.
  mutable std::unordered_map<std::string, std::vector<std::string>> ruleTerms_;
  mutable int ruleTermsFor_ = -1;  // CategoryNames count the map was built for
  std::string NormalizeCase(std::string_view s) const;
  std::string CategoryKey(std::string_view category) const;
  void AddKeyword(FastStringList& KeywordFreqList, const std::string& key) const;
  // The steps of CompileDictionaries.
  void LoadExclusionList(const AnalysisOptions& options, const CompileHooks& hooks, const CharSet& wordCore,
                         CompileResult& result);
  void ClearCompiledLists(FastStringList& KeywordFreqList);
  void AddCategoryNamesAsEntries(const std::vector<DictionaryItem>& tree,
                                 const std::vector<const DictionaryItem*>& lines, int levels, bool collapse,
                                 FastStringList& KeywordFreqList);
  void CheckOverlaps(const std::vector<DictionaryItem>& tree, UiServices& ui, CompileResult& result);
  void IndexRuleTerms(const std::vector<DictionaryItem>& tree);
  void RemoveTrueDuplicates();
  bool upperCase_ = true;
  UiServices* ui_ = nullptr;
};

// A lemma function remembered per distinct raw word: the lemmatizer gives
// the same lemma for the same word, so the count asks it once per word.
// The words are found through their hash in an open-addressing table (the
// look-ahead of the phrases asks for a lemma at nearly every phrase's first
// word). Function() fits TokenizerLemmas::Lemma; the cache must outlive it.
class LemmaCache {
 public:
  explicit LemmaCache(std::function<std::string(const std::string&)> lemma) : lemma_(std::move(lemma)) {}
  // The lemma of raw, good until the next call.
  const std::string& Get(const std::string& raw);
  std::function<std::string(const std::string&)> Function() {
    return [this](const std::string& raw) { return Get(raw); };
  }
  size_t size() const { return cache_.size(); }
  void Clear() { cache_ = {}; }

 private:
  struct Entry {
    std::string word;
    uint64_t hash = 0;
    std::string lemma;
  };
  std::function<std::string(const std::string&)> lemma_;
  WordMap<Entry> cache_;
  std::string uncached_;
};

// Opens the dictionary named in options.ChangeL into the tree as the
// LoadDictionaryTree of DictionaryFiles.h does and, when that file exists,
// empties the compiled inclusion list (unsorted) and its match lists, so
// that nothing looks words up in the lists of the previous dictionary
// before the next compile. True when loaded.
bool LoadDictionaryTree(CategoryTree& tree, AnalysisOptions& options, bool makeBackup, UiServices& ui,
                        CompiledDictionary& compiled);

// The exclusion list functions of DictionaryFiles.h matched as the count
// matches: the entries compiled into an exclusion list of their own and
// each word looked up with FindWord, wildcards and phrases on. Unless the
// analysis is case sensitive, entries and words are compared upper-cased,
// as the compile does. A single word never matches a phrase entry (it
// has no following words), only an equal entry or a pattern.
class CompiledExclusionMatcher : public ExclusionMatcher {
 public:
  explicit CompiledExclusionMatcher(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}
  void SetEntries(const std::vector<std::string>& entries) override;
  bool Matches(std::string_view word) const override;

 private:
  bool caseSensitive_;
  mutable CompiledDictionary compiled_;  // FindWord keeps its look-up state
};

// The compiled lists as text, one section per list, for tests and
// diagnostics.
std::string DumpCompiledDictionary(const CompiledDictionary& dict, const FastStringList& KeywordFreqList);

}  // namespace lexi
