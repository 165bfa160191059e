// The classifiers on synthetic sparse count matrices with class-dependent
// feature rates, next to scikit-learn on the same matrix
// (bench/classify_reference.py reads the matrix this program writes).
//
//   classify_bench nb DOCS FEATURES CLASSES DRAWS MATRIX
//       naive Bayes, 10 folds: train, then every document classified with
//       its fold left out (FastLn), and the accuracy with the exact log
//   classify_bench knn DOCS FEATURES CLASSES DRAWS K MATRIX
//       kNN leave-one-out of every document
//   classify_bench learn DOCS FEATURES CLASSES DRAWS K MATRIX
//       the learning page's passes over a per-case store holding the
//       matrix (value kind "Keyword frequency", no weighting): naive Bayes
//       learning and its 10-fold test, kNN learning and its leave-one-out
//       test; MATRIX then gets the weighted vectors with the folds the
//       learning pass drew, for classify_reference.py on the same data;
//       K = 0: naive Bayes alone (median of 5)
//   classify_bench batch DOCS FEATURES CLASSES DRAWS MATRIX
//       one batch-experiment row: naive Bayes, 10 folds, "Keyword
//       frequency", the global chi-square selection of each count of the
//       default list (20 ... 2500): learned once, then one test per count
//       with the features switched on and off; MATRIX as for learn
//
// DRAWS words are drawn per document from its class's feature rates (the
// distinct ones are its positive features). MATRIX gets the matrix: int64
// docs, features, classes, nonzeros; int32 labels; int32 folds; int64
// row starts (docs + 1); int32 columns; float64 values.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CrosstabTable.h"
#include "bench/BenchUtil.h"
#include "classify/BatchExperiments.h"
#include "classify/FeatureSelection.h"
#include "classify/Knn.h"
#include "classify/Learning.h"
#include "classify/NaiveBayes.h"
#include "engine/CaseRecords.h"
#include "engine/WordLists.h"
#include "platform/Folders.h"

namespace {

struct Matrix {
  int64_t docs = 0, features = 0, classes = 0;
  std::vector<int32_t> labels, folds;
  std::vector<int64_t> starts{0};
  std::vector<int32_t> columns;
  std::vector<double> values;
};

Matrix Generate(int64_t docs, int64_t features, int64_t classes, int draws) {
  lexi::bench::Rng rng;
  Matrix m;
  m.docs = docs;
  m.features = features;
  m.classes = classes;
  // Zipf-like shared rates, each class scaling every feature by 0.5 to 2.
  std::vector<std::vector<double>> cumulative(static_cast<size_t>(classes));
  for (auto& c : cumulative) {
    double total = 0;
    for (int64_t f = 0; f < features; ++f) {
      total += (1.0 / static_cast<double>(f + 10)) * (0.5 + 1.5 * rng.Uniform());
      c.push_back(total);
    }
  }
  std::vector<double> counts(static_cast<size_t>(features), 0.0);
  std::vector<int32_t> touched;
  for (int64_t d = 0; d < docs; ++d) {
    const int32_t label = static_cast<int32_t>(rng.Next() % static_cast<uint64_t>(classes));
    const std::vector<double>& c = cumulative[static_cast<size_t>(label)];
    for (int k = 0; k < draws; ++k) {
      const double u = rng.Uniform() * c.back();
      const int32_t f = static_cast<int32_t>(std::upper_bound(c.begin(), c.end(), u) - c.begin());
      if (counts[static_cast<size_t>(f)] == 0) touched.push_back(f);
      counts[static_cast<size_t>(f)] += 1;
    }
    std::sort(touched.begin(), touched.end());
    for (const int32_t f : touched) {
      m.columns.push_back(f);
      m.values.push_back(counts[static_cast<size_t>(f)]);
      counts[static_cast<size_t>(f)] = 0;
    }
    touched.clear();
    m.labels.push_back(label);
    m.folds.push_back(static_cast<int32_t>(1 + d % 10));
    m.starts.push_back(static_cast<int64_t>(m.columns.size()));
  }
  return m;
}

void Write(const Matrix& m, const char* file) {
  std::ofstream out(file, std::ios::binary);
  const int64_t head[4] = {m.docs, m.features, m.classes, static_cast<int64_t>(m.columns.size())};
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  auto put = [&](const auto& v) {
    out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(v[0])));
  };
  put(m.labels);
  put(m.folds);
  put(m.starts);
  put(m.columns);
  put(m.values);
}

