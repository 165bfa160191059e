#pragma once
// The per-case work of the word count: one case's texts cut into words,
// each word matched (exclusion, categories, phrases, wildcards, rules,
// lemmas) and counted into the case's own totals and rows. A CaseCounter
// belongs to one thread, with its own tokenizer, dictionary look-up state
// and caches; the count's driving thread reads the cases and merges what
// the counters leave, case by case in the order of the cases, so the lists
// and the per-case records never depend on which thread counted a case.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/CaseRecords.h"
#include "engine/CaseText.h"
#include "engine/CompiledDictionary.h"
#include "engine/Tokenizer.h"
#include "engine/WordLists.h"
#include "engine/WordMap.h"

namespace lexi {

// A counted item of one case: the counter's item number and its weighted
// frequency in the case (added token by token).
struct CaseItemCount {
  int item = 0;
  double frequency = 0;
};
// A per-case row: item, text variable, unit, weighted frequency and its
// order of first appearance in the case (the case row is 1).
struct CaseRowCount {
  int item = 0;
  int textVar = 1;
  uint32_t unit = 1;
  double frequency = 0;
  uint32_t order = 2;
};

// The first bytes of a keyword as a number that follows the store's order
// of keywords (CaseRecordStore::RowTextLess): two keywords whose numbers
// differ stand in the order of their numbers. A case's rows are sorted by
// it first.
uint64_t RowOrderKey(std::string_view keyword);

// One case: read from the data file by the driving thread, counted by a
// CaseCounter, merged by the driving thread.
struct CaseJob {
  // Read from the data file.
  bool valid = false;   // false: excluded (cross values, weight, or damage)
  std::string damage;   // why the text could not be read, if it could not
  uint32_t recordNumber = 0;
  uint32_t keyNo = 0;
  double weight = 1;
  std::vector<CrossValue> cross;
  std::vector<std::string> texts;
  // By text, nonzero: the reader left it in rich text (a blob field read
  // while no preprocessing routine runs), and the counter makes it plain
  // text with codeFilter, so that the parsing is done on the counter's
  // thread.
  std::vector<char> richText;
  const CodeFilterOptions* codeFilter = nullptr;
  // Counted.
  bool complete = false;  // false: Stop came inside the case
  int64_t words = 0;
  int64_t categorized = 0;
  double wordTotal = 0;  // weighted tokens, excluded ones too
  double excludedWeight = 0;
  std::vector<double> textVarTotals;
  // By text: the co-occurrence units that hold a word, counted once each,
  // when per-case records are kept for paragraphs, sentences, sections or
  // windows of words (for a window: the text's words); 0 otherwise.
  std::vector<uint32_t> textVarUnits;
  std::vector<CaseItemCount> items;  // in the order of their first count in the case
  std::vector<CaseRowCount> rows;    // in the store's order (CaseRecordStore::RowTextLess)
  // The items the counter met for the first time in this case: item
  // numbers firstNewItem, firstNewItem + 1, ...
  int firstNewItem = 0;
  std::vector<std::string> newItems;
  // The items that got their first row of the run in this case, with
  // their words: whoever stores the rows learns the word of each keyword
  // from the rows' first case, without the counter's tables.
  std::vector<std::pair<int, std::string>> firstRowWords;
  // The raw forms of matched words the counter met for the first time in
  // this case: they enter the dictionary's MatchedWords when the case is
  // merged, so a case counted ahead but never merged leaves none.
  std::vector<std::string> newMatched;

  void ClearCounts();
};

// An item's counts over a block of consecutive cases: its weighted
// frequency (added case by case, in the order of the cases), the number of
// cases that counted it and the record number of the last of them.
struct BlockItemSum {
  int item = 0;
  double frequency = 0;
  int64_t cases = 0;
  int64_t lastCase = 0;
};
// The counts of a block's cases, each item once, in the order of its first
// count in the block. The count adds each block's sums to its totals in the
// order of the blocks; blocks hold a fixed number of cases whatever the
// number of workers, so every sum is added in the same order on any number
// of them.
struct BlockSums {
  std::vector<BlockItemSum> items;
};
// Adds complete cases to a block's sums. Its table finds the slot of an
// item (by the counter's item number); Done frees the slots of a block.
class BlockSummer {
 public:
  void Add(const CaseJob& job, BlockSums& sums);
  void Done(const BlockSums& sums);

