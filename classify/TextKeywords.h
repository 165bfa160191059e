#pragma once
// The keywords of one text outside the word count (a document to classify,
// a record of an external test file), read and matched by the count's own
// per-case counter: the same tokenizer set-up, exclusion list, inclusion
// look-ups with their phrases and wildcards, overlaps and rules, and the
// same names ("_" + word for a plain word equal to a category name, under
// "Exclude words equal to category names"). Only features (items of the
// keyword list) are kept.
#include <atomic>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "classify/Learning.h"
#include "engine/CaseCounter.h"
#include "engine/CompiledDictionary.h"
#include "engine/WordLists.h"

namespace lexi {

class Tokenizer;
class UiServices;
struct AnalysisOptions;

struct TextKeywordCounts {
  std::map<std::string, double> Counts;  // feature -> weighted count
  double Words = 0;                      // words read, excluded ones too
};

// Prepared once per command, with a matcher of its own (a copy of the last
// count's dictionary), so the run's dictionary is left as it is. The
// tokenizer must be set up for the count (PrepareTokenizer).
class TextKeywordCounter {
 public:
  // allWordsAreKeywords: the last count's `AllWordsAreKeywords`.
  TextKeywordCounter(const CompiledDictionary& dict, Tokenizer& tok, const FastStringList& keywordList,
                     const AnalysisOptions& options, bool allWordsAreKeywords);
  // Stops at the next words when ui's Stop is pressed.
  TextKeywordCounts CountTextKeywords(const std::string& text, UiServices* ui = nullptr);

 private:
  CompiledDictionary matcher_;
  const FastStringList& keywords_;
  CaseCounterSetup setup_;
  std::atomic<bool> stop_{false};
  UiServices* ui_ = nullptr;
  CaseCounter counter_;
  std::vector<std::string> itemNames_;  // the counter's items, by number
  std::unordered_set<std::string> features_;
};

// The weighted vector of one counted text: its features' counts, weighted
// by the routine of the learning pass with the text's words and keywords
// (the counts of its features) as the divisors, so a text is weighted as a
// case of the count with the same words is.
SparseFeatures TextDocumentVector(const TextKeywordCounts& counts, const StringList& features,
                                  const WeightingContext& context);

}  // namespace lexi