// Row d as the classifiers read it.
const lexi::SparseFeatures& Row(const Matrix& m, int64_t d, lexi::SparseFeatures& row) {
  row.clear();
  for (int64_t j = m.starts[static_cast<size_t>(d)]; j < m.starts[static_cast<size_t>(d) + 1]; ++j)
    row.emplace_back(m.columns[static_cast<size_t>(j)], m.values[static_cast<size_t>(j)]);
  return row;
}

std::vector<std::string> ClassNamesOf(const Matrix& m) {
  std::vector<std::string> names;
  for (int64_t c = 0; c < m.classes; ++c) names.push_back("class" + std::to_string(100 + c));
  return names;
}

// Seconds for training and classifying every document; the accuracy.
std::pair<double, double> NaiveBayesRun(const Matrix& m, lexi::LogFunction log) {
  const auto names = ClassNamesOf(m);
  const auto start = lexi::bench::Clock::now();
  lexi::TMyNaiveBayes nb(static_cast<int>(m.features), log);
  nb.NbFolds = 10;
  lexi::SparseFeatures row;
  for (int64_t d = 0; d < m.docs; ++d)
    nb.Train(names[static_cast<size_t>(m.labels[static_cast<size_t>(d)])], Row(m, d, row), m.folds[static_cast<size_t>(d)]);
  // Fold by fold, as cross-validation goes (and as sklearn is run).
  int64_t right = 0;
  for (int fold = 1; fold <= nb.NbFolds; ++fold)
    for (int64_t d = 0; d < m.docs; ++d) {
      if (m.folds[static_cast<size_t>(d)] != fold) continue;
      const std::string& truth = names[static_cast<size_t>(m.labels[static_cast<size_t>(d)])];
      right += nb.ClassifyExcluding(truth, Row(m, d, row), fold) == truth;
    }
  return {lexi::bench::Seconds(start), static_cast<double>(right) / static_cast<double>(m.docs)};
}

std::pair<double, double> KnnRun(const Matrix& m, int k) {
  const auto names = ClassNamesOf(m);
  const auto start = lexi::bench::Clock::now();
  lexi::TKNN knn(static_cast<int>(m.features));
  knn.K = k;
  lexi::SparseFeatures row;
  for (int64_t d = 0; d < m.docs; ++d)
    knn.AddDocument(static_cast<int>(d + 1), static_cast<int>(d), Row(m, d, row),
                    names[static_cast<size_t>(m.labels[static_cast<size_t>(d)])]);
  int64_t right = 0;
  for (int64_t d = 0; d < m.docs; ++d) {
    right += knn.ClassifyLeaveOneOut(Row(m, d, row), static_cast<int>(d)) ==
             names[static_cast<size_t>(m.labels[static_cast<size_t>(d)])];
  }
  return {lexi::bench::Seconds(start), static_cast<double>(right) / static_cast<double>(m.docs)};
}

// The matrix as the per-case records of a count: one case per document,
// its class the cross value, keyword "F" + feature.
struct LearnData {
  lexi::PrivateTempFolder temp;
  std::unique_ptr<lexi::CaseRecordStore> store;
  lexi::FastStringList features;
};

void FillLearnData(const Matrix& m, LearnData& data) {
  data.store = std::make_unique<lexi::CaseRecordStore>(lexi::CaseRecordStore::Layout{1, 1, lexi::OccurrenceUnit::SameCase},
                                                       false, data.temp.path());
  std::vector<double> df(static_cast<size_t>(m.features), 0);
  for (int64_t d = 0; d < m.docs; ++d) {
    data.store->BeginCase(static_cast<uint32_t>(d + 1), {lexi::CrossValue::Num(m.labels[static_cast<size_t>(d)])});
    double words = 0;
    for (int64_t j = m.starts[static_cast<size_t>(d)]; j < m.starts[static_cast<size_t>(d) + 1]; ++j) {
      const int32_t f = m.columns[static_cast<size_t>(j)];
      data.store->AddCount("F" + std::to_string(f), 1, 1, m.values[static_cast<size_t>(j)]);
      words += m.values[static_cast<size_t>(j)];
      df[static_cast<size_t>(f)] += 1;
    }
    data.store->EndCase(words * 1.5);
  }
  data.store->Finish();
  for (int64_t f = 0; f < m.features; ++f) data.features.SetValue(data.features.Add("F" + std::to_string(f)), 2, df[static_cast<size_t>(f)]);
}

struct LearnRun {
  double learn = 0, test = 0, accuracy = 0;
  std::vector<int> folds;
};

