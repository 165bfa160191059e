// Applying a learned model to every case of the data file ("Current
// database" on the Apply page), against the word count of the same file on
// the same number of threads (one): the count with dictionary D2, naive
// Bayes learned on GROUP, then every case classified. Prints both rates
// in cases per second and their ratio.
//
//   make_corpus /tmp/corpus --cases 100000
//   classify_apply_bench /tmp/corpus [--dict D2]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "classify/ApplyModel.h"
#include "classify/Learning.h"

int main(int argc, char** argv) {
  using namespace lexi;
  using bench::Clock;
  using bench::Seconds;
  if (argc < 2) {
    std::fprintf(stderr, "usage: classify_apply_bench CORPUSDIR [--dict none|D1|D2]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::string dict = "D2";
  for (int i = 2; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--dict")) dict = argv[i + 1];
  SilentUiServices ui;
  RunState state(ui);
  bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), dict, false, false, "", dir);
  setup.input.Threading.Threads = 1;
  auto t0 = Clock::now();
  const WordCountResult count = CountWords(state, setup.options, setup.input);
  const double countSeconds = Seconds(t0);
  if (!count.Error.empty()) {
    std::fprintf(stderr, "count: %s\n", count.Error.c_str());
    return 1;
  }
  const double cases = static_cast<double>(state.ValidCaseCount);
  std::printf("count (%s, 1 thread): %.2f s, %.0f cases/s, %d features\n", dict.c_str(), countSeconds,
              cases / countSeconds, state.KeywordFreqList.Count());

  LearnInput in;
  in.Store = state.CaseRecords.get();
  in.KeywordFreqList = &state.KeywordFreqList;
  in.ClassVariable = 0;  // GROUP
  in.ValidCases = cases;
  in.Selected.assign(static_cast<size_t>(state.KeywordFreqList.Count()), true);
  ClassificationLearner learner;
  learner.ChangeSettings({0, 30, 1, 0, 0});
  learner.FixSeed(20261213);
  t0 = Clock::now();
  learner.LearnProcess(in);
  std::printf("learning (naive Bayes): %.2f s\n", Seconds(t0));

  ApplySource source;
  source.Dictionary = &state.Dictionary;
  source.Options = &setup.options;
  source.ProgramFolder = dir;
  source.KeywordFreqList = &state.KeywordFreqList;
  source.AllWordsAreKeywords = state.AllWordsAreKeywords;
  source.ValidCases = cases;
  DatabaseApplyInput apply;
  apply.Cursor = &setup.cursor;
  apply.TextVariables = setup.input.TextVariables;
  apply.ClassVariable = "GROUP";
  apply.Variables = &setup.variables;
  std::vector<std::vector<std::string>> rows;
  rows.reserve(static_cast<size_t>(cases));
  t0 = Clock::now();
  ModelApplier applier(learner, source, ui);
  ClassifyDatabase(applier, apply, ui, rows);
  const double applySeconds = Seconds(t0);
  const double applied = static_cast<double>(rows.size());
  std::printf("apply (\"Current database\", 1 thread): %.2f s, %.0f cases/s for %.0f records\n", applySeconds,
              applied / applySeconds, applied);
  std::printf("ratio apply / count (cases per second): %.2f\n", (applied / applySeconds) / (cases / countSeconds));
  return 0;
}
