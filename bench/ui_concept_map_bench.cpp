// The scaling maps through the dendrogram window, on a generated data file
// (bench/make_corpus.cpp): the keywords cut to the K most frequent words and
// clustered by the window's page change, then, in the window shown
// offscreen at 800 x 600:
// - the 2-D map (classical start, 500 iterations at most) computed by the
//   window, against the scaling engine alone on the same dissimilarities
//   and options in the same run (no panel, no display, no event pumping);
// - one tick of the 3-D map's animated rotation with its repaint.
// Every figure is the median of 3.
//
//   build/release/bench/make_corpus /tmp/cm_corpus --mb 20 --cases 20000
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_concept_map_bench /tmp/cm_corpus [--keywords 2000]
#include <QApplication>
#include <QTabWidget>
#include <QToolButton>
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
#include "maps/Scaling.h"
#include "maps/ui/ChartView.h"
#include "maps/ui/ConceptMapPages.h"
#include "maps/ui/DendrogramWindow.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  using namespace lexi;
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_concept_map_bench DIR [--keywords 2000]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  int k = 2000;
  for (int i = 2; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--keywords")) k = std::atoi(argv[++i]);
  const fs::path program = fs::path(argv[0]).parent_path().parent_path() / "bin";

  SilentUiServices ui;
  RunState state(ui);
  bench::CorpusCount setup(dir, DbfTable::Open(dir / "BENCH.DBF"), "none", false, false, "", program);
  bench::SameCaseJaccardKeywords(setup.options);
  setup.options.Classic = true;
  setup.options.MaxIterations = 500;
  setup.options.ToleranceValue = 6;
  setup.options.Animation = false;
  CountWords(state, setup.options, setup.input);
  state.KeywordFreqList = bench::TopKeywords(state.KeywordFreqList, k);
  TeststatState teststat;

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
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kDendrogramPage);
  const int n = w.Reading().MapItemCount;
  if (n < 4) {
    std::fprintf(stderr, "ui_concept_map_bench: only %d items were clustered\n", n);
    return 1;
  }
  const T2dMatrix dissimilarities = w.Reading().Proximity.ToMatrix();
  w.OvcNotebook1->setCurrentIndex(TDendrogram::k2DMapPage);

  ScalingOptions o;
  o.dimensions = 2;
  o.toleranceSetting = 6;
  o.maxIterations = 500;
  o.classical = true;
  bool computed = true;
  const bench::Timing window = bench::Median3([&] { w.Maps->ComputeMDS(); });
  const bench::Timing engine =
      bench::Median3([&] { computed = computed && ComputeScalingMap(dissimilarities, o, ui, {}).computed; });
  if (!computed || !w.Flags().Map2DComputed) return 1;
  std::printf("n=%d: 2-D map through the window %.3f s (cpu %.3f s), engine alone %.3f s (cpu %.3f s), ratio %.3f"
              " (median of 3)\n",
              n, window.wall, window.cpu, engine.wall, engine.cpu, window.wall / engine.wall);

  w.OvcNotebook1->setCurrentIndex(TDendrogram::k3DMapPage);
  w.Maps->Animate3D->setChecked(true);
  const bench::Timing tick = bench::Median3([&] {
    w.Maps->AnimationTick();
    w.Maps->Chart2->repaint();
  });
  w.Maps->Animate3D->setChecked(false);
  std::printf("n=%d: one animation tick of the 3-D map with its repaint %.1f ms (cpu %.1f ms, median of 3)\n", n,
              tick.wall * 1000, tick.cpu * 1000);
  return 0;
}
