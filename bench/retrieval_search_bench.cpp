// The keyword retrieval search on a generated data file
// (bench/make_corpus.cpp), after the word count (D2, memory):
//   1. sentences over every case for the rule category of D2 counted most
//      often ("Include at least" 1), "Index Search" off;
//   2. documents for the keyword found in the number of cases nearest 1 %
//      of them, with and without "Index Search".
//
//   retrieval_search_bench DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "analysis/KeywordRetrieval.h"
#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "platform/Cp1252.h"

namespace fs = std::filesystem;

namespace retrieval_bench {

// Runs one RetrieveKeywords call on the shared state. It stores the elapsed seconds in seconds and
// returns the result.
lexi::RetrievalResult Timed(lexi::RunState& state, const lexi::AnalysisOptions& options,
                            const lexi::TextSearchInput& in, const lexi::RetrievalRequest& r, double& seconds) {
  const auto start = lexi::bench::Clock::now();
  lexi::RetrievalResult res = lexi::RetrieveKeywords(state, options, in, r);
  seconds = lexi::bench::Seconds(start);
  return res;
}

}  // namespace retrieval_bench

int main(int argc, char** argv) {
  using namespace lexi;
  using retrieval_bench::Timed;
  if (argc < 2) {
    std::fprintf(stderr, "usage: retrieval_search_bench DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  // Two levels up from the executable, then bin. For example, build/release/bench/x gives
  // build/release/bin.
  const fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  SilentUiServices ui;
  RunState state(ui);
  bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "D2", false, false, "", program);
  auto start = bench::Clock::now();
  // The rule and keyword choices below read state.Dictionary and state.KeywordFreqList. So this
  // count must run before them.
  const WordCountResult counted = CountWords(state, setup.options, setup.input);
  const double countSeconds = bench::Seconds(start);
  std::printf("count (D2, memory): %.2f s, %lld cases%s\n", countSeconds, static_cast<long long>(state.ValidCaseCount),
              counted.Error.c_str());

  const TextSearchInput in = setup.SearchInput();

  const CompiledDictionary& dict = state.Dictionary;
  // Without a rule there is no category to search, so the program exits with status 1.
  if (dict.RuleList.empty()) {
    std::printf("D2 has no rule\n");
    return 1;
  }
  // The rule category counted most often.
  std::string ruleCategory;
  // Starts below zero, so the first rule whose name resolves is chosen even if its frequency is 0.
  double ruleFrequency = -1;
  for (const RuleInfo& rule : dict.RuleList) {
    // Rule names are looked up in upper case under code page 1252. A rule whose name is not in the
    // inclusion list is skipped.
    const int entry = dict.InclusionList.IndexOf(cp1252::ToUpper(rule.Name));
    if (entry < 0) continue;
    const std::string category = dict.InclusionList.GetItemText(entry);
    const int k = state.KeywordFreqList.IndexOf(category);
    // Reads column 1 of the keyword frequency list; a category never counted scores 0. The
    // comparison is strict, so on a tie the earlier rule wins.
    const double f = k >= 0 ? state.KeywordFreqList.GetValue(k, 1) : 0;
    if (f > ruleFrequency) {
      ruleFrequency = f;
      ruleCategory = category;
    }
  }
  RetrievalRequest r;
  r.KeywordList = {ruleCategory};
  r.RetrieveWhat = RetrievalUnit::Sentences;
  r.isIndexSearch = false;
  double s = 0;
  RetrievalResult res = Timed(state, setup.options, in, r, s);
  std::printf("sentences, rule category \"%s\", Index Search off: %.2f s (%.2f x the count), %lld hits, %llu texts%s\n",
              ruleCategory.c_str(), s, s / countSeconds, static_cast<long long>(res.Hits),
              static_cast<unsigned long long>(res.TextsRead), res.Error.c_str());
  // Resets res to an empty result before the document searches run.
  res = RetrievalResult{};

  double cases = 0;
  // Picks the keyword whose case count is nearest 1 % of the cases, and stores that count in
  // cases.
  const std::string keyword = bench::KeywordNearCaseShare(state, 0.01, cases);
  r.KeywordList = {keyword};
  // The same request is reused with only the unit changed. isIndexSearch is still false from the
  // sentence search, so the first timed run has it off.
  r.RetrieveWhat = RetrievalUnit::Documents;
  double off = 0, on = 0;
  const RetrievalResult without = Timed(state, setup.options, in, r, off);
  // Only this flag differs between the two timed runs. The printed ratio on / off is below 1 when
  // Index Search is faster.
  r.isIndexSearch = true;
  const RetrievalResult with = Timed(state, setup.options, in, r, on);
  std::printf("documents, \"%s\" (%.0f cases): without Index Search %.2f s (%llu texts, %lld hits), with %.2f s "
              "(%llu texts, %lld hits), %.3f x\n",
              keyword.c_str(), cases, off, static_cast<unsigned long long>(without.TextsRead),
              static_cast<long long>(without.Hits), on, static_cast<unsigned long long>(with.TextsRead),
              static_cast<long long>(with.Hits), on / off);
  return 0;
}
