#include "engine/TokenizerSetup.h"

namespace lexi {

namespace {

// tok lemmatizes through setup's lemmatizer, one look-up per distinct raw
// word.
void ReadThroughLemmatizer(Tokenizer& tok, TokenizerLemmatization& setup, const FastStringList& exclusionList,
                           FastStringList* lemmaMonitor) {
  TLemmatizer* lem = setup.Lemmatizer.get();
  setup.Lemmas = std::make_unique<LemmaCache>([lem](const std::string& raw) { return lem->GetStem(raw); });
  tok.Lemmas.On = true;
  tok.Lemmas.ExclusionList = &exclusionList;
  tok.Lemmas.Lemma = setup.Lemmas->Function();
  tok.Lemmas.LemmaMonitor = lemmaMonitor;
}

}  // namespace

TokenizerLemmatization PrepareTokenizer(Tokenizer& tok, const AnalysisOptions& options,
                                        const std::filesystem::path& programFolder,
                                        const FastStringList& exclusionList, FastStringList* lemmaMonitor,
                                        UiServices& ui) {
  tok.Options.SkipBraces = options.InBraces;
  tok.Options.OnlyInBrackets = options.InBracket;
  tok.Options.SkipBrackets = options.IgnoreBracket;
  tok.Options.InBracket = options.InBracket;
  tok.Options.UpperCaseWords = !options.CaseSensitive;
  tok.SetValidCharSet(options.ValidChar2);
  tok.SetAsciiWordSet(options.ProcessNumeric);
  tok.ComposeWordCharSet();
  tok.Lemmas = TokenizerLemmas{};

  TokenizerLemmatization setup;
  if (!options.StemmingActive) return setup;
  setup.Lemmatizer = std::make_unique<TLemmatizer>(LanguageRuleFileName(options.StemmingList), programFolder, ui);
  if (!setup.Lemmatizer->Loaded) {
    setup.UrlToOpen = setup.Lemmatizer->UrlToOpen;
    setup.Lemmatizer.reset();
    setup.UncheckStemmingActive = true;
    return setup;
  }
  ReadThroughLemmatizer(tok, setup, exclusionList, lemmaMonitor);
  return setup;
}

TokenizerLemmatization CopyLemmatization(Tokenizer& tok, const TokenizerLemmatization& from,
                                         const FastStringList& exclusionList) {
  TokenizerLemmatization copy;
  if (!from.Lemmatizer) return copy;
  copy.Lemmatizer = std::make_unique<TLemmatizer>(*from.Lemmatizer);
  ReadThroughLemmatizer(tok, copy, exclusionList, nullptr);
  return copy;
}

}  // namespace lexi
