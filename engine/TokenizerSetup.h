#pragma once
// The reader of a count set up from the options: the tokenizer's character
// sets, case mode, bracket and brace options, and lemmatization through a
// lemmatizer and its per-word cache. Every routine that must read words
// exactly as the word count reads them sets its tokenizer up here.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/AnalysisOptions.h"
#include "engine/CompiledDictionary.h"
#include "engine/Lemmatizer.h"
#include "engine/Tokenizer.h"
#include "engine/UiServices.h"
#include "engine/WordLists.h"

namespace lexi {

// What the tokenizer reads through while lemmatization is on: keep it alive
// as long as the tokenizer reads words.
struct TokenizerLemmatization {
  std::unique_ptr<TLemmatizer> Lemmatizer;
  std::unique_ptr<LemmaCache> Lemmas;
  // Lemmatization was asked for but its language could not be loaded: it
  // is off for this reader, and the window unticks "Lemmatization:".
  bool UncheckStemmingActive = false;
  // The language is not installed and the user asked for its download page.
  std::string UrlToOpen;
};

// Sets tok up from options. With lemmatization on, the language named by
// StemmingList is loaded from programFolder (problems are shown through
// ui); raw words that are items of exclusionList are not lemmatized, and
// each replacement is counted in lemmaMonitor when it is given. The list
// pointers must outlive the reading.
TokenizerLemmatization PrepareTokenizer(Tokenizer& tok, const AnalysisOptions& options,
                                        const std::filesystem::path& programFolder,
                                        const FastStringList& exclusionList, FastStringList* lemmaMonitor,
                                        UiServices& ui);

// A second reader's lemmatization, for another thread: a lemmatizer that
// shares the language from's lemmatizer loaded (read only; the files are
// not read again, so nothing is shown twice) with a look-up state of its
// own. tok, a copy of from's reader, lemmatizes through it without a
// cache (its reader keeps each raw word's lemma: the count's counters
// do); raw words that are items of exclusionList are not lemmatized; no
// monitor. Nothing when from has no lemmatizer.
TokenizerLemmatization CopyLemmatization(Tokenizer& tok, const TokenizerLemmatization& from,
                                         const FastStringList& exclusionList);

}  // namespace lexi
