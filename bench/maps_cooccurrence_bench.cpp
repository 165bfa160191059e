// Keyword clustering by co-occurrence at scale, on a generated data file
// (bench/make_corpus.cpp): the word count without a dictionary (every word a
// keyword), then the keywords cut to the K most frequent words; for "Same
// case" with Jaccard and for "Window of n words" with n = 5, the walk over
// the per-case records, the coefficient pass and the agglomeration (each
// the median of 3 runs, wall and CPU time), then one whole keyword run that
// clusters and writes every work file ("CROSS.DAT" and "DATA.MAP" timed
// apart from the rest), and the memory: the counts and
// the similarity matrix, and the process's peak before and after.
//
//   build/release/bench/make_corpus /tmp/cooc50k --mb 50 --cases 50000
//   taskset -c 2 build/release/bench/maps_cooccurrence_bench /tmp/cooc50k [--keywords 2000,5000]
//                                                             [--unit case|window|both] [--disk]
//                                                             [--second-order]
// --second-order adds the whole keyword run in second order beside the
// first-order one.
//
// For the comparison with scipy (bench/agglomeration_reference.py
// cooccurrence DIR) it writes, next to the data file, the
// keyword-by-case occurrence matrix of each K ("Same case" only):
//   cooccurrence_K<K>.txt   line 1: K and the number of cases; then one line
//                           per keyword (in byte order, the item order): the
//                           keyword, TAB, the 0-based indexes of the cases
//                           holding it (in record-number order), space
//                           separated.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "bench/KeywordCut.h"
#include "engine/EventPump.h"
#include "engine/RunState.h"
#include "engine/WordCount.h"
#include "maps/Cooccurrence.h"
#include "maps/KeywordClusters.h"
#include "platform/DbfTable.h"

namespace fs = std::filesystem;

namespace cooccurrence_bench {

using lexi::bench::TopKeywords;
using lexi::bench::WriteOccurrenceMatrix;

using lexi::bench::Clock;
using lexi::bench::CpuSeconds;
using lexi::bench::Median3;
using lexi::bench::PeakMiB;
using lexi::bench::Seconds;
using lexi::bench::Timing;

// Services that note when each status text of the run appears.
class PhaseUi : public lexi::SilentUiServices {
 public:
  std::vector<std::pair<std::string, Clock::time_point>> phases;
  void SetStatusText(const std::string& text) override { phases.emplace_back(text, Clock::now()); }
};

// The resident memory of the process in MiB: now (VmRSS), or its peak since
// the last ResetPeak (VmHWM).
double StatusMiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}
// Restarts the peak at the current resident size (Linux clear_refs 5).
// Freed heap goes back to the system first, so the peak shows what the run
// itself takes.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

