// Dictionary matching speed: 10 million tokens (Zipf vocabulary of 60,000
// words) looked up against a compiled dictionary of 5,000 entries, among
// them 1,000 wildcard patterns and 500 phrases, with 20 rules evaluated per
// case (cases of 1,000 tokens), the way the word count does it: tokenize,
// exclusion and inclusion look-ups, phrase words skipped, term rows, rules.
// Runs once with the per-word cache and once without.
//
//   build/release/bench/dictionary_match_bench [tokens]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/CompiledDictionary.h"

using namespace lexi;

namespace {

// Words are 3 to 10 capital letters, so vocabulary words may repeat.
std::string RandomWord(std::mt19937& rng) {
  const int len = 3 + static_cast<int>(rng() % 8);
  std::string w;
  for (int k = 0; k < len; ++k) w += static_cast<char>('A' + rng() % 26);
  return w;
}

struct Corpus {
  std::vector<std::string> vocab;
  std::string text;
};

// The fixed seed makes the corpus the same on every run.
Corpus MakeCorpus(size_t tokens) {
  std::mt19937 rng(11);
  Corpus c;
  for (int i = 0; i < 60000; ++i) c.vocab.push_back(RandomWord(rng));
  // Zipf (s = 1) by inverse transform over the cumulative weights.
  std::vector<double> cum(c.vocab.size());
  double total = 0;
  // cum[i] is the harmonic sum up to i+1, so word i is picked with weight 1/(i+1); total is about
  // 11.6 for 60,000 words, so the commonest word makes about 8.6% of the tokens.
  for (size_t i = 0; i < cum.size(); ++i) cum[i] = total += 1.0 / static_cast<double>(i + 1);
  std::uniform_real_distribution<double> u(0, total);
  c.text.reserve(tokens * 8);
  for (size_t t = 0; t < tokens; ++t) {
    const size_t i = static_cast<size_t>(std::lower_bound(cum.begin(), cum.end(), u(rng)) - cum.begin());
    // The index is clamped to the last word in case lower_bound runs past the end.
    c.text += c.vocab[std::min(i, c.vocab.size() - 1)];
    // Every 17th token is followed by ". " so that sentences end and the tokenizer's sentence
    // numbers advance.
    c.text += (t % 17 == 16) ? ". " : " ";
  }
  return c;
}

// 100 level-0 categories of 50 entries each make 5,000 entries, all drawn from the 20,000
// commonest words, then a RULES category holds the 20 rules.
std::vector<DictionaryItem> MakeDictionary(const Corpus& c) {
  std::mt19937 rng(5);
  std::vector<DictionaryItem> tree;
  const int categories = 100;
  // The parts of each rule are joined by the byte S instead of plain spaces.
  const char S = '\xA0';
  int words = 0, patterns = 0, phrases = 0;
  for (int k = 0; k < categories; ++k) {
    tree.push_back({"CAT" + std::to_string(k), 0, true, false});
    // 35 words, 10 patterns, 5 phrases per category.
    for (int e = 0; e < 35; ++e, ++words)
      tree.push_back({c.vocab[rng() % 20000] + " (1)", 1, true, false});
    for (int e = 0; e < 10; ++e, ++patterns) {
      const std::string& w = c.vocab[rng() % 20000];
      std::string p;
      // With "ABCDEF", cases 0, 1 and 2 give "*DEF", "?BCDEF" and "ABC?EF", and the other seven
      // give "ABCD*"; a three-letter word such as "ABC" gives "ABC?" in case 2 and "ABC*" by
      // default.
      switch (e % 10) {
        case 0: p = "*" + w.substr(w.size() - 3); break;   // leading star
        case 1: p = "?" + w.substr(1); break;              // leading "?"
        case 2: p = w.substr(0, 3) + "?" + w.substr(4 < w.size() ? 4 : w.size()); break;
        default: p = w.substr(0, 4) + "*"; break;
      }
      tree.push_back({p + " (1)", 1, true, false});
    }
    for (int e = 0; e < 5; ++e, ++phrases) {
      // Phrase words come from the top 300 and top 2,000 words, and odd e adds a third word from
      // the top 500, all joined by underscores.
      const size_t a = rng() % 300, b = rng() % 2000;
      tree.push_back({c.vocab[a] + "_" + c.vocab[b] + (e % 2 ? "_" + c.vocab[rng() % 500] : "") + " (1)", 1, true,
                      false});
    }
  }
  tree.push_back({"RULES", 0, true, false});
  for (int r = 0; r < 20; ++r) {
    static const char* ops[] = {"NEAR", "AND", "BEFORE", "NOT NEAR", "AFTER"};
    // Rule r ties CAT r to CAT r+20 with one of the five operators in turn, within 5 sentences.
    tree.push_back({"@R" + std::to_string(r) + " [#CAT" + std::to_string(r) + S + ops[r % 5] + S + "#CAT" +
                        std::to_string(r + 20) + S + "/S" + S + "5] (1)",
                    1, true, false});
  }
  std::printf("dictionary: %d words, %d patterns, %d phrases, 20 rules (%zu entries)\n", words, patterns, phrases,
              static_cast<size_t>(words + patterns + phrases + 20));
  return tree;
}

struct RunStats {
  double seconds;
  int64_t categorized, firings;
};

RunStats Count(CompiledDictionary& d, Tokenizer& tok, const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  TextCursor cursor(text);
  d.Words = &tok;
  // The phrase check is done once; only when phrases exist is the cursor copied into PhraseText
  // before each look-up.
  const bool phrases = d.InclusionHasPhrases() || d.ExclusionHasPhrases();
  std::vector<TermRow> rows;
  std::vector<std::string> terms;
  std::string word;
  int64_t categorized = 0, firings = 0, wordNumber = 0;
  auto endCase = [&] {
    firings += d.ApplyRulesToCase(rows, [](int) {});
    rows.clear();
  };
  d.MatchedWords.BeginCounting();
  while (!cursor.Empty()) {
    tok.GetNextWord(cursor, word);
    if (word.empty()) continue;
    ++wordNumber;
    if (phrases) d.PhraseText = cursor;
    std::string skip;
    if (d.FindExclusion(word) >= 0) {
      // After an exclusion hit, PhraseWordCount minus one further tokens are read and dropped, so
      // the rest of a matched phrase is neither counted nor looked up again.
      for (int k = 1; k < d.PhraseWordCount; ++k) tok.GetNextWord(cursor, skip);
      continue;
    }
    const int idx = d.FindInclusion(word);
    if (idx >= 0) {
      ++categorized;
      const int extra = d.PhraseWordCount - 1;
      for (int k = 0; k < extra; ++k) tok.GetNextWord(cursor, skip);
      d.RuleTermsOf(d.InclusionList.Strings(idx), terms);
      // Each inclusion hit adds one row per rule term, with the paragraph, sentence and word
      // position that the rules read.
      for (const std::string& t : terms)
        rows.push_back({t, 1, tok.ParagraphNumber, tok.SentenceNumber, wordNumber});
    }
    d.OverlapList.clear();
    // A case ends after every 1,000 counted words, and skipped phrase words are not counted; the
    // rules run on the rows gathered so far, and the last endCase after the loop handles the
    // remaining words.
    if (wordNumber % 1000 == 0) endCase();
  }
  endCase();
  d.MatchedWords.EndCounting();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {s, categorized, firings};
}

}  // namespace

