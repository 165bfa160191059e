/*
 * Counts the features of one free text with the word count's own per-case counter, then turns the
 * counts into a weighted sparse document. The counter works on a private copy of the dictionary,
 * its set-up and a stop flag, and each call runs the text as a one-text case job. Item numbers it
 * returns are resolved through names gathered over all calls, and only names on the keyword list
 * are kept. TextDocumentVector then maps those names to feature indices and weights them.
 */
#include "classify/TextKeywords.h"

#include <algorithm>

#include "engine/AnalysisOptions.h"
#include "engine/Tokenizer.h"
#include "engine/UiServices.h"

namespace lexi {
namespace text_keywords_impl {

CaseCounterSetup SetupFor(const AnalysisOptions& options, const CompiledDictionary& dict, bool allWordsAreKeywords) {
  CaseCounterSetup setup;
  // The set-up keeps the options' address, so the options must outlive the counter.
  setup.run = &options;
  setup.catOn = options.SubstitutionActive;
  setup.exclOn = options.ExclusionActive;
  // Rules count only while substitution is on.
  setup.rulesExist = options.SubstitutionActive && !dict.RuleList.empty();
  setup.allWordsAreKeywords = allWordsAreKeywords;
  return setup;
}

// The matcher's own match lists: their per-word caches belong to the lists
// they were built for.
CompiledDictionary MatcherOf(const CompiledDictionary& dict) {
  CompiledDictionary matcher = dict;
  matcher.PrepareInclusionMatchLists();
  matcher.PrepareExclusionMatchLists();
  // The copy starts with no overlaps and no matched-word stats carried over from the source.
  matcher.OverlapList.clear();
  matcher.MatchedWords.ClearStats();
  return matcher;
}

}  // namespace text_keywords_impl

// counter_ is declared after matcher_, setup_ and stop_ and is built from references to them, so
// this field order must be kept; its callback reads ui_ each time it polls.
TextKeywordCounter::TextKeywordCounter(const CompiledDictionary& dict, Tokenizer& tok,
                                       const FastStringList& keywordList, const AnalysisOptions& options,
                                       bool allWordsAreKeywords)
    : matcher_(text_keywords_impl::MatcherOf(dict)),
      keywords_(keywordList),
      setup_(text_keywords_impl::SetupFor(options, dict, allWordsAreKeywords)),
      counter_(setup_, tok, matcher_, keywords_, stop_, [this] { stop_ = ui_ && ui_->StopRequested(); }) {
  for (int i = 0; i < keywordList.Count(); ++i) features_.insert(keywordList.Strings(i));
}

TextKeywordCounts TextKeywordCounter::CountTextKeywords(const std::string& text, UiServices* ui) {
  ui_ = ui;
  // A Stop already pressed ends the count at once.
  stop_ = ui && ui->StopRequested();
  CaseJob job;
  job.valid = true;
  job.texts = {text};
  counter_.Count(job);
  // c.item indexes every name the counter has issued across calls, so new names are appended in
  // issue order.
  itemNames_.insert(itemNames_.end(), job.newItems.begin(), job.newItems.end());
  TextKeywordCounts out;
  out.Words = job.wordTotal;
  for (const CaseItemCount& c : job.items) {
    const std::string& name = itemNames_[static_cast<size_t>(c.item)];
    if (features_.count(name)) out.Counts[name] += c.frequency;
  }
  return out;
}

SparseFeatures TextDocumentVector(const TextKeywordCounts& counts, const StringList& features,
                                  const WeightingContext& context) {
  SparseFeatures document;
  double keywordTotal = 0;
  for (const auto& [keyword, count] : counts.Counts)
    if (const int f = features.IndexOf(keyword); f >= 0) {
      document.emplace_back(f, count);
      keywordTotal += count;
    }
  // Counts arrive in name order; sorting puts the entries in feature order as SparseFeatures
  // requires.
  std::sort(document.begin(), document.end());
  WeightVector(document, keywordTotal, counts.Words, context);
  return document;
}

}  // namespace lexi
