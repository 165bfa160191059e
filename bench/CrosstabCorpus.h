// The synthetic corpus of the crosstab benches: keyword records of `cases`
// cases over `keywords` keywords (Zipf-like case coverage), each case with a
// coded cross value of 1..codedValues and a fine-grained one (2,000 values),
// and the keyword list the crosstab reads.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/Crosstab.h"
#include "bench/BenchUtil.h"

namespace lexi::bench {

inline std::vector<std::string> CorpusWords(int keywords) {
  std::vector<std::string> words;
  for (int k = 0; k < keywords; ++k) words.push_back("KEYWORD_" + std::to_string(k));
  return words;
}

inline void FillCrosstabCorpus(CaseRecordStore& store, const std::vector<std::string>& words, uint32_t cases,
                               int codedValues) {
  Rng rng;
  const int keywords = static_cast<int>(words.size());
  for (uint32_t c = 0; c < cases; ++c) {
    const double coded = static_cast<double>(rng.Next() % static_cast<uint64_t>(codedValues)) + 1;
    const double fine = static_cast<double>(rng.Next() % 2000) * 0.25;
    store.BeginCase(c + 1, {CrossValue::Num(coded), CrossValue::Num(fine)});
    double total = 0;
    for (int k = 0; k < keywords; ++k) {
      // Keyword k is in a case with probability about 3 / (k + 1)^0.8, raised
      // by the coded value so that the statistics have something to find.
      const double p = std::min(0.95, 3.0 / std::pow(k + 1.0, 0.8) * (0.7 + 0.06 * (coded * 10 / codedValues)));
      if (rng.Uniform() >= p) continue;
      const double f = 1 + static_cast<double>(rng.Next() % 4);
      store.AddCount(words[static_cast<size_t>(k)], 1, 1, f);
      total += f;
    }
    store.EndCase(total + 50 + static_cast<double>(rng.Next() % 200));
  }
  store.Finish();
}

// The corpus with its keyword list, ready for BuildCrosstab through `in`.
struct CrosstabCorpus {
  CrosstabCorpus(uint32_t cases, int keywords, int codedValues) : words(CorpusWords(keywords)) {
    FillCrosstabCorpus(store, words, cases, codedValues);
    for (const std::string& w : words) {
      const int i = list.Add(w);
      list.SetValue(i, 1, store.GetWordTotal(w, 0));
      list.SetValue(i, 2, store.GetWordTotal(w, 1));
    }
    in.Store = &store;
    in.KeywordFreqList = &list;
    in.ProcessedWords = 1;
    in.Teststat = &teststat;
  }
  CrosstabCorpus(const CrosstabCorpus&) = delete;
  CrosstabCorpus& operator=(const CrosstabCorpus&) = delete;

  std::vector<std::string> words;
  CaseRecordStore store{{1, 2, OccurrenceUnit::SameCase}, false};
  TS_StringList list;
  TeststatState teststat;
  CrosstabInput in;
};

}  // namespace lexi::bench