int main(int argc, char** argv) {
  const size_t tokens = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000;
  const auto t0 = std::chrono::steady_clock::now();
  Corpus corpus = MakeCorpus(tokens);
  std::printf("corpus: %zu tokens, %.1f MB, made in %.1f s\n", tokens, corpus.text.size() / 1e6,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  const std::vector<DictionaryItem> tree = MakeDictionary(corpus);
  // The process id in the folder name keeps runs that happen at the same time apart.
  const auto dir = std::filesystem::temp_directory_path() / ("lexi_dict_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "BENCH.CAT") << "x\n";
  std::ofstream(dir / "BENCH.EXC") << "THE\nA_*\n";
  AnalysisOptions options;
  options.ChangeL = (dir / "BENCH.CAT").string();
  options.ExclusionL = (dir / "BENCH.EXC").string();
  options.IncludeLevel = 1;
  options.Overlap = true;
  SilentUiServices ui;

  // Each pass compiles a new dictionary from the same tree and options, so the second pass starts
  // with no cached words; compile time is kept out of the match time, and the cache switch for
  // both lists is set after compiling.
  for (bool cache : {true, false}) {
    CompiledDictionary d;
    Tokenizer tok;
    FastStringList keywords;
    const auto c0 = std::chrono::steady_clock::now();
    d.CompileDictionaries(options, tree, {}, tok, keywords, ui);
    d.PrepareInclusionMatchLists();
    d.PrepareExclusionMatchLists();
    const double compileSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
    d.Inclusion.CacheEnabled = d.Exclusion.CacheEnabled = cache;
    RunStats r = Count(d, tok, corpus.text);
    // Tokens per second is worked out from the requested token count, not from the words the
    // tokenizer returned.
    std::printf(
        "%-9s compile %.3f s (%d items, %zu wild, %d phrases, %zu rules); match %.2f s = %.2f M tokens/s; "
        "categorized %lld, rule firings %lld, cached words %zu\n",
        cache ? "cache:" : "no cache:", compileSeconds, d.InclusionList.Count(),
        static_cast<size_t>(d.InclusionWildList().Count()), d.InclusionPhrases().Count(), d.RuleList.size(),
        r.seconds, static_cast<double>(tokens) / r.seconds / 1e6, static_cast<long long>(r.categorized),
        static_cast<long long>(r.firings), d.Inclusion.CachedWords());
  }
  std::filesystem::remove_all(dir);
  return 0;
}
