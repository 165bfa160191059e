// Word-list counting speed: 10 million tokens over a vocabulary of one
// million words (Zipf frequencies) counted into a sorted byte-order list the
// way the word count does it (look-up, then a new item or a count on the
// found one), then sorted by frequency.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/WordLists.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::vector<std::string> MakeVocabulary(size_t n, std::mt19937_64& rng) {
  static const char* syllables[] = {"ba", "ce", "di", "fo", "gu", "ha", "je", "ki", "lo", "mu", "na", "pe", "qui",
                                    "ro", "su", "ta", "ve", "wi", "xo", "yu", "za", "th", "st", "er", "an", "in"};
  std::vector<std::string> words;
  words.reserve(n);
  std::unordered_map<std::string, bool> seen;
  seen.reserve(n * 2);
  while (words.size() < n) {
    std::string w;
    int parts = 1 + static_cast<int>(rng() % 5);
    for (int p = 0; p < parts; ++p) w += syllables[rng() % 26];
    if (rng() % 8 == 0) w += static_cast<char>('0' + rng() % 10);
    if (seen.emplace(w, true).second) words.push_back(std::move(w));
  }
  return words;
}

}  // namespace

int main() {
  const size_t kVocabulary = 1'000'000;
  const size_t kTokens = 10'000'000;
  std::mt19937_64 rng(20240601);
  std::vector<std::string> vocabulary = MakeVocabulary(kVocabulary, rng);

  // Zipf (s = 1) ranks over the whole vocabulary.
  std::vector<double> cdf(kVocabulary);
  double sum = 0;
  for (size_t r = 0; r < kVocabulary; ++r) cdf[r] = (sum += 1.0 / static_cast<double>(r + 1));
  std::uniform_real_distribution<double> u(0, sum);
  std::vector<uint32_t> tokens(kTokens);
  for (auto& t : tokens) t = static_cast<uint32_t>(std::lower_bound(cdf.begin(), cdf.end(), u(rng)) - cdf.begin());

  lexi::FastStringList list;
  list.SetSorted(true);
  auto t0 = Clock::now();
  list.BeginCounting();
  for (size_t k = 0; k < kTokens; ++k) {
    const std::string& w = vocabulary[tokens[k]];
    const int64_t caseNo = static_cast<int64_t>(k / 200);  // cases of 200 tokens
    int i = list.IndexOf(w);
    if (i < 0)
      list.AppendWithValue(w, caseNo, 1.0);
    else
      list.AddCountAt(i, caseNo, 1.0);
  }
  auto t1 = Clock::now();
  list.EndCounting();
  auto t2 = Clock::now();
  list.SortByValue(1, false);
  auto t3 = Clock::now();

  // The floor: a bare hash map count of the same tokens.
  auto b0 = Clock::now();
  std::unordered_map<std::string, double> bare;
  for (size_t k = 0; k < kTokens; ++k) bare[vocabulary[tokens[k]]] += 1.0;
  auto b1 = Clock::now();

  std::printf("word_lists_bench: %zu tokens, %d distinct words of a %zu-word vocabulary\n", kTokens, list.Count(),
              kVocabulary);
  std::printf("  count (look-up + add/count, hash index): %.3f s\n", Seconds(t0, t1));
  std::printf("  sort once at the end (byte order):       %.3f s\n", Seconds(t1, t2));
  std::printf("  sort by frequency (SortByValue 1, desc): %.3f s\n", Seconds(t2, t3));
  std::printf("  total add + sort by frequency:           %.3f s\n", Seconds(t0, t3));
  std::printf("  reference: bare unordered_map count:     %.3f s\n", Seconds(b0, b1));
  std::printf("  most frequent: %s (%.0f), check %s\n", list.Strings(0).c_str(), list.GetValue(0, 1),
              bare.size() == static_cast<size_t>(list.Count()) ? "ok" : "MISMATCH");
  return 0;
}
