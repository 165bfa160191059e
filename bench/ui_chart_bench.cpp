// Charts on one core (run under taskset -c N, offscreen):
//   one frame of a 3-D chart and of a 2-D chart of 5,000 labelled points
//   at 800 x 600; opening the correspondence-analysis window on 2,000
//   keywords x 50 groups (analysis, report, first paint); writing and
//   reading a chart file of 5,000 points. Medians of 5 runs, CPU time.
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_chart_bench
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "bench/BenchUtil.h"
#include "maps/ChartFile.h"
#include "maps/CorrespondenceMaps.h"
#include "maps/ui/ChartRenderer.h"
#include "maps/ui/ChartView.h"
#include "maps/ui/CorrespondenceWindow.h"
#include "platform/Folders.h"

namespace ui_chart_bench {

lexi::ChartModel Scatter(bool threeD) {
  lexi::bench::Rng rng;
  lexi::ChartModel chart = threeD ? lexi::CorrespondenceChart3D() : lexi::CorrespondenceChart2D();
  for (int i = 0; i < 5000; ++i) {
    lexi::ChartSeries& s = chart.series[static_cast<size_t>(i % 2)];
    s.points.push_back({rng.Uniform() * 200 - 100, rng.Uniform() * 200 - 100, rng.Uniform() * 200 - 100,
                        "word" + std::to_string(i), lexi::kSeriesColor});
  }
  return chart;
}

}  // namespace ui_chart_bench

int main(int argc, char** argv) {
  using namespace ui_chart_bench;
  QApplication app(argc, argv);
  for (bool threeD : {true, false}) {
    const lexi::ChartModel chart = Scatter(threeD);
    QImage image(800, 600, QImage::Format_RGB32);
    const double ms = lexi::bench::MedianCpuMs([&] {
      QPainter p(&image);
      lexi::RenderChart(p, QRectF(0, 0, 800, 600), chart);
    });
    std::printf("%s chart, 5,000 labelled points, 800 x 600: %.1f ms a frame\n", threeD ? "3-D" : "2-D", ms);
  }

  lexi::CorrespondenceInput input;
  input.counts = lexi::T2dMatrix(2000, 50);
  lexi::bench::Rng rng;
  for (int i = 1; i <= 2000; ++i) {
    input.keywordLabels.push_back("keyword" + std::to_string(i));
    for (int j = 1; j <= 50; ++j) input.counts.Put(i, j, 1 + static_cast<double>(rng.Next() % 20));
  }
  for (int j = 1; j <= 50; ++j) input.groupLabels.push_back("group " + std::to_string(j));
  lexi::SilentUiServices ui;
  lexi::TDM dm(ui);
  const double openMs = lexi::bench::MedianCpuMs([&] {
    lexi::TPcoDLG window(input, ui, dm.SaveChartDialog1);
    window.resize(760, 560);
    window.show();  // the first activation runs the analysis
    QImage frame(window.Chart2D->size(), QImage::Format_RGB32);
    window.Chart2D->render(&frame);
  });
  std::printf("Correspondence window on 2,000 keywords x 50 groups (analysis, report, first paint): %.1f ms\n", openMs);

  const lexi::ChartModel chart = Scatter(true);
  const lexi::PrivateTempFolder temp;
  const auto file = temp.path() / "bench.QVX";
  const double writeMs = lexi::bench::MedianCpuMs([&] { lexi::WriteChartFile(file, chart); });
  const double readMs = lexi::bench::MedianCpuMs([&] { lexi::ReadChartFile(file); });
  std::printf("Chart file of 5,000 points (%ju bytes): write %.1f ms, read %.1f ms\n",
              static_cast<uintmax_t>(std::filesystem::file_size(file)), writeMs, readMs);
  return 0;
}
