/*
 * Sets a Tokenizer's character sets, case and bracket flags from the analysis options and, when
 * stemming is on, points its lemma function at a loaded TLemmatizer. PrepareTokenizer builds the
 * first reader with a per-word LemmaCache. CopyLemmatization gives a copied tokenizer its own
 * uncached copy of that lemmatizer. Both return a TokenizerLemmatization that owns what the lemma
 * function calls into, so it must outlive the reading.
 */
#include "engine/TokenizerSetup.h"

namespace lexi {

namespace {

// tok lemmatizes through setup's lemmatizer; with cached, one look-up per
// distinct raw word.
void ReadThroughLemmatizer(Tokenizer& tok, TokenizerLemmatization& setup, const FastStringList& exclusionList,
                           FastStringList* lemmaMonitor, bool cached) {
  TLemmatizer* lem = setup.Lemmatizer.get();
  // Captures the raw lemmatizer pointer, not setup. Moving the returned struct moves only the
  // unique_ptr, so the pointee's address stays valid.
  std::function<std::string(const std::string&)> stem = [lem](const std::string& raw) { return lem->GetStem(raw); };
  if (cached) {
    setup.Lemmas = std::make_unique<LemmaCache>(std::move(stem));
    tok.Lemmas.Lemma = setup.Lemmas->Function();
  } else {
    tok.Lemmas.Lemma = std::move(stem);
  }
  tok.Lemmas.On = true;
  // Only the address is stored, so the caller's list must stay alive while tok reads.
  tok.Lemmas.ExclusionList = &exclusionList;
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
  // Clears lemma state left by an earlier setup, so no early return below leaves tok calling into
  // a freed lemmatizer.
  tok.Lemmas = TokenizerLemmas{};

  TokenizerLemmatization setup;
  if (!options.StemmingActive) return setup;
  setup.Lemmatizer = std::make_unique<TLemmatizer>(LanguageRuleFileName(options.StemmingList), programFolder, ui);
  if (!setup.Lemmatizer->Loaded) {
    // Copied before reset, because reset destroys the lemmatizer that holds it.
    setup.UrlToOpen = setup.Lemmatizer->UrlToOpen;
    setup.Lemmatizer.reset();
    setup.UncheckStemmingActive = true;
    return setup;
  }
  ReadThroughLemmatizer(tok, setup, exclusionList, lemmaMonitor, true);
  return setup;
}

TokenizerLemmatization CopyLemmatization(Tokenizer& tok, const TokenizerLemmatization& from,
                                         const FastStringList& exclusionList) {
  TokenizerLemmatization copy;
  if (!from.Lemmatizer) return copy;
  copy.Lemmatizer = std::make_unique<TLemmatizer>(*from.Lemmatizer);
  // No cache: the count's counter keeps each raw word's lemma itself, and
  // a cache would hold every distinct word and lemma a second time.
  ReadThroughLemmatizer(tok, copy, exclusionList, nullptr, false);
  return copy;
}

}  // namespace lexi
