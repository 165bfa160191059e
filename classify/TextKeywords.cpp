#include "classify/TextKeywords.h"

#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/CompiledDictionary.h"
#include "engine/DictionaryMatch.h"
#include "engine/Tokenizer.h"
#include "engine/UiServices.h"
#include "engine/WordLists.h"

namespace lexi {

TextKeywordCounter::TextKeywordCounter(const CompiledDictionary& dict, Tokenizer& tok, const StringList& keywordList,
                                       const AnalysisOptions& options, bool allWordsAreKeywords)
    : matcher_(dict),
      tok_(tok),
      catOn_(options.SubstitutionActive),
      exclOn_(options.ExclusionActive),
      overlap_(options.Overlap),
      uncoded_(options.UncodedInfo),
      prefixCategoryNames_(options.ExcludeCName && !allWordsAreKeywords),
      rulesExist_(options.SubstitutionActive && !dict.RuleList.empty()) {
  matcher_.OverlapList.clear();
  matcher_.MatchedWords.ClearStats();
  for (int i = 0; i < dict.InclusionList.Count(); ++i) categoryNames_.insert(dict.InclusionList.GetItemText(i));
  // A category name never counts as a plain word of that name while the
  // count prefixes such words.
  for (int i = 0; i < keywordList.Count(); ++i) {
    const std::string& k = keywordList.Strings(i);
    if (!(prefixCategoryNames_ && categoryNames_.count(k))) plainWords_.insert(k);
  }
}

TextKeywordCounts TextKeywordCounter::CountTextKeywords(const std::string& text, UiServices* ui) {
  TextKeywordCounts out;
  CompiledDictionary& dict = matcher_;
  Tokenizer& tok = tok_;
  // The look-ups read the lemmas and the raw word through the matcher's reader.
  dict.Words = &tok;
  tok.StartCase();
  std::vector<TermRow> termRows;
  std::vector<std::string> terms;
  int64_t wordNumber = 0;
  int pendingSkip = 0;  // words of a matched phrase still to pass over
  auto addCategory = [&](int entry) {
    out.Counts[dict.InclusionList.GetItemText(entry)] += dict.InclusionList.GetValue(entry, 1);
    out.Keywords += 1;
    if (!rulesExist_) return;
    terms.clear();
    dict.RuleTermsOf(dict.InclusionList.Strings(entry), terms);
    for (std::string& term : terms)
      termRows.push_back(TermRow{std::move(term), 1, tok.ParagraphNumber, tok.SentenceNumber, wordNumber});
  };
  TextCursor cur(text);
  std::string word;
  while (!cur.Empty() && !(ui && ui->StopRequested())) {
    tok.GetNextWord(cur, word);
    if (word.empty()) continue;
    if (pendingSkip > 0) {
      --pendingSkip;
      continue;
    }
    ++wordNumber;
    out.Words += 1;
    dict.PhraseText = TextCursor(text);
    dict.PhraseText.SetPosition(cur.Position());
    if (exclOn_ && dict.FindExclusion(word) >= 0) {
      pendingSkip = dict.PhraseWordCount - 1;
      continue;
    }
    dict.OverlapList.clear();
    const int found = catOn_ ? dict.FindInclusion(word) : -1;
    if (found >= 0) {
      pendingSkip = dict.PhraseWordCount - 1;
      addCategory(found);
      if (overlap_)
        for (const int o : std::vector<int>(dict.OverlapList)) addCategory(o);
    } else if (!(catOn_ && uncoded_)) {
      const std::string key = prefixCategoryNames_ && categoryNames_.count(word) ? "_" + word : word;
      if (plainWords_.count(key)) {
        out.Counts[key] += 1;
        out.Keywords += 1;
      }
    }
    dict.OverlapList.clear();
  }
  if (rulesExist_ && !termRows.empty())
    dict.ApplyRulesToCase(termRows, [&](int entry) {
      out.Counts[dict.InclusionList.GetItemText(entry)] += dict.InclusionList.GetValue(entry, 1);
    });
  return out;
}

}  // namespace lexi