LearnRun LearnerRun(const Matrix& m, LearnData& data, int method, int k) {
  lexi::LearnInput in;
  in.Store = data.store.get();
  in.KeywordFreqList = &data.features;
  in.ValidCases = static_cast<double>(m.docs);
  in.Selected.assign(static_cast<size_t>(m.features), true);
  lexi::ClassificationLearner learner;
  learner.ChangeSettings({method, k, 1, 0, method == 0 ? 2 : 0});
  learner.FixSeed(20261212);
  LearnRun run;
  auto t0 = lexi::bench::Clock::now();
  learner.LearnProcess(in);
  run.learn = lexi::bench::Seconds(t0);
  t0 = lexi::bench::Clock::now();
  const std::optional<lexi::TestResult> r = learner.TestModel(in);
  run.test = lexi::bench::Seconds(t0);
  run.accuracy = static_cast<double>(r->Correct) / static_cast<double>(m.docs);
  run.folds = learner.Folds();
  return run;
}

// The matrix weighted as the learning pass weights it, with its folds.
Matrix Weighted(Matrix m, const std::vector<int>& folds) {
  for (double& v : m.values) v = static_cast<double>(lexi::FastLn(v + 1));
  m.folds.assign(folds.begin(), folds.end());
  return m;
}

int Learn(const Matrix& m, int k, const char* file) {
  LearnData data;
  auto t0 = lexi::bench::Clock::now();
  FillLearnData(m, data);
  std::printf("per-case store of the matrix: %.3f s\n", lexi::bench::Seconds(t0));
  std::vector<LearnRun> nb, knn;
  const int runs = k > 0 ? 3 : 5;
  for (int i = 0; i < runs; ++i) nb.push_back(LearnerRun(m, data, 0, k));
  for (int i = 0; k > 0 && i < runs; ++i) knn.push_back(LearnerRun(m, data, 1, k));
  auto byTotal = [](const LearnRun& a, const LearnRun& b) { return a.learn + a.test < b.learn + b.test; };
  std::sort(nb.begin(), nb.end(), byTotal);
  std::sort(knn.begin(), knn.end(), byTotal);
  const LearnRun& n = nb[static_cast<size_t>(runs / 2)];
  std::printf("naive Bayes: learning %.3f s + 10-fold test %.3f s = %.3f s (median of %d), accuracy %.4f\n", n.learn,
              n.test, n.learn + n.test, runs, n.accuracy);
  if (k > 0)
    std::printf("kNN, K = %d: learning %.3f s + leave-one-out test %.3f s = %.3f s (median of 3), accuracy %.4f\n", k,
                knn[1].learn, knn[1].test, knn[1].learn + knn[1].test, knn[1].accuracy);
  Write(Weighted(m, n.folds), file);
  return 0;
}

// The feature statistics of the dialog from the matrix: feature-by-class
// presence counts and the sizes around them.
lexi::FeatureClassInput FeatureInputOf(const Matrix& m, const lexi::CrosstabTable& table) {
  lexi::FeatureClassInput in;
  in.Matrix = &table;
  in.ValidCases = static_cast<double>(m.docs);
  in.ClassCases.assign(static_cast<size_t>(m.classes), 0);
  for (const int32_t label : m.labels) in.ClassCases[static_cast<size_t>(label)] += 1;
  in.ClassLabels = ClassNamesOf(m);
  in.FeatureCases.assign(static_cast<size_t>(m.features), 0);
  for (int64_t f = 0; f < m.features; ++f) {
    in.FeatureCases[static_cast<size_t>(f)] = table.RowTotal(static_cast<int>(f + 1));
    in.FeatureNames.push_back("F" + std::to_string(f));
  }
  return in;
}

// The feature-by-class presence counts of the matrix.
std::unique_ptr<lexi::CrosstabTable> FeatureClassTable(const Matrix& m) {
  auto table = std::make_unique<lexi::CrosstabTable>(static_cast<int>(m.features), static_cast<int>(m.classes),
                                                     lexi::CrosstabTable::Storage::Sparse);
  for (int64_t d = 0; d < m.docs; ++d)
    for (int64_t j = m.starts[static_cast<size_t>(d)]; j < m.starts[static_cast<size_t>(d) + 1]; ++j)
      table->Add(m.columns[static_cast<size_t>(j)] + 1, m.labels[static_cast<size_t>(d)] + 1, 1);
  table->Finish();
  return table;
}

