// The row chart of the Crosstab page on one core (run under taskset -c N,
// offscreen): 100 selected rows x 500 groups (50,000 bars) built from the
// grid's texts; one frame at 800 x 600 in 2-D and in 3-D; "Exchange
// variables"; the chart file written and read. Medians of 5 runs, CPU time.
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/release/bench/ui_row_chart_bench
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "maps/ChartFile.h"
#include "maps/DescriptiveChart.h"
#include "maps/ui/ChartRenderer.h"

namespace ui_row_chart_bench {

constexpr int kRows = 100, kGroups = 500;

}  // namespace ui_row_chart_bench

int main(int argc, char** argv) {
  using namespace ui_row_chart_bench;
  QApplication app(argc, argv);
  // The grid's texts as the crosstab shows them: percents with one decimal.
  std::vector<std::vector<std::string>> grid(kRows + 1, std::vector<std::string>(kGroups + 1));
  lexi::bench::Rng rng;
  for (int c = 1; c <= kGroups; ++c) grid[0][static_cast<size_t>(c)] = "group " + std::to_string(c);
  for (int r = 1; r <= kRows; ++r) {
    grid[static_cast<size_t>(r)][0] = "keyword" + std::to_string(r);
    for (int c = 1; c <= kGroups; ++c) {
      const uint64_t v = rng.Next() % 1000;
      grid[static_cast<size_t>(r)][static_cast<size_t>(c)] =
          v < 100 ? std::string() : std::to_string(v / 10) + "." + std::to_string(v % 10) + "%";
    }
  }
  lexi::RowChartSource source;
  source.displayText = "Row percent";
  source.crossWithText = "GROUP";
  source.gridColumns = kGroups + 1;
  for (int r = 1; r <= kRows; ++r) source.rows.push_back(r);
  source.cell = [&grid](int r, int c) { return grid[static_cast<size_t>(r)][static_cast<size_t>(c)]; };

  lexi::ChartModel chart;
  const double buildMs = lexi::bench::MedianCpuMs([&] { chart = lexi::BuildRowChart(source); });
  std::printf("%d series x %d groups built from the grid: %.1f ms\n", kRows, kGroups, buildMs);

  QImage image(800, 600, QImage::Format_RGB32);
  for (bool threeD : {false, true}) {
    lexi::Apply3DSetting(chart, threeD);
    const double ms = lexi::bench::MedianCpuMs([&] {
      QPainter p(&image);
      lexi::RenderChart(p, QRectF(0, 0, 800, 600), chart);
    });
    std::printf("%s frame of 50,000 bars, 800 x 600: %.1f ms\n", threeD ? "3-D" : "2-D", ms);
  }
  lexi::Apply3DSetting(chart, false);

  std::vector<lexi::ChartModel> copies(5, chart);
  size_t next = 0;
  const double exchangeMs = lexi::bench::MedianCpuMs([&] { lexi::ExchangeSeries(copies[next++]); });
  std::printf("Exchange variables: %.1f ms\n", exchangeMs);

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "ui_row_chart_bench.QVX";
  const double writeMs = lexi::bench::MedianCpuMs([&] { lexi::WriteChartFile(file, chart); });
  lexi::ChartModel read;
  const double readMs = lexi::bench::MedianCpuMs([&] { read = lexi::ReadChartFile(file); });
  std::printf("chart file (%.1f MB) written: %.1f ms, read: %.1f ms, same chart: %s\n",
              static_cast<double>(std::filesystem::file_size(file)) / 1e6, writeMs, readMs,
              read == chart ? "yes" : "no");
  std::filesystem::remove(file);
  return 0;
}
