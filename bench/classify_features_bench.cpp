// Feature statistics of the classification dialog: FindStat and the grid's
// filling over 50,000 features x 20 classes, and the feature-by-class
// matrix from the per-case records of 1,000,000 cases (about 30 keyword
// rows each, 20 classes), memory back-end.
//
//   classify_features_bench [features] [cases]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "classify/FeatureSelection.h"
#include "engine/CaseRecords.h"
#include "engine/WordLists.h"
#include "platform/Folders.h"

namespace {

using lexi::bench::Clock;
using lexi::bench::CpuSeconds;
using lexi::bench::Rng;
using lexi::bench::Seconds;

// Class count shared by the dense grid of FindStatBench and by the class value of every case in
// MatrixBench.
constexpr int kClasses = 20;

// Builds random class sizes and a dense feature-by-class table of presence counts, then times
// constructing FeatureSelection over it and, apart, one selection of a tenth of the features with
// Optimization on.
void FindStatBench(int features) {
  using namespace lexi;
  Rng rng;
  std::vector<double> sizes(kClasses);
  FeatureClassInput in;
  for (int j = 0; j < kClasses; ++j) {
    // Each class holds 1,000 to 50,999 cases, and ValidCases is their sum.
    sizes[static_cast<size_t>(j)] = 1000 + static_cast<double>(rng.Next() % 50000);
    in.ValidCases += sizes[static_cast<size_t>(j)];
    in.ClassLabels.push_back("class " + std::to_string(j));
  }
  in.ClassCases = sizes;
  CrosstabTable matrix(features, kClasses, CrosstabTable::Storage::Dense);
  for (int i = 0; i < features; ++i) {
    double df = 0;
    // The per-feature rate lies in [0, 0.2), so a cell never exceeds a fifth of its class size;
    // e.g. size 20,000, rate 0.1 and a uniform draw of 0.5 give 1,000.
    const double rate = rng.Uniform() * 0.2;
    for (int j = 0; j < kClasses; ++j) {
      const double o = static_cast<double>(static_cast<int>(sizes[static_cast<size_t>(j)] * rate * rng.Uniform()));
      // The table's rows and columns are 1-based, hence i + 1 and j + 1.
      matrix.Add(i + 1, j + 1, o);
      df += o;
    }
    in.FeatureCases.push_back(df);
    in.FeatureNames.push_back("FEATURE_" + std::to_string(i));
  }
  matrix.Finish();
  in.Matrix = &matrix;
  const auto t0 = Clock::now();
  const double c0 = CpuSeconds();
  FeatureSelection selection(in);
  std::printf("FindStat and the grid over %d features x %d classes: %.3f s (CPU %.3f s), %d selected\n", features,
              kClasses, Seconds(t0), CpuSeconds() - c0, selection.SelectedCount());
  SelectionCriteria criteria;
  // With the default 50,000 features this asks for 5,000.
  criteria.Count = features / 10;
  criteria.Optimization = true;
  const auto t1 = Clock::now();
  selection.SelectFeatures(criteria);
  std::printf("  balanced selection of %d: %.3f s\n", criteria.Count, Seconds(t1));
}

// Fills a per-case store with 30 distinct keywords per case drawn from a skewed vocabulary, then
// times only BuildFeatureClassMatrix over it.
void MatrixBench(uint32_t cases) {
  using namespace lexi;
  constexpr uint32_t kVocabulary = 20000, kRowsPerCase = 30;
  std::vector<std::string> words;
  for (uint32_t i = 0; i < kVocabulary; ++i) words.push_back("KEYWORD_" + std::to_string(i));
  Rng rng;
  PrivateTempFolder temp;
  CaseRecordStore store({1, 1, OccurrenceUnit::SameCase}, false, temp.path());
  std::vector<char> seen(kVocabulary, 0);
  std::vector<uint32_t> chosen;
  for (uint32_t c = 0; c < cases; ++c) {
    store.BeginCase(c + 1, {CrossValue::Num(static_cast<double>(rng.Next() % kClasses))});
    chosen.clear();
    while (chosen.size() < kRowsPerCase) {
      const double u = rng.Uniform();
      // Squaring u skews the draw toward low indices: u = 0.5 gives 20000^0.25, about 11.9, so
      // index 11; the min keeps u near 1 inside the vocabulary.
      const auto k = std::min<uint32_t>(kVocabulary - 1, static_cast<uint32_t>(std::pow(kVocabulary, u * u)));
      // Rejecting repeats makes the 30 keywords of a case distinct; the flags are cleared again
      // after AddCount, so no per-case reset of the vector is needed.
      if (seen[k]) continue;
      seen[k] = 1;
      chosen.push_back(k);
    }
    for (uint32_t k : chosen) {
      store.AddCount(words[k], 1, 1, 1.0);
      seen[k] = 0;
    }
    store.EndCase(kRowsPerCase * 2.0);
  }
  store.Finish();
  // The keyword list: the 5,000 most frequent words.
  TS_StringList list;
  // Low indices are the ones the skewed draw favours, so the first 5,000 words are the frequent
  // ones.
  for (uint32_t i = 0; i < 5000; ++i) list.Add(words[i]);
  // The class groups are taken before the clock starts, so they are not timed.
  const CrossGroups classes = store.GetTempValue(2, list);
  const auto t0 = Clock::now();
  const double c0 = CpuSeconds();
  const FeatureClassMatrix m = BuildFeatureClassMatrix(store, classes, list, nullptr);
  const double s = Seconds(t0);
  std::printf("BuildFeatureClassMatrix over %u cases, %llu rows, %d features x %d classes: %.3f s (CPU %.3f s), "
              "%.0f rows/s (cell 2,1 = %.0f)\n",
              cases, static_cast<unsigned long long>(store.RowCount()), list.Count(), m.Matrix->Cols(), s,
              CpuSeconds() - c0, static_cast<double>(store.RowCount()) / s, m.Matrix->Get(2, 1));
}

}  // namespace

int main(int argc, char** argv) {
  // atoi and strtoul give 0 for non-numeric text.
  const int features = argc > 1 ? std::atoi(argv[1]) : 50000;
  const auto cases = static_cast<uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000000);
  FindStatBench(features);
  MatrixBench(cases);
  return 0;
}
