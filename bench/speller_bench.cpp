// The spell checker, the synonym file and the suggestion run, with the
// English files the build lays out in the program folder.
//
//   speller_bench [CORPUSDIR] [--program FOLDER]
//
// Prints: ConfigureSpeller the first time (hunspell and the word list) and
// after (median of 20); GetPrefixWords per call (1,000 prefixes); 10,000
// synonym look-ups; and, with a corpus of bench/make_corpus, SuggestWords
// over its dictionary D1 (5,000 entries).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/CategoryTree.h"
#include "engine/CompiledDictionary.h"
#include "engine/Speller.h"
#include "engine/SuggestWords.h"
#include "engine/SynonymFile.h"
#include "engine/WordCount.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  using namespace lexi;
  using lexi::bench::Clock;
  using lexi::bench::Seconds;
  // Defaults to a bin folder beside the executable's own folder, e.g.
  // build/release/bench/speller_bench gives build/release/bin.
  fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  fs::path corpus;
  // Any argument other than --program and its value is taken as the corpus folder, and the last
  // such argument wins.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--program") && i + 1 < argc) program = argv[++i];
    else corpus = argv[i];
  }
  SilentUiServices ui;
  Speller spell;
  const SpellerSetup setup{program, {}, true, true};
  bool ok = false;
  // The first call is timed on its own; the 20 later calls on the same Speller are timed apart
  // from it.
  auto t = Clock::now();
  ConfigureSpeller(spell, setup, ui, ok);
  std::printf("ConfigureSpeller first: %.1f ms (ok=%d)\n", Seconds(t) * 1000, ok);
  std::vector<double> again;
  for (int i = 0; i < 20; ++i) {
    t = Clock::now();
    ConfigureSpeller(spell, setup, ui, ok);
    again.push_back(Seconds(t) * 1000);
  }
  // After sorting the 20 timings, index 10 is the upper of the two middle values and is printed as
  // the median.
  std::sort(again.begin(), again.end());
  std::printf("ConfigureSpeller again: %.3f ms (median of 20)\n", again[10]);

  // Prefixes: the first three letters of every 60th word of the dictionary.
  std::vector<std::string> prefixes;
  {
    std::ifstream in("/usr/share/dict/american-english");
    int n = 0;
    for (std::string w; std::getline(in, w) && prefixes.size() < 1000;)
      if (++n % 60 == 0 && w.size() >= 3) prefixes.push_back(cp1252::FromUtf8(w.substr(0, 3)));
  }
  std::vector<std::string> words;
  size_t listed = 0;
  t = Clock::now();
  for (const std::string& p : prefixes) {
    // words is reused across calls, and listed adds its size after each one.
    GetPrefixWords(spell, p, words);
    listed += words.size();
  }
  std::printf("GetPrefixWords: %.4f ms per call (%zu prefixes, %zu words listed)\n",
              Seconds(t) * 1000 / static_cast<double>(prefixes.size()), prefixes.size(), listed);

  auto reader = CreateSynonymReader();
  if (!OpenSynonymFile(*reader, program / "ENGLISH.THS")) {
    std::fprintf(stderr, "cannot open %s\n", (program / "ENGLISH.THS").c_str());
    return 1;
  }
  std::vector<std::string> queries;
  // Every headword of the synonym file becomes a query, lower-cased with cp1252::ToLower.
  for (const SynonymEntry& e : ReadAllSynonymEntries(*reader)) queries.push_back(cp1252::ToLower(e.Headword));
  size_t found = 0;
  t = Clock::now();
  // The stride of 7919 scatters successive look-ups over the headwords instead of walking them in
  // order; with 1,000 queries, for example, i = 1 gives 919 and i = 2 gives 838.
  for (size_t i = 0; i < 10000; ++i) found += GetSynonyms(*reader, queries[(i * 7919) % queries.size()]).size();
  std::printf("10,000 synonym look-ups: %.1f ms (%zu synonyms)\n", Seconds(t) * 1000, found);

  // Without a corpus argument the run ends after the synonym look-ups.
  if (corpus.empty()) return 0;
  CategoryTree tree;
  tree.SetLines(ReadTextLines(corpus / "D1.CAT"), "D1.CAT");
  SuggestInput in;
  in.ProgramFolder = program;
  in.Tree = DictionaryItemsOf(tree);
  in.Speller = setup;
  // The callback compiles the corpus's D1 items from in.Tree with substitution, overlap and
  // include level 3, and it always reports success.
  in.Compile = [&](CompiledDictionary& dict, FastStringList& keywords) {
    AnalysisOptions options;
    options.SubstitutionActive = true;
    options.Overlap = true;
    options.IncludeLevel = 3;
    Tokenizer tok;
    dict.CompileDictionaries(options, in.Tree, CompileHooks{}, tok, keywords, ui);
    return true;
  };
  t = Clock::now();
  const SuggestResult r = SuggestWords(spell, in, ui);
  size_t syn = 0, infl = 0;
  // The counts add up the words of every headword entry in each result list.
  for (const auto& h : r.Synonyms) syn += h.Words.size();
  for (const auto& h : r.Inflected) infl += h.Words.size();
  std::printf("SuggestWords over D1 (%zu items): %.2f s (%zu synonyms, %zu inflected forms)\n", in.Tree.size(),
              Seconds(t), syn, infl);
  return 0;
}
