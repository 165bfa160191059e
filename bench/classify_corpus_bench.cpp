// The classification of a corpus with a class variable (make_corpus
// --classes K), from the texts: the word count (no dictionary, every word
// a keyword), then the learning page's passes, each timed apart and
// together. DUMP gets the class and the text of every case, one a line,
// for bench/classify_corpus_reference.py (sklearn's CountVectorizer and a
// 10-fold cross-validation of MultinomialNB on the same texts). MATRIX,
// when given, gets the vectors the kNN learned (the layout of
// bench/classify_bench), for `classify_reference.py knn MATRIX 30`.
//
//   make_corpus /tmp/mail --mb 12 --cases 6000 --classes 2
//   classify_corpus_bench /tmp/mail DUMP [MATRIX]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "classify/Learning.h"
#include "engine/CaseText.h"

namespace {

using lexi::bench::Clock;
using lexi::bench::Seconds;

// The documents the kNN learned, by row, with their classes, in the matrix
// layout of bench/classify_bench (folds 0).
void WriteKnnMatrix(const lexi::TKNN& knn, const char* file) {
  const int64_t docs = knn.DocumentCount(), features = knn.FeatureCount;
  std::map<std::string, int32_t> classOf;
  for (int c = 0; c < knn.ClassCount(); ++c) classOf[knn.ClassName(c)] = c;
  std::vector<int32_t> labels, folds(static_cast<size_t>(docs), 0);
  for (int d = 0; d < docs; ++d) labels.push_back(classOf[knn.Document(d).ClassName]);
  std::vector<int64_t> starts(static_cast<size_t>(docs) + 1, 0);
  for (int f = 0; f < features; ++f)
    for (const auto& p : knn.PostingList(f)) ++starts[static_cast<size_t>(p.DocIndex) + 1];
  for (size_t d = 0; d < static_cast<size_t>(docs); ++d) starts[d + 1] += starts[d];
  std::vector<int32_t> columns(static_cast<size_t>(starts.back()));
  std::vector<double> values(columns.size());
  std::vector<int64_t> at(starts.begin(), starts.end() - 1);
  for (int f = 0; f < features; ++f)
    for (const auto& p : knn.PostingList(f)) {
      const size_t j = static_cast<size_t>(at[static_cast<size_t>(p.DocIndex)]++);
      columns[j] = f;
      values[j] = p.Weight;
    }
  std::ofstream out(file, std::ios::binary);
  const int64_t head[4] = {docs, features, static_cast<int64_t>(knn.ClassCount()), starts.back()};
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  auto put = [&](const auto& v) {
    out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(v[0])));
  };
  put(labels);
  put(folds);
  put(starts);
  put(columns);
  put(values);
}

// Learning and testing with one method; seconds of each and the accuracy.
// With a matrix file, the kNN's vectors go there.
void Run(const char* name, lexi::RunState& state, int method, int testMethod, const char* matrix = nullptr) {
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
  if (matrix) WriteKnnMatrix(learner.Knn(), matrix);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lexi;
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: classify_corpus_bench CORPUSDIR DUMP [MATRIX]\n");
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
  Run("kNN, K = 30, leave-one-out", state, 1, 0, argc == 4 ? argv[3] : nullptr);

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
