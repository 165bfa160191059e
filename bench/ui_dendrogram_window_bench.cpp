// A keyword clustering through the dendrogram window, on a generated data
// file (bench/make_corpus.cpp): the word count without a dictionary, the
// keywords cut to the K most frequent words, then, in the window shown
// offscreen at 800 x 600, the page change to "&Dendrogram" up to the
// painted tree ("Same case", Jaccard, probabilistic off). Reported per K
// (median of 3): the whole page change, the clustering run inside it (wall
// and CPU time), the window's own work after the run (reading the matrix,
// the membership, the layout and the first paint), and the process's peak
// memory. In the same
// run scipy's pdist(jaccard) + linkage(average) of the same occurrences is
// timed by bench/agglomeration_reference.py.
//
//   build/release/bench/make_corpus /tmp/cooc50k --mb 50 --cases 50000
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_dendrogram_window_bench /tmp/cooc50k
//       [--keywords 2000,5000]
// Run from the repository root (for the reference script).
#include <QApplication>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "bench/CorpusCount.h"
#include "bench/KeywordCut.h"
#include "engine/WordCount.h"
#include "maps/ui/DendrogramWindow.h"
#include "maps/ui/ImageZoom.h"

namespace fs = std::filesystem;

namespace {

using lexi::bench::Clock;
using lexi::bench::Seconds;

// Services that note when the window starts reading the run's matrix.
class PhaseUi : public lexi::SilentUiServices {
 public:
  Clock::time_point readMatrix{};
  double readMatrixCpu = 0;
  void SetStatusText(const std::string& text) override {
    if (text == "Read matrix") {
      readMatrix = Clock::now();
      readMatrixCpu = lexi::bench::CpuSeconds();
    }
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lexi;
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_dendrogram_window_bench DIR [--keywords 2000,5000]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  std::vector<int> ks = {2000, 5000};
  for (int i = 2; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--keywords")) ks = bench::ParseIntList(argv[++i]);
  const fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";

  PhaseUi ui;
  RunState state(ui);
  bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "none", false, false, "", program);
  bench::SameCaseJaccardKeywords(setup.options);
  const auto c0 = Clock::now();
  CountWords(state, setup.options, setup.input);
  std::printf("count: %.1f s, %lld cases, %d keywords\n", Seconds(c0), static_cast<long long>(state.ValidCaseCount),
              state.KeywordFreqList.Count());
  const FastStringList all = state.KeywordFreqList;
  TeststatState teststat;
  const fs::path reference = setup.temp.path() / "reference";
  fs::create_directories(reference);

  for (int k : ks) {
    state.KeywordFreqList = bench::TopKeywords(all, k);
    bench::WriteOccurrenceMatrix(reference / ("cooccurrence_K" + std::to_string(k) + ".txt"), state);
    std::vector<double> whole, run, own, runCpu;
    for (int r = 0; r < 3; ++r) {
      DendrogramHost host;
      host.ui = &ui;
      host.state = &state;
      host.options = &setup.options;
      host.teststat = &teststat;
      host.tempFolder = setup.temp.path();
      host.variables = &setup.variables;
      TDendrogram w(host);
      w.resize(800, 600);
      w.OpenFromTreeButton();
      QApplication::processEvents();
      const auto t0 = Clock::now();
      const double cpu0 = bench::CpuSeconds();
      w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
      w.Tree->viewport()->repaint();
      const auto t1 = Clock::now();
      if (!w.Layout()) {
        std::fprintf(stderr, "ui_dendrogram_window_bench: nothing was drawn at K = %d\n", k);
        return 1;
      }
      whole.push_back(std::chrono::duration<double>(t1 - t0).count());
      run.push_back(std::chrono::duration<double>(ui.readMatrix - t0).count());
      own.push_back(std::chrono::duration<double>(t1 - ui.readMatrix).count());
      runCpu.push_back(ui.readMatrixCpu - cpu0);
    }
    std::printf("K=%d: page change to painted tree %.3f s; clustering run %.3f s (cpu %.3f s); window's own work"
                " %.3f s; peak RSS %.0f MiB (median of 3)\n",
                k, Median(whole), Median(run), Median(runCpu), Median(own), bench::PeakMiB());
  }
  std::fflush(stdout);
  const std::string command = "OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 /usr/bin/python3 "
                              "bench/agglomeration_reference.py cooccurrence '" + reference.string() + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "(the scipy reference did not run)\n");
  return 0;
}
