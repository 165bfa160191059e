// The heat map's opening on the crosstab bench corpus: the table filled
// from the crosstab, both clusterings, the window laid out and painted
// offscreen; the core part alone (normalisation, cosines, both
// clusterings) to set beside bench/maps_heatmap_reference.py; a repaint
// after scrolling; the whole map saved as PNG.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_heatmap_bench [cases keywords groups...]
// Defaults: 50,000 cases, 2,000 keywords, groups 50 and 500. The normalised
// tables are left in the temporary folder for the reference script.
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/CrosstabCorpus.h"
#include "engine/ui/Pictures.h"
#include "mainwin/HeatMapSource.h"
#include "maps/ui/HeatMapGrid.h"
#include "maps/ui/HeatMapWindow.h"
#include "platform/PngFile.h"

namespace {

using lexi::bench::Clock;
using lexi::bench::Ms;
using lexi::bench::Seconds;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Run(uint32_t cases, int keywords, int groups) {
  using namespace lexi;
  bench::CrosstabCorpus corpus(cases, keywords, groups);
  CrosstabState crosstab;
  CrosstabChoices choices;
  choices.CrossWithIndex = 2;
  crosstab.BuildCrosstab(corpus.in, choices);
  std::printf("%u cases x %d keywords by %d groups: table %d x %d\n", cases, keywords, groups,
              crosstab.CrosstabMatrix->RowCount(), crosstab.CrosstabMatrix->Cols());

  // The core alone, as the reference script does it.
  std::vector<double> core;
  for (int i = 0; i < 3; ++i) {
    const HeatMapInput input = HeatMapInputOf(crosstab, corpus.list, false);
    const auto t0 = Clock::now();
    const HeatAxisClustering rows = ClusterHeatAxis(NormalisedProfiles(input, true), input.keywords);
    const HeatAxisClustering cols = ClusterHeatAxis(NormalisedProfiles(input, false), input.groupNames);
    core.push_back(Seconds(t0));
    if (rows.steps.Merges.size() + cols.steps.Merges.size() + 2 != static_cast<size_t>(input.rows + input.cols))
      std::printf("  (an axis was not clustered)\n");
  }
  std::printf("  normalise + cosines + both clusterings: %.3f s (median of 3)\n", Median(core));
  {
    const HeatMapInput input = HeatMapInputOf(crosstab, corpus.list, false);
    const auto t0 = Clock::now();
    const SingleMatrix rowCos = CosineSimilarities(NormalisedProfiles(input, true));
    const auto t1 = Clock::now();
    const SingleMatrix colCos = CosineSimilarities(NormalisedProfiles(input, false));
    std::printf("  of which the cosines: rows %.3f s, columns %.3f s\n", Ms(t0, t1) / 1000, Seconds(t1));
  }
  // The normalised table for the reference script: rows, cols (int32),
  // then the cells row by row (float64).
  {
    const HeatMapInput input = HeatMapInputOf(crosstab, corpus.list, false);
    const HeatProfiles x = NormalisedProfiles(input, true);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("lexitune_heatmap_" + std::to_string(groups) + ".bin");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f) {
      const int32_t dims[2] = {x.n, x.m};
      std::fwrite(dims, sizeof dims, 1, f);
      std::fwrite(x.values.data(), sizeof(double), x.values.size(), f);
      std::fclose(f);
      std::printf("  normalised table written to %s\n", file.c_str());
    }
  }

  // The opening as the main window runs it, with the first paint.
  SilentUiServices ui;
  std::vector<double> opening;
  double repaint = 0;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    HeatMapHost host;
    host.ui = &ui;
    host.settingsFile = std::filesystem::temp_directory_path() / "lexitune_heatmap_bench.ini";
    THeatMapDlg w(HeatMapInputOf(crosstab, corpus.list, false), std::move(host));
    w.PrepareOpening();
    w.show();
    w.repaint();
    QApplication::processEvents();
    opening.push_back(Seconds(t0));
    if (i == 2) {
      // A repaint after scrolling a page down.
      std::vector<double> ms;
      for (int k = 0; k < 5; ++k) {
        QScrollBar* bar = w.HeatGrid->verticalScrollBar();
        bar->setValue((bar->value() + bar->pageStep()) % std::max(1, bar->maximum()));
        const auto r0 = Clock::now();
        w.HeatGrid->viewport()->repaint();
        w.LeftTree->repaint();
        w.TopTree->repaint();
        ms.push_back(Ms(r0, Clock::now()));
      }
      repaint = Median(ms);
      // The whole map as PNG.
      const std::filesystem::path png = std::filesystem::temp_directory_path() / "lexitune_heatmap_bench.png";
      const double before = bench::PeakMiB();
      const auto s0 = Clock::now();
      const QtPicture picture = w.MapPicture();
      SaveGraphicAsPng(png, PaintedPicture(picture));
      std::printf("  map picture %d x %d as PNG: %.3f s, peak memory %.0f MiB (before %.0f MiB)\n",
                  picture.size.width(), picture.size.height(), Seconds(s0), bench::PeakMiB(), before);
      std::filesystem::remove(png);
    }
    w.hide();
  }
  std::printf("  opening (fill, both clusterings, first paint): %.3f s (median of 3)\n", Median(opening));
  std::printf("  repaint after scrolling: %.1f ms (median of 5)\n", repaint);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const uint32_t cases = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 50000;
  const int keywords = argc > 2 ? std::atoi(argv[2]) : 2000;
  std::vector<int> groups;
  for (int i = 3; i < argc; ++i) groups.push_back(std::atoi(argv[i]));
  if (groups.empty()) groups = {50, 500};
  for (int g : groups) Run(cases, keywords, g);
  return 0;
}