void Measure(lexi::RunState& state, const lexi::AnalysisOptions& options, const fs::path& temp, int k,
             const char* unitName, const fs::path& dir, bool secondOrder) {
  using namespace lexi;
  const FastStringList all = state.KeywordFreqList;
  state.KeywordFreqList = TopKeywords(all, k);
  const OccurrenceUnit unit = OccurrenceUnitFromItem(options.OccIndicator);
  const uint32_t maxDistance = unit == OccurrenceUnit::WindowOfWords ? static_cast<uint32_t>(options.WindowWord - 1) : 0;
  const FastStringList& items = state.KeywordFreqList;
  std::vector<int32_t> itemOf =
      state.CaseRecords->KeywordPositions([&](std::string_view w) { return items.IndexOf(w); });
  for (int32_t& i : itemOf) i += 1;
  const int n = items.Count();
  SilentUiServices silent;
  EventPump pump(silent);

  PairCounts counts;
  const Timing walk = Median3([&] {
    counts = PairCounts(n);
    WalkCooccurrences(*state.CaseRecords, itemOf, unit, maxDistance, counts, pump);
  });
  const CoefficientRule rule{options.Coefficient + 1, 1, state.ValidCaseCount};
  SingleMatrix m;
  const Timing pass = Median3([&] { m = FirstOrderSimilarity(counts, rule, pump); });
  const Timing agglomeration = Median3([&] { AgglomerateClusters(m, n, MergeOrder::LargestFirst); });
  const double countsMiB = static_cast<double>(counts.MemoryBytes()) / 1048576.0;
  const double matrixMiB = static_cast<double>(n) * n * 4 / 1048576.0;
  counts = PairCounts();
  m = SingleMatrix();

  // The whole run, as the window calls it, with its files.
  PhaseUi ui;
  TeststatState teststat;
  KeywordClusterInput in;
  in.State = &state;
  in.Options = &options;
  in.TempFolder = temp;
  in.Teststat = &teststat;
  in.Ui = &ui;
  ResetPeak();
  const double rssBefore = StatusMiB("VmRSS:");
  const auto t0 = Clock::now();
  const double cpu0 = CpuSeconds();
  const KeywordClusterResult r = ComputeKeywordClusters(in);
  const double total = Seconds(t0);
  const double totalCpu = CpuSeconds() - cpu0;
  const double runPeak = StatusMiB("VmHWM:");
  auto at = [&](const std::string& text) {
    for (const auto& [t, when] : ui.phases)
      if (t == text) return when;
    return t0;
  };
  const double crossFile = std::chrono::duration<double>(at("Save map list") - at("Storing matrix")).count();
  const double mapFile = std::chrono::duration<double>(at("") - at("Save map list")).count();
  // Everything before the matrix files: walk, coefficients, agglomeration,
  // leaf order, DATA.CLU, the step file and the text dendrograms.
  const double clustering = std::chrono::duration<double>(at("Storing matrix") - t0).count();
  std::printf("%-7s K=%d items=%d: walk %.3f s (cpu %.3f), pass %.3f s (cpu %.3f), walk+pass %.3f s; "
              "CROSS.DAT %.2f s (%.0f MB), DATA.MAP %.2f s (%.0f MB); whole run %.2f s (cpu %.2f)%s\n",
              unitName, k, n, walk.wall, walk.cpu, pass.wall, pass.cpu, walk.wall + pass.wall, crossFile,
              static_cast<double>(fs::file_size(temp / kCrossFileName)) / 1e6, mapFile,
              static_cast<double>(fs::file_size(temp / kMapFileName)) / 1e6, total, totalCpu,
              r.outcome == KeywordClusterResult::Outcome::Completed ? "" : " (NOT COMPLETED)");
  std::printf("        agglomeration alone %.3f s (cpu %.3f); the run without CROSS.DAT and DATA.MAP %.2f s\n",
              agglomeration.wall, agglomeration.cpu, clustering);
  std::printf("        memory: counts %.0f MiB + matrix %.0f MiB = %.0f MiB; the run's peak %.0f MiB above the "
              "%.0f MiB resident before it (process peak so far %.0f MiB)\n",
              countsMiB, matrixMiB, countsMiB + matrixMiB, runPeak - rssBefore, rssBefore, PeakMiB());
  if (secondOrder) {
    // The same run in second order: the first order, then the profile
    // cosines, the agglomeration and the files.
    in.SecondOrder = true;
    const auto t1 = Clock::now();
    const KeywordClusterResult second = ComputeKeywordClusters(in);
    std::printf("        second order: whole run %.2f s (first order above: %.2f s)%s\n", Seconds(t1), total,
                second.outcome == KeywordClusterResult::Outcome::Completed ? "" : " (NOT COMPLETED)");
  }
  if (unit == OccurrenceUnit::SameCase) {
    const fs::path file = dir / ("cooccurrence_K" + std::to_string(k) + ".txt");
    WriteOccurrenceMatrix(file, state);
    std::printf("        keyword-by-case occurrence matrix: %s\n", file.c_str());
  }
  state.KeywordFreqList = all;
}

}  // namespace cooccurrence_bench

int main(int argc, char** argv) {
  using namespace lexi;
  using namespace cooccurrence_bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: maps_cooccurrence_bench DIR [--keywords 2000,5000] [--unit case|window|both] [--disk] [--second-order]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  std::vector<int> ks = {2000, 5000};
  std::string units = "both";
  bool disk = false;
  bool secondOrder = false;
  const fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--keywords") && i + 1 < argc) {
      ks = lexi::bench::ParseIntList(argv[++i]);
    } else if (!std::strcmp(argv[i], "--unit") && i + 1 < argc) {
      units = argv[++i];
    } else if (!std::strcmp(argv[i], "--disk")) {
      disk = true;
    } else if (!std::strcmp(argv[i], "--second-order")) {
      secondOrder = true;
    }
  }
  for (const char* unitName : {"case", "window"}) {
    if (units != "both" && units != unitName) continue;
    SilentUiServices ui;
    RunState state(ui);
    bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "none", disk, false, "", program);
    setup.options.OccIndicator = std::strcmp(unitName, "case") ? 5 : 0;
    setup.options.WindowWord = 5;
    setup.options.Coefficient = 0;
    const auto t0 = Clock::now();
    const WordCountResult count = CountWords(state, setup.options, setup.input);
    std::printf("count (%s, %s): %.1f s, %lld cases, %d keywords, %llu per-case rows%s%s\n", unitName,
                disk ? "disk" : "memory", Seconds(t0), static_cast<long long>(state.ValidCaseCount),
                state.KeywordFreqList.Count(), static_cast<unsigned long long>(state.CaseRecords->RowCount()),
                count.Error.empty() ? "" : ", error: ", count.Error.c_str());
    for (int k : ks) Measure(state, setup.options, setup.temp.path(), k, unitName, dir, secondOrder);
  }
  return 0;
}