 private:
  std::vector<int32_t> slotOf_;  // by item: its place in the block's sums, -1 none
};

// What every counter of a run shares (read only).
struct CaseCounterSetup {
  const AnalysisOptions* run = nullptr;
  bool catOn = false;
  bool exclOn = false;
  bool rulesExist = false;
  bool allWordsAreKeywords = false;
  bool keepRows = false;  // per-case rows are stored
  OccurrenceUnit unit = OccurrenceUnit::SameCase;
  int textVarCount = 1;
  size_t batchSize = 256;  // words read ahead
};

class CaseCounter : private KnownLemmas {
 public:
  // tok and dict belong to this counter (dict.Words is set to tok);
  // keywords is KeywordFreqList as the compile left it (read only). stop
  // is polled between words; tick, when given, is called every 100 words.
  CaseCounter(const CaseCounterSetup& setup, Tokenizer& tok, CompiledDictionary& dict,
              const FastStringList& keywords, const std::atomic<bool>& stop, std::function<void()> tick = {});
  ~CaseCounter() override;
  CaseCounter(const CaseCounter&) = delete;
  CaseCounter& operator=(const CaseCounter&) = delete;

  // Counts job's texts into job (its counts are cleared first). Leaves
  // job.complete false when stop was set before the case ended.
  void Count(CaseJob& job);

  // The most room a text buffer (the counter's own, or a job's text it
  // gives back) keeps after its text is counted: a buffer made larger by
  // a huge text is freed, so that one such case does not hold its room all
  // run.
  static constexpr size_t kKeptTextRoom = size_t{1} << 20;

 private:
  struct TokenEntry;
  struct ItemEntry;
  struct PendingToken;
  // A phrase head's look-ups in either list.
  struct HeadLookUps {
    MatchLists::CachedWord exclusion, inclusion;
  };
  void CountText(CaseJob& job, int t);
  static void EmptyText(std::string& s);
  void ReadBatch(TextCursor& cur);
  std::string_view BatchBytes() const;
  // ti: the token's entry when known (raw tokens), else -1.
  void CountToken(CaseJob& job, const PendingToken& p, int t, int& pendingSkip, int ti);
  void CountPhraseHead(CaseJob& job, const PendingToken& p, TokenEntry& te, std::string_view word, int& pendingSkip);
  void CountOverlaps(CaseJob& job, const std::vector<int>& overlaps);
  void Resolve(CaseJob& job, TokenEntry& te, std::string_view word);
  void KeepHeadLookUps(TokenEntry& te, const std::string& word);
  std::string_view WordOf(int token) const;
  int RawToken(const PendingToken& p);
  void KeepLemma(int token);
  int ItemFor(CaseJob& job, std::string_view word, bool found, bool kept);
  void CountCategory(CaseJob& job, int inclusionIndex);
  int CategoryItem(CaseJob& job, int inclusionIndex);
  void CountItem(CaseJob& job, int item);
  void AddTerms(int inclusionIndex);
  const std::vector<std::string>& TermsOf(int inclusionIndex);
  void OrderRows(CaseJob& job);
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
  bool FindLemma(std::string_view raw, std::string& lemma) const override;

  const CaseCounterSetup& setup_;
  Tokenizer& tok_;
  CompiledDictionary& dict_;
  const FastStringList& keywords_;
  const std::atomic<bool>& stop_;
  std::function<void()> tick_;
  int tokenTick_ = 0;
  bool rawTokens_ = false;  // tokens are kept by their raw word (see the constructor)
  bool wordsInText_ = true;  // the batch's words stand in text_, not in arena_

  // Per case.
  double entryWeight_ = 1;
  int textVarNo_ = 1;
  int64_t wordNumber_ = 0;
  bool countUnits_ = false;  // CaseJob::textVarUnits is counted (units below a document)
  int lastUnitText_ = -1;    // the text and unit number of the last token,
  uint32_t lastUnit_ = 0;    // for CaseJob::textVarUnits
  uint32_t caseSerial_ = 0;  // counts the cases (fewer than 2^32 records)
  std::vector<TermRow> termRows_;
  std::vector<int32_t> rowSlots_;  // open addressing over job.rows
  std::vector<size_t> usedSlots_;

  // Per distinct word and item, for the whole run.
  struct Tables;
  std::unique_ptr<Tables> tables_;

  MatchedWordSet matched_;
  LemmaWords lemmaWords_;  // the lemmas of the words this counter read

  // Scratch.
  std::string arena_, word_, text_, prefixed_;
  std::vector<int> candidates_;
  struct KeyedRow {
    uint64_t key;
    uint32_t row;  // its place in the case's rows
  };
  std::vector<KeyedRow> keyedRows_;
  std::vector<CaseRowCount> orderedRows_;
};

}  // namespace lexi
