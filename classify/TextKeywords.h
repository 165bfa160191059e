#pragma once
// The keywords of one text outside the word count (a document to classify,
// a record of an external test file), read and matched exactly as the count
// reads and matches a case: the same tokenizer set-up, exclusion list,
// inclusion look-ups with their phrases and wildcards, overlaps and rules.
// A plain word counts only when it is a feature (an item of the keyword
// list); with "Exclude words equal to category names", a plain word equal
// to a category name counts as "_" + word, as the count names it, unless
// the count took every word as a keyword (the word then counts with its
// category, as in the count).
#include <map>

#include "engine/CompiledDictionary.h"
#include <string>
#include <unordered_set>

namespace lexi {

class StringList;
class Tokenizer;
class UiServices;
struct AnalysisOptions;

struct TextKeywordCounts {
  std::map<std::string, double> Counts;  // keyword -> weighted count
  double Words = 0;                      // words read (those of an excluded phrase after its first not)
  double Keywords = 0;                   // plain words and categories counted (rules not included)
};

// Prepared once per command: the plain-feature words, the options and a
// matcher of its own (a copy of the last count's dictionary, whose match
// lists the count prepared), so the run's dictionary is left as it is. The
// tokenizer must be set up for the count (PrepareTokenizer).
class TextKeywordCounter {
 public:
  // allWordsAreKeywords: the last count's `AllWordsAreKeywords`.
  TextKeywordCounter(const CompiledDictionary& dict, Tokenizer& tok, const StringList& keywordList,
                     const AnalysisOptions& options, bool allWordsAreKeywords);
  // text as the count reads it (case already normalized). Stops at the
  // next word when ui's Stop is pressed.
  TextKeywordCounts CountTextKeywords(const std::string& text, UiServices* ui = nullptr);

 private:
  CompiledDictionary matcher_;
  Tokenizer& tok_;
  std::unordered_set<std::string> plainWords_, categoryNames_;
  bool catOn_, exclOn_, overlap_, uncoded_, prefixCategoryNames_, rulesExist_;
};

}  // namespace lexi
