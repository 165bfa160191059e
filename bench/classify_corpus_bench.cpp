// The classification of a corpus with a class variable (make_corpus
// --classes K), from the texts: the word count (no dictionary, every word
// a keyword), then the learning page's passes, each timed apart and
// together. DUMP gets the class and the text of every case, one a line,
// for bench/classify_corpus_reference.py (sklearn's CountVectorizer and a
// 10-fold cross-validation of MultinomialNB on the same texts).
//
//   make_corpus /tmp/mail --mb 12 --cases 6000 --classes 2
//   classify_corpus_bench /tmp/mail DUMP
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "classify/Learning.h"
#include "engine/CaseText.h"

namespace {

using lexi::bench::Clock;
using lexi::bench::Seconds;

// Learning and testing with one method; seconds of each and the accuracy.
void Run(const char* name, lexi::RunState& state, int method, int testMethod) {
  lexi::LearnInput in;
  in.Store = state.CaseRecords.get();
  in.KeywordFreqList = &state.KeywordFreqList;
  in.ClassVariable = 0;
  in.ValidCases = static_cast<double>(state.ValidCaseCount);
  in.Selected.assign(static_cast<size_t>(state.KeywordFreqList.Count()), true);
  lexi::ClassificationLearner learner;
  learner.ChangeSettings({method, 30, 1, 0, testMethod});
  learner.FixSeed(20261212);
  auto t0 = Clock::now();
  learner.LearnProcess(in);
  const double learn = Seconds(t0);
  t0 = Clock::now();
  const std::optional<lexi::TestResult> r = learner.TestModel(in);
  const double test = Seconds(t0);
  std::printf("%s: learning %.3f s + test %.3f s = %.3f s, accuracy %.4f\n", name, learn, test, learn + test,
              static_cast<double>(r->Correct) / static_cast<double>(r->Correct + r->Incorrect));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lexi;
  if (argc != 3) {
    std::fprintf(stderr, "usage: classify_corpus_bench CORPUSDIR DUMP\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  SilentUiServices ui;
  RunState state(ui);
  bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "none", false, false, "", dir);
  setup.input.CrossVariables = {"CLASS"};
  setup.options.WeightVariable.clear();
  const auto t0 = Clock::now();
  const WordCountResult count = CountWords(state, setup.options, setup.input);
  const double countSeconds = Seconds(t0);
  std::printf("count: %.3f s, %lld cases, %d keywords%s%s\n", countSeconds,
              static_cast<long long>(state.ValidCaseCount), state.KeywordFreqList.Count(),
              count.Error.empty() ? "" : ", error: ", count.Error.c_str());
  Run("naive Bayes, 10 folds", state, 0, 2);
  Run("kNN, K = 30, leave-one-out", state, 1, 0);

  // The texts for the reference, as the count read them.
  std::ofstream dump(argv[2], std::ios::binary);
  auto table = DbfTable::Open(dir / "BENCH.DBF");
  RecordCursor cursor(*table);
  const int textField = *table->FieldIndex("TEXT"), classField = *table->FieldIndex("CLASS");
  for (bool at = cursor.First(); at; at = cursor.Next()) {
    std::string text = GetCaseText(cursor.Record(), textField, CodeFilterOptions{}, nullptr);
    for (char& c : text)
      if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    dump << CrossValue::FromXValue(cursor.Record().FieldValue(classField)).Text() << '\t' << text << '\n';
  }
  return 0;
}
