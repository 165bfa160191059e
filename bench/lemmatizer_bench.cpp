// Lemmatizes the distinct words of a 10-million-token English text with the
// generated English data.
//
//   lemmatizer_bench [PROGRAM_FOLDER] [WORD_LIST]
//
// PROGRAM_FOLDER defaults to the build tree's bin/ (beside bench/); the text
// is drawn from WORD_LIST (default /usr/share/dict/american-english, which
// holds inflected forms) with Zipf-like frequencies, upper-cased as the count
// passes words when it is not case-sensitive.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Lemmatizer.h"
#include "platform/Cp1252.h"
#include "platform/Folders.h"

using namespace lexi;
using Clock = std::chrono::steady_clock;

static double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

int main(int argc, char** argv) {
  std::filesystem::path programFolder =
      argc > 1 ? std::filesystem::path(argv[1]) : ExecutableFolder().parent_path() / "bin";
  std::string wordList = argc > 2 ? argv[2] : "/usr/share/dict/american-english";

  std::vector<std::string> vocabulary;
  {
    std::ifstream in(wordList);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line.find('\'') != std::string::npos) continue;
      vocabulary.push_back(cp1252::ToUpper(line));
    }
  }
  if (vocabulary.empty()) {
    std::fprintf(stderr, "no words in %s\n", wordList.c_str());
    return 1;
  }
  std::mt19937 rng(12345);
  std::shuffle(vocabulary.begin(), vocabulary.end(), rng);

  // 10 million tokens, Zipf-like: rank r is drawn with weight 1/(r+1).
  const size_t kTokens = 10'000'000;
  std::vector<double> cumulative(vocabulary.size());
  double sum = 0;
  for (size_t r = 0; r < vocabulary.size(); ++r) cumulative[r] = sum += 1.0 / static_cast<double>(r + 1);
  std::uniform_real_distribution<double> pick(0, sum);
  std::vector<uint32_t> tokens(kTokens);
  for (auto& t : tokens)
    t = static_cast<uint32_t>(std::lower_bound(cumulative.begin(), cumulative.end(), pick(rng)) - cumulative.begin());
  std::vector<uint32_t> distinct(tokens);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

  SilentUiServices ui;
  auto t0 = Clock::now();
  TLemmatizer lem(LanguageRuleFileName("english"), programFolder, ui);
  auto t1 = Clock::now();
  if (!lem.Loaded) {
    std::fprintf(stderr, "english.lem not loaded from %s/Proof\n", programFolder.string().c_str());
    return 1;
  }

  // The distinct words, lemmatized once each (best of 5 rounds).
  double best = 1e30;
  size_t changed = 0;
  for (int round = 0; round < 5; ++round) {
    changed = 0;
    auto a = Clock::now();
    for (uint32_t id : distinct) changed += lem.GetStem(vocabulary[id]) != vocabulary[id];
    best = std::min(best, Seconds(a, Clock::now()));
  }

  // The whole text through a per-word cache, as a count uses it.
  auto c0 = Clock::now();
  std::unordered_map<uint32_t, std::string> cache;
  size_t bytes = 0;
  for (uint32_t id : tokens) {
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, lem.GetStem(vocabulary[id])).first;
    bytes += it->second.size();
  }
  auto c1 = Clock::now();

  std::printf("load english.lem: %.3f s (%zu exceptions, %zu + %zu rules, %zu lemmas, %zu words)\n",
              Seconds(t0, t1), lem.Exceptions().size(), lem.SuffixRulesA().size(), lem.SuffixRulesB().size(),
              lem.Dictionary(1).size(), lem.Dictionary(2).size());
  std::printf("text: %zu tokens, %zu distinct words (%zu changed by lemmatization)\n", tokens.size(),
              distinct.size(), changed);
  std::printf("GetStem on the distinct words: %.3f s = %.0f words/s\n", best,
              static_cast<double>(distinct.size()) / best);
  std::printf("whole text through a per-word cache: %.3f s = %.0f tokens/s (checksum %zu)\n", Seconds(c0, c1),
              static_cast<double>(tokens.size()) / Seconds(c0, c1), bytes);
  return 0;
}