// One batch row: seconds of the feature statistics (counts by class
// included), the selections and the passes, and the accuracies; nothing
// when a pass gives no result.
std::optional<std::pair<double, std::vector<double>>> BatchRun(const Matrix& m, LearnData& data,
                                                               std::vector<int>* folds) {
  lexi::LearnInput in;
  in.Store = data.store.get();
  in.KeywordFreqList = &data.features;
  in.ValidCases = static_cast<double>(m.docs);
  lexi::ClassificationLearner learner;
  learner.ChangeSettings({0, 30, 1, 0, 2});
  learner.FixSeed(20261212);
  learner.Quiet = true;
  std::vector<double> accuracy;
  const auto t0 = lexi::bench::Clock::now();
  const std::unique_ptr<lexi::CrosstabTable> table = FeatureClassTable(m);
  lexi::FeatureSelection selection(FeatureInputOf(m, *table));
  for (const int count : lexi::FeatureCounts(lexi::kDefaultQuantities)) {
    selection.SelectFeatures({lexi::SelectionCriteria::Mode::Select, count});
    in.Selected = selection.SelectedByFeature();
    const std::optional<lexi::TestResult> r = learner.Run(in);
    if (!r) {
      std::fprintf(stderr, "the pass for %d features gave no result\n", count);
      return std::nullopt;
    }
    accuracy.push_back(static_cast<double>(r->Correct) / static_cast<double>(m.docs));
  }
  const double seconds = lexi::bench::Seconds(t0);
  if (folds) *folds = learner.Folds();
  return std::make_pair(seconds, accuracy);
}

int Batch(const Matrix& m, const char* file) {
  LearnData data;
  FillLearnData(m, data);
  std::vector<double> seconds;
  std::vector<int> folds;
  std::vector<double> accuracy;
  for (int i = 0; i < 3; ++i) {
    auto run = BatchRun(m, data, &folds);
    if (!run) return 1;
    seconds.push_back(run->first);
    accuracy = run->second;
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("batch row, naive Bayes 10 folds, 11 counts, feature statistics included: %.3f s (median of 3); "
              "accuracy by count:",
              seconds[1]);
  for (double a : accuracy) std::printf(" %.4f", a);
  std::printf("\n");
  Write(Weighted(m, folds), file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!(((mode == "nb" || mode == "batch") && argc == 7) || ((mode == "knn" || mode == "learn") && argc == 8))) {
    std::fprintf(stderr, "usage: classify_bench nb DOCS FEATURES CLASSES DRAWS MATRIX\n"
                         "       classify_bench knn DOCS FEATURES CLASSES DRAWS K MATRIX\n"
                         "       classify_bench learn DOCS FEATURES CLASSES DRAWS K MATRIX\n"
                         "       classify_bench batch DOCS FEATURES CLASSES DRAWS MATRIX\n");
    return 2;
  }
  // The collation of the class names loads its data once per process: not
  // part of a run.
  lexi::CompareUserLocale("a", "b");
  const Matrix m = Generate(std::atoll(argv[2]), std::atoll(argv[3]), std::atoll(argv[4]), std::atoi(argv[5]));
  if (mode != "learn" && mode != "batch") Write(m, argv[argc - 1]);
  std::printf("matrix: %lld documents x %lld features, %lld classes, %.1f positive features a document\n",
              static_cast<long long>(m.docs), static_cast<long long>(m.features), static_cast<long long>(m.classes),
              static_cast<double>(m.columns.size()) / static_cast<double>(m.docs));
  if (mode == "learn") return Learn(m, std::atoi(argv[6]), argv[argc - 1]);
  if (mode == "batch") return Batch(m, argv[argc - 1]);
  // Three runs each; the median (the first run also pays for fresh memory).
  auto median = [](std::vector<std::pair<double, double>> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[1];
  };
  if (mode == "nb") {
    const auto fast = median({NaiveBayesRun(m, lexi::FastLn), NaiveBayesRun(m, lexi::FastLn), NaiveBayesRun(m, lexi::FastLn)});
    const auto exact = median({NaiveBayesRun(m, lexi::ExactLn), NaiveBayesRun(m, lexi::ExactLn), NaiveBayesRun(m, lexi::ExactLn)});
    std::printf("naive Bayes, 10 folds, FastLn: %.3f s (median of 3), accuracy %.4f\n", fast.first, fast.second);
    std::printf("naive Bayes, 10 folds, exact log: %.3f s (median of 3), accuracy %.4f\n", exact.first, exact.second);
  } else {
    const int k = std::atoi(argv[6]);
    const auto run = median({KnnRun(m, k), KnnRun(m, k), KnnRun(m, k)});
    std::printf("kNN leave-one-out, K = %d: %.3f s (median of 3), accuracy %.4f\n", k, run.first, run.second);
  }
  std::printf("peak memory: %.0f MiB\n", lexi::bench::PeakMiB());
  return 0;
}
