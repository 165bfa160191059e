// The second-order similarity and the case cosines at scale.
//
//   taskset -c 2 build/release/bench/maps_second_order_bench [--n 2000,5000] [--literal 1000]
//                                                             [--cases 5000] [--keywords 20000] [--out DIR]
//
// Second order: SecondOrderSimilarity on random symmetric first-order
// matrices of n items (median of 3), and the literal per-pair loop
// (ProfileCosine for every pair) at the --literal size.
// Case pairs: 5,000 synthetic cases over 20,000 keywords (Zipf frequencies,
// about 200 distinct keywords a case), weighted by ln(N / df): the pass over
// all pairs (norms and CaseCosines, median of 3), then the whole case run
// (ComputeCaseClusters: walk, pairs, agglomeration and work files, once).
// For bench/case_cosine_reference.py it writes to DIR:
//   case_tfidf.txt        line 1: cases and keywords; then one line per case:
//                         "column:value" pairs of its weighted vector
//   case_cosine_pairs.txt "p q cosine" for 2,000 sampled pairs (0-based)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine/EventPump.h"
#include "engine/RunState.h"
#include "engine/Sampling.h"
#include "maps/CaseClusters.h"
#include "maps/SecondOrder.h"

namespace fs = std::filesystem;

namespace second_order_bench {

using lexi::bench::Clock;
using lexi::bench::Median3;
using lexi::bench::Seconds;
using lexi::bench::Timing;

// A symmetric first-order matrix: 30 % zeros, the rest uniform in [0, 1).
lexi::SingleMatrix RandomFirstOrder(int n, uint64_t seed) {
  lexi::SplitMix64 rng(seed);
  lexi::SingleMatrix m(n, n);
  for (int i = 1; i <= n; ++i) {
    m.Put(i, i, 100.0f);
    for (int j = i + 1; j <= n; ++j) {
      const float x = rng.Uniform() < 0.3 ? 0.0f : static_cast<float>(rng.Uniform());
      m.Put(i, j, x);
      m.Put(j, i, x);
    }
  }
  return m;
}

void SecondOrder(const std::vector<int>& sizes, int literalSize) {
  lexi::SilentUiServices ui;
  lexi::EventPump pump(ui);
  for (const int n : sizes) {
    // The product alone: each run starts from a fresh first-order matrix.
    std::vector<Timing> runs;
    for (int k = 0; k < 3; ++k) {
      lexi::SingleMatrix m = RandomFirstOrder(n, 5);
      const auto t0 = Clock::now();
      const double c0 = lexi::bench::CpuSeconds();
      lexi::SecondOrderSimilarity(m, n, 1, pump);
      runs.push_back({Seconds(t0), lexi::bench::CpuSeconds() - c0});
    }
    std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    std::printf("second order n=%d: %.3f s (cpu %.3f), median of 3\n", n, runs[1].wall, runs[1].cpu);
  }
  if (literalSize > 0) {
    const lexi::SingleMatrix m = RandomFirstOrder(literalSize, 5);
    double sink = 0;
    const Timing t = Median3([&] {
      for (int i = 1; i <= literalSize; ++i)
        for (int j = i + 1; j <= literalSize; ++j) sink += lexi::ProfileCosine(m, literalSize, i, j, 1);
    });
    std::printf("second order n=%d: literal per-pair loop %.3f s (cpu %.3f) [checksum %.3f]\n", literalSize, t.wall,
                t.cpu, sink);
  }
}

// The synthetic cases: a Zipf (s = 0.9) draw of tokens per case.
struct SyntheticCases {
  std::vector<std::vector<std::pair<int, double>>> rows;  // per case: keyword, frequency
  int keywords = 0;
};

SyntheticCases MakeCases(int cases, int keywords, int tokensPerCase) {
  std::vector<double> cumulative(static_cast<size_t>(keywords));
  double sum = 0;
  for (int k = 0; k < keywords; ++k) cumulative[static_cast<size_t>(k)] = sum += 1.0 / std::pow(k + 1, 0.9);
  lexi::SplitMix64 rng(33);
  SyntheticCases out;
  out.keywords = keywords;
  out.rows.resize(static_cast<size_t>(cases));
  std::vector<double> count(static_cast<size_t>(keywords), 0);
  std::vector<int> met;
  for (auto& rows : out.rows) {
    met.clear();
    for (int t = 0; t < tokensPerCase; ++t) {
      const double u = rng.Uniform() * sum;
      const int k = static_cast<int>(std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
      const int kk = std::min(k, keywords - 1);
      if (count[static_cast<size_t>(kk)]++ == 0) met.push_back(kk);
    }
    for (const int k : met) {
      rows.emplace_back(k, count[static_cast<size_t>(k)]);
      count[static_cast<size_t>(k)] = 0;
    }
  }
  return out;
}

std::string KeywordName(int k) { return "KW" + std::to_string(100000 + k); }

void CasePairs(int cases, int keywords, const fs::path& outDir) {
  using namespace lexi;
  const SyntheticCases data = MakeCases(cases, keywords, 330);
  // The weighted vectors, as the case run makes them.
  std::vector<double> df(static_cast<size_t>(keywords), 0);
  size_t entries = 0;
  for (const auto& rows : data.rows) {
    entries += rows.size();
    for (const auto& [k, f] : rows) df[static_cast<size_t>(k)] += 1;
  }
  std::vector<CaseVector> vectors(static_cast<size_t>(cases));
  for (size_t c = 0; c < data.rows.size(); ++c) {
    auto rows = data.rows[c];
    std::sort(rows.begin(), rows.end());
    for (const auto& [k, f] : rows) {
      vectors[c].columns.push_back(k);
      vectors[c].values.push_back(f * std::log(cases / df[static_cast<size_t>(k)]));
    }
  }
  std::printf("case pairs: %d cases, %d keywords, %.1f keywords a case on average\n", cases, keywords,
              static_cast<double>(entries) / cases);
  SilentUiServices ui;
  EventPump pump(ui);
  SingleMatrix similarity;
  const Timing t = Median3([&] {
    similarity = SingleMatrix(cases, cases);
    for (CaseVector& v : vectors) v.norm = CaseVectorNorm(v);
    CaseCosines(vectors, keywords, similarity, pump);
  });
  std::printf("case pairs: norms + all pairs %.3f s (cpu %.3f), matrix allocation included\n", t.wall, t.cpu);

  fs::create_directories(outDir);
  {
    std::ofstream out(outDir / "case_tfidf.txt");
    out.precision(17);
    out << cases << ' ' << keywords << '\n';
    for (const CaseVector& v : vectors) {
      for (size_t k = 0; k < v.columns.size(); ++k) out << (k ? " " : "") << v.columns[k] << ':' << v.values[k];
      out << '\n';
    }
    std::ofstream pairs(outDir / "case_cosine_pairs.txt");
    pairs.precision(9);
    SplitMix64 rng(7);
    for (int s = 0; s < 2000; ++s) {
      const int p = static_cast<int>(rng.Next() % static_cast<uint64_t>(cases));
      const int q = static_cast<int>(rng.Next() % static_cast<uint64_t>(cases));
      pairs << p << ' ' << q << ' ' << similarity.Get(p + 1, q + 1) << '\n';
    }
  }
  similarity = SingleMatrix();

  // The whole run over a record store of the same cases.
  RunState state(ui);
  state.CaseRecords = std::make_unique<CaseRecordStore>(
      CaseRecordStore::Layout{1, 0, OccurrenceUnit::SameCase}, false, outDir);
  for (size_t c = 0; c < data.rows.size(); ++c) {
    state.CaseRecords->BeginCase(static_cast<uint32_t>(c + 1), {});
    double total = 0;
    for (const auto& [k, f] : data.rows[c]) {
      state.CaseRecords->AddCount(KeywordName(k), 1, 1, f);
      total += f;
    }
    state.CaseRecords->EndCase(total);
  }
  state.CaseRecords->Finish();
  for (int k = 0; k < keywords; ++k) {
    const std::string w = KeywordName(k);
    if (df[static_cast<size_t>(k)] == 0) continue;
    const int at = state.KeywordFreqList.Add(w);
    state.KeywordFreqList.SetValue(at, 1, state.CaseRecords->GetWordTotal(w, 0));
    state.KeywordFreqList.SetValue(at, 2, df[static_cast<size_t>(k)]);
  }
  state.ValidCaseCount = cases;
  AnalysisOptions options;
  TeststatState teststat;
  CaseClusterInput in;
  in.Run.State = &state;
  in.Run.Options = &options;
  in.Run.TempFolder = outDir;
  in.Run.Teststat = &teststat;
  in.Run.Ui = &ui;
  const auto t0 = Clock::now();
  const double cpu0 = lexi::bench::CpuSeconds();
  const KeywordClusterResult r = ComputeCaseClusters(in);
  const double wall = Seconds(t0), cpu = lexi::bench::CpuSeconds() - cpu0;
  std::printf("case run (walk, pairs, agglomeration, work files; once): %.2f s (cpu %.2f)%s; CROSS.DAT %.0f MB\n", wall, cpu,
              r.outcome == KeywordClusterResult::Outcome::Completed ? "" : " (NOT COMPLETED)",
              static_cast<double>(fs::file_size(outDir / kCrossFileName)) / 1e6);
}

}  // namespace second_order_bench

int main(int argc, char** argv) {
  using namespace second_order_bench;
  std::vector<int> sizes = {2000, 5000};
  int literal = 1000, cases = 5000, keywords = 20000;
  fs::path out = fs::temp_directory_path() / "second_order_bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--n"))
      sizes = lexi::bench::ParseIntList(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--literal"))
      literal = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--cases"))
      cases = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--keywords"))
      keywords = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--out"))
      out = argv[i + 1];
  }
  SecondOrder(sizes, literal);
  if (cases > 0) CasePairs(cases, keywords, out);
  return 0;
}
